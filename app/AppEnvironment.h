#pragma once
// Prepares the platform and the engine for a launch from the launch options: sandbox, bundle,
// product settings, the file reader's de-scrambling step, the share client's return schemes,
// the device and the screen.

#include <string>

class LaunchOptions;

class AppEnvironment {
public:
    // Answers false with the reason in error when the sandbox home cannot be made or the bundle
    // is missing; nothing of the launch has run then.
    static bool prepare(const LaunchOptions& options, std::string& error);
};
