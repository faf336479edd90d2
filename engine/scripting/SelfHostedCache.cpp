/*
 * Caches the script engine's compiled self-hosted code in memory for later contexts in this
 * process and in a file for later launches, with a read-only shipped copy as a fallback.
 * initialise registers the process build id once, then load takes the in-memory buffer, else the
 * file copy, else the shipped copy, each passed through decode, which refuses any file whose
 * magic, identity, length or checksum differ. With no copy the engine compiles the code and passes
 * it to keep, which writes the file and stores the memory copy. A refused copy is forgotten, and
 * either the file copy is deleted or the shipped copy is marked refused. All the globals below are
 * read and written under g_mutex.
 */
#include "engine/scripting/SelfHostedCache.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <js/BuildId.h>
#include <js/Initialization.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/Console.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"

namespace cocos2d {

namespace {

// The eight bytes every cache file starts with; decode refuses any file that does not begin with
// exactly these.
constexpr char kMagic[8] = {'V', 'L', 'S', 'H', 'C', '0', '0', '1'};

using Buffer = std::shared_ptr<const std::vector<uint8_t>>;

// Guards every g_ value below; file reads and writes are done outside it.
std::mutex g_mutex;
// The copy the next initialise hands out; null until load or keep fills it, and again after
// clearMemory.
Buffer g_memory;
// A runtime decodes its self-hosted functions lazily from the very bytes it was given, so a
// buffer once handed out stays alive for the process (one copy in practice).
std::vector<Buffer> g_handedOut;
// Unset means defaultFilePath(); set to an empty string, no file copy is read or written.
std::optional<std::string> g_filePath;
// Unset means defaultShippedPath(); an empty string means there is no shipped copy.
std::optional<std::string> g_shippedPath;
// The shipped copy was refused by this engine: not read again in this process.
bool g_shippedRefused = false;
// Where the copy in memory came from.
bool g_memoryIsShipped = false;

// 64-bit FNV-1a over the payload, stored by encode and recomputed by decode, so a damaged payload
// is refused.
uint64_t fnv1a(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Low byte first: 0x0102 is appended as 02 01 followed by six zero bytes.
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads what putU64 wrote; the caller keeps at + 8 within the string, which decode checks before
// each read.
uint64_t getU64(const std::string& in, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return v;
}

std::string filePath() {
    std::lock_guard lock(g_mutex);
    return g_filePath ? *g_filePath : SelfHostedCache::defaultFilePath();
}

std::string shippedPath() {
    std::lock_guard lock(g_mutex);
    // After a refusal the empty path makes readCopy skip the shipped file, until setShippedPath
    // clears the flag.
    if (g_shippedRefused) return "";
    return g_shippedPath ? *g_shippedPath : SelfHostedCache::defaultShippedPath();
}

// File layout: magic, identity length + identity, payload length, payload checksum, payload.
std::string encode(const std::vector<uint8_t>& payload) {
    // Example: an identity of 3 bytes and a 100-byte payload give 8 + 8 + 3 + 8 + 8 + 100 = 135
    // bytes.
    std::string identity = SelfHostedCache::engineIdentity();
    std::string out(kMagic, sizeof kMagic);
    putU64(out, identity.size());
    out += identity;
    putU64(out, payload.size());
    putU64(out, fnv1a(payload.data(), payload.size()));
    out.append(reinterpret_cast<const char*>(payload.data()), payload.size());
    return out;
}

std::optional<std::vector<uint8_t>> decode(const std::string& file) {
    std::string identity = SelfHostedCache::engineIdentity();
    size_t at = sizeof kMagic;
    // Needs the magic plus the identity length word before anything else is read.
    if (file.size() < at + 8 || file.compare(0, at, kMagic, sizeof kMagic) != 0) return std::nullopt;
    uint64_t idSize = getU64(file, at);
    at += 8;
    // The size test leaves room for the identity and the two words after it, so the compare and
    // both getU64 reads stay in bounds.
    if (idSize != identity.size() || file.size() < at + idSize + 16) return std::nullopt;
    if (file.compare(at, idSize, identity) != 0) return std::nullopt;
    at += idSize;
    uint64_t size = getU64(file, at);
    uint64_t sum = getU64(file, at + 8);
    at += 16;
    // The payload must fill the rest exactly: an empty payload or trailing bytes are refused.
    if (size == 0 || file.size() - at != size) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data() + at);
    if (fnv1a(bytes, size) != sum) return std::nullopt;
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Called by the engine with freshly compiled code; the copy becomes the memory copy whether or not
// the file write succeeded, and true is always returned.
bool keep(JSContext*, JS::SelfHostedCache cache) {
    auto copy = std::make_shared<const std::vector<uint8_t>>(cache.begin(), cache.end());
    std::string path = filePath();
    if (!path.empty()) {
        size_t slash = path.rfind('/');
        // Creates the parent directory first; a path with no slash is written as given.
        if (slash != std::string::npos) foundation::Sandbox::makeDirectories(path.substr(0, slash));
        // A cache that cannot be written only costs the next launch its head start.
        foundation::Sandbox::writeFileAtomically(path, encode(*copy), 0600);
    }
    std::lock_guard lock(g_mutex);
    g_memory = std::move(copy);
    // Marks the copy as compiled here, so a later refusal deletes the file copy rather than
    // flagging the shipped one.
    g_memoryIsShipped = false;
    return true;
}

std::optional<std::vector<uint8_t>> readCopy(const std::string& path) {
    std::string file;
    // An empty path or an unreadable file is treated like an invalid one.
    if (path.empty() || !foundation::Sandbox::readFile(path, file)) return std::nullopt;
    return decode(file);
}

Buffer load() {
    {
        std::lock_guard lock(g_mutex);
        if (g_memory) return g_memory;
    }
    bool shipped = false;
    // The file copy wins over the shipped copy; shipped is only kept true when the shipped read
    // succeeds.
    auto payload = readCopy(filePath());
    if (!payload) {
        payload = readCopy(shippedPath());
        shipped = true;
    }
    if (!payload) return nullptr;
    std::lock_guard lock(g_mutex);
    g_memory = std::make_shared<const std::vector<uint8_t>>(std::move(*payload));
    g_memoryIsShipped = shipped;
    return g_memory;
}

// Encoded code carries the build id of the engine that made it; ours names the library file.
bool buildId(JS::BuildIdCharVector* out) {
    // The same identity the file header carries, so the engine's own build-id check and decode
    // agree.
    const std::string& id = SelfHostedCache::engineIdentity();
    return out->append(id.data(), id.size());
}

}  // namespace

bool SelfHostedCache::initialise(JSContext* cx) {
    static std::once_flag buildIdSet;
    // Registered once per process, before the first InitSelfHostedCode call.
    std::call_once(buildIdSet, [] { JS::SetProcessBuildIdOp(buildId); });
    Buffer cached = load();
    if (cached) {
        {
            std::lock_guard lock(g_mutex);
            // Each distinct buffer is recorded once, so reusing the memory copy for many contexts
            // does not grow the list.
            if (std::find(g_handedOut.begin(), g_handedOut.end(), cached) == g_handedOut.end())
                g_handedOut.push_back(cached);
        }
        if (JS::InitSelfHostedCode(cx, JS::SelfHostedCache(cached->data(), cached->size())))
            return true;
        // The engine refused the copy: it is not trusted again, and this context is spoiled.
        log("ScriptingCore: the self-hosted code cache was refused; it will be rebuilt");
        bool shipped;
        {
            std::lock_guard lock(g_mutex);
            // Read under the lock together with setting the refusal flag, so both describe the
            // same copy.
            shipped = g_memoryIsShipped;
            // The bundle is read-only: its copy is only passed over from now on.
            if (shipped) g_shippedRefused = true;
        }
        clearMemory();
        std::string path = filePath();
        // A refused file copy is deleted so the next initialise falls through to the shipped copy
        // or compiles.
        if (!shipped && !path.empty()) ::unlink(path.c_str());
        // This context cannot be reused; the caller destroys it and the next one compiles.
        return false;
    }
    // No copy anywhere: the engine compiles and passes the result to keep.
    return JS::InitSelfHostedCode(cx, nullptr, keep);
}

void SelfHostedCache::setFilePath(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_filePath = path;
}

std::string SelfHostedCache::defaultFilePath() {
    return foundation::Sandbox::current().home() + "/Library/Caches/js-self-hosted.bin";
}

void SelfHostedCache::setShippedPath(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_shippedPath = path;
    // A new shipped path is tried again even if the previous one was refused.
    g_shippedRefused = false;
}

std::string SelfHostedCache::defaultShippedPath() {
    const std::string& bundle = foundation::Bundle::main().resourcePath();
    // Empty when the bundle reports no resource path, which means no shipped copy.
    return bundle.empty() ? "" : bundle + "/" + kShippedName;
}

std::string SelfHostedCache::engineIdentity() {
    // Computed once per process; the library's path, size, modification time and inode change the
    // identity when the library file is replaced, even with the same version string.
    static const std::string identity = [] {
        Dl_info info{};
        std::string id = JS_GetImplementationVersion();
        // dladdr on a function of the engine library finds that library's file; if it or stat
        // fails, the identity is the version string alone.
        if (::dladdr(reinterpret_cast<void*>(&JS_NewContext), &info) && info.dli_fname) {
            struct stat st {};
            if (::stat(info.dli_fname, &st) == 0) {
                id += "|" + std::string(info.dli_fname) + "|" + std::to_string(st.st_size) + "|" +
                      std::to_string(st.st_mtim.tv_sec) + "|" + std::to_string(st.st_ino);
            }
        }
        return id;
    }();
    return identity;
}

void SelfHostedCache::clearMemory() {
    std::lock_guard lock(g_mutex);
    // Buffers already handed to contexts stay held in g_handedOut.
    g_memory.reset();
}

bool SelfHostedCache::hasMemoryCopy() {
    std::lock_guard lock(g_mutex);
    return g_memory != nullptr;
}

}  // namespace cocos2d
