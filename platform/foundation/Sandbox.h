#pragma once
// Stands for the application's sandbox container: a home folder with Documents/,
// Library/Preferences/ and Library/Keychain/. Leaves out Caches, tmp and data protection.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Budgets.h"

namespace foundation {

class Sandbox {
public:
    // The run's sandbox. Until setHome is called it is $VELLIMOR_HOME or ~/.vellimor.
    static Sandbox& current();
    // Chooses the home folder and creates the folders below it (mode 0700). Answers false with a
    // log line when a folder cannot be made; the paths are set all the same.
    bool setHome(const std::string& home);

    const std::string& home() const { return home_; }
    std::string documents() const { return home_ + "/Documents"; }
    std::string preferences() const { return home_ + "/Library/Preferences"; }
    std::string keychain() const { return home_ + "/Library/Keychain"; }

    // Creates a folder and its parents with mode 0700; answers whether it exists afterwards.
    static bool makeDirectories(const std::string& path);
    // Writes a file atomically (a temporary file in the same folder, then rename) with the mode
    // given. What is at the path must be a regular file, as for openForWriting. On failure
    // nothing already there is touched; answers false with a log line. The temporary file has no
    // name until it is complete, so a write cut short by a kill leaves nothing behind. The first
    // write of the run in a folder removes the temporary files that earlier runs left there
    // ("<any name>.tmp-XXXXXX"), never one a writer of this process holds; later writes there
    // do not look at the folder again.
    static bool writeFileAtomically(const std::string& path, const std::string& bytes,
                                    int mode = 0600);
    // The same, only when the folder that would hold the file is `root` or a folder below it
    // once symbolic links are followed; otherwise nothing is written and the answer is false
    // with the line "cannot write <path>: outside <root>".
    static bool writeFileAtomicallyInside(const std::string& root, const std::string& path,
                                          const std::string& bytes, int mode = 0600);
    // Both, with the bytes written by `write` to the descriptor it is given, so that what is
    // made as it is written (a PNG) is never held whole; false from it fails the write (errno
    // set). It may be called a second time, from the start, on another descriptor.
    using Writer = std::function<bool(int fd)>;
    static bool writeFileAtomically(const std::string& path, const Writer& write, int mode = 0600);
    static bool writeFileAtomicallyInside(const std::string& root, const std::string& path,
                                          const Writer& write, int mode = 0600);
    // Writes all of `bytes` to the descriptor, going on after short writes and interruptions.
    static bool writeAll(int fd, std::string_view bytes);

    enum class WriteMode { Truncate, Append };
    // Every file opened to write or append goes through here. It is created with `mode` when
    // absent; anything else at the path (a folder, a FIFO, a device) is refused at once, never
    // waited on, with the line "cannot write <path>: not a regular file". Answers the descriptor
    // (blocking, close-on-exec; an appending one may also read), or -1 with `error`, when given,
    // set as readFile sets it.
    static int openForWriting(const std::string& path, WriteMode how, int mode = 0600,
                              int* error = nullptr);

    // The most a whole-file read takes in unless its caller sets another bound: what the
    // application reads whole (settings, defaults, keychain, nibs, scripts, a phone game's
    // images) is far smaller, and a damaged or planted file must not cost more.
    static constexpr size_t kMaxFileBytes = budget::kWholeFileBytes;

    // Reads a regular file whole. Anything else at the path (a folder, a FIFO, a device) is
    // refused at once, never waited on. A file over maxBytes is refused as kTooLarge, without
    // reading more than that. On failure `error`, when given, is the errno value (ENOENT when
    // nothing is there), kNotRegularFile or kTooLarge.
    static bool readFile(const std::string& path, std::string& out, int* error = nullptr,
                         size_t maxBytes = kMaxFileBytes);
    // The one opening of every whole-file read, with readFile's refusals: answers a read
    // descriptor (close-on-exec) of a regular file of at most maxBytes and its size, or -1 with
    // `error` set as readFile sets it. Nothing at the path is ever waited on.
    static int openForReading(const std::string& path, size_t& size, int* error = nullptr,
                              size_t maxBytes = kMaxFileBytes);
    static constexpr int kNotRegularFile = -1;
    static constexpr int kTooLarge = -2;
    // A readFile or openForWriting error for a log line.
    static std::string describeReadError(int error);
    // Creates the folder that holds the file at path (nothing to do for a bare name).
    static bool makeParentDirectories(const std::string& path);
    // Moves what is at path out of the way, beside it as "<path>.damaged" (or ".damaged-2" and
    // so on, as far as it takes), never over an earlier one. Answers the new path, empty with
    // errno on failure.
    static std::string setAside(const std::string& path);
    // Keeps a copy of a file's original bytes beside it under the same naming, never over an
    // earlier one, before a repaired form is written over it. A copy beside it that holds the
    // same bytes already is kept instead of a new one. The copy is written whole or not at all,
    // as writeFileAtomically writes. Answers the copy's path, empty with errno on failure.
    static std::string keepAside(const std::string& path, std::string_view bytes);
    // Before the first write that replaces a file's damaged bytes: keeps `original`, when there
    // is one, beside the file once (keepAside) and forgets it, with a line naming `who`. Answers
    // false, with a line, when it cannot be kept: then nothing may be written over the file.
    static bool keepOriginalOnce(const std::string& path, std::optional<std::string>& original,
                                 const std::string& who);

private:
    Sandbox();
    std::string home_;
};

}  // namespace foundation
