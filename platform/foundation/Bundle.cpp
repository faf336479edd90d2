/*
 * Keeps one process-wide bundle: load records a Resources folder path and reads its Info.json into
 * a dictionary, which the identifier and URL-scheme getters then read, and pathForResource builds
 * file paths below that folder. Until load runs, the path is empty and the dictionary is empty.
 */
#include "platform/foundation/Bundle.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace foundation {

namespace {
// stat follows symbolic links, so a link to a regular file or folder counts as one.
bool isFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool isDir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

Bundle& Bundle::main() {
    // Never destroyed: objects torn down at process exit may still reach it.
    static Bundle& bundle = *new Bundle;
    return bundle;
}

bool Bundle::load(const std::string& resourcePath) {
    // Trailing slashes are trimmed but a lone "/" is kept, so "Res//" becomes "Res" and joined
    // paths get one separator.
    path_ = resourcePath;
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    // Reset before the early return, so a failed load keeps no info from an earlier load.
    info_ = Value(ValueDict{});
    if (!isDir(path_)) {
        Log::format("bundle: no such folder %s", path_.c_str());
        return false;
    }
    std::string text;
    std::string infoPath = path_ + "/Info.json";
    int error = 0;
    if (Sandbox::readFile(infoPath, text, &error, budget::kBundleInfoFileBytes)) {
        auto parsed = Json::parseStored(text, "bundle: " + infoPath, budget::kBundleInfoFileValues);
        if (parsed && parsed.value->isDict()) {
            info_ = *parsed.value;
        } else {
            Log::format("bundle: %s is not a JSON object: %s", infoPath.c_str(),
                        parsed.error.c_str());
        }
    } else if (error != ENOENT) {
        // A missing Info.json is not logged; other read errors are, and load still returns true.
        Log::format("bundle: cannot read %s: %s", infoPath.c_str(),
                    Sandbox::describeReadError(error).c_str());
    }
    return true;
}

std::string Bundle::bundleIdentifier() const { return info_["bundleIdentifier"].stringValue(); }

std::vector<std::string> Bundle::urlSchemes() const {
    std::vector<std::string> out;
    const Value& schemes = info_["urlSchemes"];
    if (schemes.isList()) {
        // Entries that are not strings are skipped, and a missing or non-list value gives an empty
        // result.
        for (const auto& s : schemes.list()) {
            if (s.isString()) out.push_back(s.string());
        }
    }
    return out;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subdirectory) const {
    if (name.empty() || name.find("..") != std::string::npos) return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    std::string dir = subdirectory.empty() ? path_ : path_ + "/" + subdirectory;
    // For example, "Main", "nib" and "Views" under "/app/Res" give "/app/Res/Views/Main.nib",
    // which is returned only if it is a regular file.
    std::string full = dir + "/" + file;
    if (isFile(full)) return full;
    return std::nullopt;
}

}  // namespace foundation
