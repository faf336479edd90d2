#pragma once
// Stands for the crash-report client's configuration object; leaves out every option but the
// delegate.

#include <memory>

#include "sdk/crashreport/CrashReporterDelegate.h"

namespace crashreport {

class CrashReporterConfig {
public:
    static std::shared_ptr<CrashReporterConfig> defaultConfig();

    // Not retained, as the platform does with delegates.
    void setDelegate(const std::shared_ptr<CrashReporterDelegate>& delegate) {
        delegate_ = delegate;
    }
    std::shared_ptr<CrashReporterDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<CrashReporterDelegate> delegate_;
};

}  // namespace crashreport
