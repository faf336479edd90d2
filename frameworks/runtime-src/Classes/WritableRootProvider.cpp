/*
 * Normalises the writable path once into a slash-separated directory ending in '/' and shares it
 * through a process-wide instance.
 */
#include "frameworks/runtime-src/Classes/WritableRootProvider.h"

#include "engine/FileUtils.h"

std::string& replaceAllInString(std::string& text, const std::string& pattern,
                                const std::string& replacement) {
    if (pattern.empty()) return text;  // would match everywhere and never advance
    size_t position = 0;
    while ((position = text.find(pattern, position)) != std::string::npos) {
        text.replace(position, pattern.size(), replacement);
        // Skips past the inserted text, so a replacement containing the pattern is not matched
        // again; "a\\b\\" becomes "a/b/".
        position += replacement.size();
    }
    return text;
}

WritableRootProvider* WritableRootProvider::getInstance() {
    // Created on first call and never deleted.
    static WritableRootProvider* instance = new WritableRootProvider();
    return instance;
}

WritableRootProvider::WritableRootProvider()
    : writableRoot_(normalise(cocos2d::FileUtils::getInstance()->getWritablePath())) {}

std::string WritableRootProvider::normalise(std::string path) {
    replaceAllInString(path, "\\", "/");
    // "C:\\data" becomes "C:/data/"; an empty path becomes "/".
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}
