#pragma once
// A named screen size from the project configuration's "simulator_screen_size" list.

#include <cstdint>
#include <optional>
#include <string>

class SimulatorScreenSize {
public:
    SimulatorScreenSize(std::string title, int32_t width, int32_t height);

    std::string title;
    int32_t width;
    int32_t height;

    bool operator==(const SimulatorScreenSize& other) const = default;

    // Why a screen of these sides in pixels is refused (a side over the screen budget); none
    // when it fits.
    static std::optional<std::string> refusal(double width, double height);
};
