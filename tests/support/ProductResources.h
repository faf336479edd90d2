#pragma once
// The product's own resources and a sandbox of the test's own, for suites that run the real
// screens and settings.

#include <string>

namespace testsupport {

// The repository's Resources folder as the main bundle, with its settings loaded; false when
// either cannot be read.
bool loadProductResources();

// `home` as the sandbox home, with the user defaults read afresh from it; false when the home
// cannot be made.
bool useSandboxHome(const std::string& home);

}  // namespace testsupport
