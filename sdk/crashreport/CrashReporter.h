#pragma once
// Stands for the crash-report service client: keeps what it is given (key, channel, breadcrumbs,
// user information, caught crashes) in Library/CrashReport/state.json of the sandbox instead of
// uploading it; leaves out signal handlers and symbolication. Tests make it "crash" on demand.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"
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

    // While a batch is open, changes stay in memory and reach the disk in one durable write
    // when the outermost batch closes; a caught crash is written at once, with everything
    // gathered so far. The launch uses one, so that it costs one write of the state at most.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // The most recent breadcrumbs kept (older ones are dropped).
    static constexpr size_t kBreadcrumbLimit = foundation::budget::kBreadcrumbs;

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
    // Writes now, or marks the state for the batch's write.
    static void save();
    static void write();
};

}  // namespace crashreport
