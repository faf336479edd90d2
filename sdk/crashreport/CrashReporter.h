#pragma once
// Stands for the crash-report service client: keeps what it is given (key, channel, breadcrumbs,
// user information, caught crashes) in Library/CrashReport/state.json of the sandbox instead of
// uploading it; leaves out signal handlers and symbolication. Tests make it "crash" on demand.

#include <memory>
#include <string>
#include <vector>

#include "sdk/crashreport/CrashReporterConfig.h"

namespace crashreport {

class CrashReporter {
public:
    // An empty key leaves the client unstarted.
    static void startWithAppId(const std::string& appKey, const std::string& channel,
                               std::shared_ptr<CrashReporterConfig> config);
    static void leaveBreadcrumb(const std::string& text);
    static void setUserIdentifier(const std::string& userInformation);

    // What a caught crash does: tells the configuration's delegate, then keeps the report.
    // Answers false (and keeps nothing) before start.
    static bool reportCrash(const std::string& reason);

    // The most recent breadcrumbs kept (older ones are dropped).
    static constexpr size_t kBreadcrumbLimit = 100;

    static bool isStarted();
    static std::string appKey();
    static std::string channel();
    static std::string userIdentifier();
    static std::vector<std::string> breadcrumbs();
    static std::vector<std::string> crashes();
    static std::string statePath();
    // Tests: back to the state before start.
    static void reset();

private:
    static void save();
};

}  // namespace crashreport
