#pragma once
// Stands for the platform's block-based view animations: the model values change at once and
// the completion runs when the duration has elapsed on the main run loop; leaves out curves,
// in-flight presentation values and keyframes.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace ui {

class View;

class Animation {
public:
    using Completion = std::function<void(bool finished)>;

    // Runs `changes` now; the views whose alpha or frame it changes count as animating (they
    // take no touches) until `duration` seconds have passed, then `completion(true)` runs.
    // With a duration of 0 the completion is posted to the run loop.
    static void animate(double duration, const std::function<void()>& changes,
                        Completion completion = nullptr, double delay = 0);

    // Ends the animations running on a view at once; their completions are posted with false
    // once no view of theirs is left animating.
    static void removeAllAnimations(View& view);
    static size_t runningCount();

    // Called by the view setters: records the view in the animation being set up, if any.
    static void noteChange(View& view);

private:
    struct Running {
        std::vector<std::weak_ptr<View>> views;
        Completion completion;
        foundation::RunLoop::TimerId timer = 0;
        std::weak_ptr<foundation::RunLoop> loop;
    };
    static void finish(uint64_t id, bool finished);
    static std::map<uint64_t, Running>& running();
};

}  // namespace ui
