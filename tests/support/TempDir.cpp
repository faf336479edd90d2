/*
 * Creates a unique temporary folder, and on destruction restores owner permissions throughout
 * before removing it. The destructor uses only error_code overloads, so it never throws.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vellimor-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which needs the writable buffer; on failure the
    // constructor throws.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission first: tests make folders unwritable on purpose.
    for (auto& entry : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec)) {
        // Adding owner permissions lets remove_all enter and delete inside folders that tests made
        // unwritable.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
