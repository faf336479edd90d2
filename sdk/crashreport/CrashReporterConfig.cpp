/*
 * Makes each default configuration a new object, with no delegate set.
 */
#include "sdk/crashreport/CrashReporterConfig.h"

namespace crashreport {

std::shared_ptr<CrashReporterConfig> CrashReporterConfig::defaultConfig() {
    return std::make_shared<CrashReporterConfig>();
}

}  // namespace crashreport
