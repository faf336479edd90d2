#pragma once
// Stands for the platform's main bundle: the Resources/ folder with Info.json and resources
// found by name. Leaves out localisation folders and code signing.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace foundation {

class Bundle {
public:
    static Bundle& main();
    // Points the main bundle at a Resources folder and reads its Info.json. Answers false with a
    // log line when the folder does not exist; a missing or malformed Info.json leaves an
    // empty info dictionary.
    bool load(const std::string& resourcePath);

    const std::string& resourcePath() const { return path_; }
    const Value& info() const { return info_; }
    std::string bundleIdentifier() const;
    // The URL schemes the bundle declares (Info.json "urlSchemes").
    std::vector<std::string> urlSchemes() const;

    // The path of a resource by name and type ("PurchaseViewCtrl", "nib"), optionally below a
    // subfolder; a type may also be part of the name. None when no such file exists.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type = "",
                                               const std::string& subdirectory = "") const;

private:
    std::string path_;
    Value info_ = Value(ValueDict{});
};

}  // namespace foundation
