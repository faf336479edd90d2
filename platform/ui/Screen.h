#pragma once
// Stands for the platform's main screen: its bounds in points and its scale; leaves out
// external screens, modes and brightness.

#include "platform/ui/Geometry.h"

namespace ui {

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
    // Back to 568 x 320 points (landscape) at scale 2.
    void reset();

private:
    Rect bounds_{0, 0, 568, 320};
    double scale_ = 2;
};

}  // namespace ui
