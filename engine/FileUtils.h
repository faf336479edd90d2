#pragma once
// Stands for the engine's file access (cocos2d::FileUtils): search paths, full-path lookup and
// whole-file reads through a replaceable reader step. Leaves out zip archives, resolution
// directories, filename lookup dictionaries and the full-path cache.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Data.h"
#include "platform/foundation/Sandbox.h"

namespace cocos2d {

class FileUtils {
public:
    // The whole-file reader behind getStringFromFile (textMode true) and getDataFromFile
    // (textMode false). It may run on any thread.
    using WholeFileReader = std::function<Data(const std::string& filename, bool textMode)>;

    static FileUtils* getInstance();
    static void destroyInstance();

    // Search paths are directories; relative entries are taken below the default resource root
    // (the main bundle's resource folder unless set). Answered resolved, each ending with "/".
    // The root itself stays the last entry.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // Absolute names are answered as given; otherwise the first search path holding the file.
    // An empty name, or a relative name found nowhere, gives "".
    std::string fullPathForFilename(const std::string& filename) const;
    // Relative names are looked up through the search paths.
    bool isFileExist(const std::string& filename) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // The size of the regular file the name leads to, or -1 when there is none; lets a reader
    // with a small budget refuse a large file without reading it.
    long getFileSize(const std::string& filename) const;

    // The reader's bytes up to the first zero byte; "" for null Data.
    std::string getStringFromFile(const std::string& filename) const;
    // The reader's Data as it is (null Data when the file is missing, empty or unreadable).
    Data getDataFromFile(const std::string& filename) const;

    // Replaces the reader step; an empty function restores the default reader.
    void setWholeFileReader(WholeFileReader reader);
    // The plain reader: whole file through fullPathForFilename, null Data on any failure.
    static Data defaultWholeFileReader(const std::string& filename, bool textMode);
    // Every reader's bound on one file: the sandbox's whole-file bound.
    static constexpr size_t kMaxWholeFileBytes = foundation::Sandbox::kMaxFileBytes;
    // Reads the regular file at path whole into storage that is not zeroed first: `out` holds
    // the file's size plus `extra` bytes, and every byte past what was read is zero. Answers
    // how many bytes were read; 0 for a missing, empty or irregular file, or one over
    // kMaxWholeFileBytes (with its log line).
    static size_t readWholeFile(const std::string& path, Data::Bytes& out, size_t extra = 0);

    // The sandbox's Documents folder, with "/" at the end.
    std::string getWritablePath() const;
    // Tests and tools may point the writable folder elsewhere; "" returns to the default.
    void setWritablePath(const std::string& path);

    // Kept for the engine's purge: there is no cache to clear.
    void purgeCachedEntries() {}

private:
    FileUtils();
    static std::string withSlash(std::string path);
    std::string rootLocked() const;
    std::string resolveLocked(const std::string& entry) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string defaultRoot_;
    std::string writablePath_;
    WholeFileReader reader_;
};

}  // namespace cocos2d
