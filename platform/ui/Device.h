#pragma once
// Stands for the platform's current-device description: system version text, idiom, model and
// orientation; leaves out battery, proximity and identifier-for-vendor.

#include <string>

namespace ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

// The platform's numbering: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.
enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4
};

// Orientation masks: bit (1 << orientation).
inline constexpr int kOrientationMaskPortrait = 1 << 1;
inline constexpr int kOrientationMaskPortraitUpsideDown = 1 << 2;
inline constexpr int kOrientationMaskLandscapeRight = 1 << 3;
inline constexpr int kOrientationMaskLandscapeLeft = 1 << 4;
inline constexpr int kOrientationMaskLandscape = (1 << 3) | (1 << 4);  // 24
inline constexpr int kOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4);
inline constexpr int kOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4);

class Device {
public:
    static Device& current();

    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string text) { systemVersion_ = std::move(text); }
    // The version text read as a floating-point number, as the callers read it: the leading
    // number only ("7.0.3" reads as 7.0, "" or "x" as 0).
    double systemVersionNumber() const;

    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom) { idiom_ = idiom; }
    const std::string& model() const { return model_; }
    void setModel(std::string model) { model_ = std::move(model); }
    const std::string& systemName() const { return systemName_; }

    InterfaceOrientation orientation() const { return orientation_; }
    void setOrientation(InterfaceOrientation o) { orientation_ = o; }

    // Back to a phone with system "7.0", landscape right.
    void reset();

private:
    std::string systemVersion_ = "7.0";
    std::string model_ = "iPhone";
    std::string systemName_ = "iPhone OS";
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    InterfaceOrientation orientation_ = InterfaceOrientation::LandscapeRight;
};

}  // namespace ui
