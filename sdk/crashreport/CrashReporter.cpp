/*
 * Keeps the crash client's state in one process-wide record guarded by a mutex and mirrors it into
 * a JSON file in the sandbox. Each setter locks, changes the record and calls save, which writes
 * at once or, while a Batch is open, only marks the record unsaved for the outermost Batch's
 * destructor. reportCrash calls the delegate outside the lock, then writes directly, even inside a
 * batch.
 */
#include "sdk/crashreport/CrashReporter.h"

#include <mutex>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace crashreport {

namespace {

// Every field is read and written under mutex; openBatches counts the Batch objects alive, nested
// ones included.
struct ClientState {
    std::mutex mutex;
    bool started = false;
    std::string appKey;
    std::string channel;
    std::string userIdentifier;
    std::vector<std::string> breadcrumbs;
    std::vector<std::string> crashes;
    std::shared_ptr<CrashReporterConfig> config;
    int openBatches = 0;
    bool unsaved = false;  // changed inside a batch, not yet written
};

ClientState& state() {
    static ClientState s;
    return s;
}

foundation::ValueList toList(const std::vector<std::string>& texts) {
    foundation::ValueList list;
    for (const auto& t : texts) list.emplace_back(t);
    return list;
}

}  // namespace

std::string CrashReporter::statePath() {
    return foundation::Sandbox::current().home() + "/Library/CrashReport/state.json";
}

// Expects the caller to hold the mutex, as every caller here does; write does too.
void CrashReporter::save() {
    auto& s = state();
    if (s.openBatches > 0) {
        s.unsaved = true;
        return;
    }
    write();
}

void CrashReporter::write() {
    auto& s = state();
    // Cleared first: this write carries every change so far, including those a batch held back.
    s.unsaved = false;
    foundation::Value doc(foundation::ValueDict{
        {"started", s.started},
        {"appKey", s.appKey},
        {"channel", s.channel},
        {"userIdentifier", s.userIdentifier},
        {"breadcrumbs", toList(s.breadcrumbs)},
        {"crashes", toList(s.crashes)},
    });
    const std::string path = statePath();
    // A failed write is logged by the sandbox; the state stays in memory for the next save.
    if (foundation::Sandbox::makeDirectories(path.substr(0, path.rfind('/')))) {
        foundation::Sandbox::writeFileAtomically(path, foundation::Json::write(doc, true) + "\n");
    } else {
        foundation::Log::format("CrashReporter: cannot create the folder of %s", path.c_str());
    }
}

void CrashReporter::startWithAppId(const std::string& appKey, const std::string& channel,
                                   std::shared_ptr<CrashReporterConfig> config) {
    // Returns before locking, so an earlier start keeps its key, channel and configuration.
    if (appKey.empty()) {
        foundation::Log::line("CrashReporter: an application key is needed; not started");
        return;
    }
    std::lock_guard lock(state().mutex);
    state().started = true;
    state().appKey = appKey;
    state().channel = channel;
    // A null configuration becomes a default one, so a started client holds one.
    state().config = config ? std::move(config) : CrashReporterConfig::defaultConfig();
    foundation::Log::format("CrashReporter: started, channel %s", channel.c_str());
    save();
}

void CrashReporter::leaveBreadcrumb(const std::string& text) {
    std::lock_guard lock(state().mutex);
    auto& crumbs = state().breadcrumbs;
    crumbs.push_back(text);
    // Keeps the newest kBreadcrumbLimit texts: with a limit of 3, crumbs a, b, c plus d grow to
    // four and a is dropped.
    if (crumbs.size() > kBreadcrumbLimit) crumbs.erase(crumbs.begin());
    save();
}

void CrashReporter::setUserIdentifier(const std::string& userInformation) {
    std::lock_guard lock(state().mutex);
    state().userIdentifier = userInformation;
    save();
}

bool CrashReporter::reportCrash(const std::string& reason) {
    std::shared_ptr<CrashReporterDelegate> delegate;
    {
        std::lock_guard lock(state().mutex);
        if (!state().started) {
            foundation::Log::line("CrashReporter: not started; the crash is not reported");
            return false;
        }
        // The local shared pointer keeps the delegate alive through the call below.
        if (state().config) delegate = state().config->delegate();
    }
    // The delegate runs without the client's lock: it may call back into the client.
    if (delegate) delegate->crashReporterDidCatchCrash(reason);
    std::lock_guard lock(state().mutex);
    state().crashes.push_back(reason);
    // write, not save: the crash reaches the disk at once even while a batch is open.
    write();
    return true;
}

CrashReporter::Batch::Batch() {
    std::lock_guard lock(state().mutex);
    ++state().openBatches;
}

CrashReporter::Batch::~Batch() {
    std::lock_guard lock(state().mutex);
    // Only the outermost close writes, and only if something changed: two nested batches with
    // three saves inside give one write, when the count drops from 1 to 0.
    if (--state().openBatches == 0 && state().unsaved) write();
}

bool CrashReporter::isStarted() {
    std::lock_guard lock(state().mutex);
    return state().started;
}
std::string CrashReporter::appKey() {
    std::lock_guard lock(state().mutex);
    return state().appKey;
}
std::string CrashReporter::channel() {
    std::lock_guard lock(state().mutex);
    return state().channel;
}
std::string CrashReporter::userIdentifier() {
    std::lock_guard lock(state().mutex);
    return state().userIdentifier;
}
// Readers return copies taken under the lock.
std::vector<std::string> CrashReporter::breadcrumbs() {
    std::lock_guard lock(state().mutex);
    return state().breadcrumbs;
}
std::vector<std::string> CrashReporter::crashes() {
    std::lock_guard lock(state().mutex);
    return state().crashes;
}

// Clears memory only; the state file keeps its contents until the next write.
void CrashReporter::reset() {
    std::lock_guard lock(state().mutex);
    state().started = false;
    state().appKey.clear();
    state().channel.clear();
    state().userIdentifier.clear();
    state().breadcrumbs.clear();
    state().crashes.clear();
    state().config.reset();
    state().unsaved = false;
}

}  // namespace crashreport
