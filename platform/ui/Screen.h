#pragma once
// Stands for the platform's main screen: its bounds in points and its scale; leaves out
// external screens, modes and brightness.

#include "platform/ui/Geometry.h"

namespace ui {

class Screen {
public:
    static Screen& main();

    // The screen in the interface's orientation: what a window that fills the screen covers.
    Rect bounds() const;
    // The screen as the device is held, sides as given; the interface keeps that shape until
    // the application turns it.
    void setBounds(const Rect& bounds) {
        bounds_ = bounds;
        turned_ = false;
    }
    Rect heldBounds() const { return bounds_; }
    // Whether the interface stands a quarter turn from the way the device is held; set by the
    // application as it picks the interface orientation.
    bool isTurned() const { return turned_; }
    void setTurned(bool turned) { turned_ = turned; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
    // Back to 568 x 320 points (landscape) at scale 2.
    void reset();

private:
    Rect bounds_{0, 0, 568, 320};
    bool turned_ = false;
    double scale_ = 2;
};

}  // namespace ui
