/*
 * Points the main bundle and settings at the repository's Resources folder, and switches the
 * sandbox home, rereading the user defaults.
 */
#include "tests/support/ProductResources.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"

namespace testsupport {

bool loadProductResources() {
    bool bundle = foundation::Bundle::main().load(VELLIMOR_SOURCE_DIR "/Resources");
    // Both loads run before the results are combined, so a failed bundle still leaves settings
    // loaded.
    bool settings =
        foundation::Settings::instance().load(VELLIMOR_SOURCE_DIR "/Resources/Settings.json");
    return bundle && settings;
}

bool useSandboxHome(const std::string& home) {
    bool made = foundation::Sandbox::current().setHome(home);
    // Defaults are reread even when setHome fails.
    foundation::UserDefaults::standard().reload();
    return made;
}

}  // namespace testsupport
