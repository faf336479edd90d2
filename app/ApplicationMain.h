#pragma once
// Stands for the platform's application main (UIApplicationMain): reads the launch options,
// prepares the platform, makes the named delegate, launches, and then drives the main run loop
// from a scenario, standard input or the clock. Leaves out the real event queue and the
// principal class (only the platform's default application exists).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ApplicationDelegate;
}

class ApplicationMain {
public:
    // Exit codes: 0 done, 1 a scenario or stdin command failed, 2 a launch error (an option, the
    // bundle, or a scenario that cannot be read or has a malformed line).
    static constexpr int kExitFailedCommands = 1;
    static constexpr int kExitLaunchError = 2;

    static int run(int argc, char* argv[], const char* principalClassName,
                   const char* delegateClassName);
    static int run(const std::vector<std::string>& args, const char* principalClassName,
                   const char* delegateClassName);

    // The delegate classes the application main can make by name.
    static std::shared_ptr<ui::ApplicationDelegate> makeDelegate(const std::string& className);
};

inline int UIApplicationMain(int argc, char* argv[], const char* principalClassName,
                             const char* delegateClassName) {
    return ApplicationMain::run(argc, argv, principalClassName, delegateClassName);
}
