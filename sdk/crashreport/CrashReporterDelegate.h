#pragma once
// Stands for the crash-report client's delegate protocol; leaves out the attachment and upload
// hooks: only the crash notification is offered.

#include <string>

namespace crashreport {

class CrashReporterDelegate {
public:
    virtual ~CrashReporterDelegate() = default;
    // Told on the crashing thread, before the report is kept.
    virtual void crashReporterDidCatchCrash(const std::string& reason) = 0;
};

}  // namespace crashreport
