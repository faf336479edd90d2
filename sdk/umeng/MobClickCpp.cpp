#include "sdk/umeng/MobClickCpp.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/foundation/Sandbox.h"

namespace umeng {

namespace {

struct KitState {
    std::mutex mutex;
    bool started = false;
    bool inBackground = false;
    double sessionSeconds = 0;
    foundation::RecentRecords<foundation::Value> recorded{MobClickCpp::kKeptEntries,
                                                          MobClickCpp::kKeptEntryBytes};
    std::string journalFailure;  // the path whose write failed last (logged once per path)
};

KitState& state() {
    static KitState s;
    return s;
}

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

std::string MobClickCpp::journalPath() {
    return foundation::Sandbox::current().home() + "/Library/Analytics/journal.jsonl";
}

bool MobClickCpp::isStarted() {
    std::lock_guard lock(state().mutex);
    return state().started;
}

std::vector<foundation::Value> MobClickCpp::recorded() {
    std::lock_guard lock(state().mutex);
    return state().recorded.list();
}

void MobClickCpp::reset() {
    std::lock_guard lock(state().mutex);
    state().started = false;
    state().inBackground = false;
    state().sessionSeconds = 0;
    state().recorded.clear();
    state().journalFailure.clear();
}

bool MobClickCpp::refuseBeforeStart(const char* call) {
    if (isStarted()) return false;
    foundation::Log::format(
        "MobClickCpp: %s dropped: the kit is not started; call "
        "MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL(appKey, channel) first",
        call);
    return true;
}

void MobClickCpp::record(const char* call, foundation::ValueDict fields) {
    fields["call"] = foundation::Value(call);
    foundation::Value entry(std::move(fields));
    const std::string line = foundation::Json::write(entry);
    foundation::Log::line("MobClickCpp: " + line);

    std::lock_guard lock(state().mutex);
    state().recorded.add(entry, line.size());
    // The journal is the stand-in's outbox: an unwritable sandbox loses the file line only,
    // the run goes on and the entry stays in memory.
    const std::string path = journalPath();
    bool written = false;
    if (foundation::Sandbox::makeDirectories(path.substr(0, path.rfind('/')))) {
        int fd = foundation::Sandbox::openForWriting(path, foundation::Sandbox::WriteMode::Append);
        if (fd >= 0) {
            // One write call per entry, so appends of one line never interleave.
            const std::string entryLine = line + "\n";
            written = ::write(fd, entryLine.data(), entryLine.size()) ==
                      static_cast<ssize_t>(entryLine.size());
            written = (::close(fd) == 0) && written;
        }
    }
    if (!written && state().journalFailure != path) {
        state().journalFailure = path;
        foundation::Log::format("MobClickCpp: cannot write the journal %s", path.c_str());
    }
}

void MobClickCpp::startWithAppkey(const char* appKey, const char* channelId) {
    if (appKey == nullptr || *appKey == '\0') {
        foundation::Log::line("MobClickCpp: startWithAppkey needs an application key; not started");
        return;
    }
    {
        std::lock_guard lock(state().mutex);
        state().started = true;
        state().inBackground = false;
        state().sessionSeconds = 0;
    }
    record("start", {{"appKey", text(appKey)}, {"channel", text(channelId)}});
}

void MobClickCpp::applicationDidEnterBackground() {
    if (refuseBeforeStart("applicationDidEnterBackground")) return;
    double seconds;
    {
        std::lock_guard lock(state().mutex);
        state().inBackground = true;
        seconds = state().sessionSeconds;
        state().sessionSeconds = 0;
    }
    record("background", {{"sessionSeconds", seconds}});
}

void MobClickCpp::applicationWillEnterForeground() {
    if (refuseBeforeStart("applicationWillEnterForeground")) return;
    {
        std::lock_guard lock(state().mutex);
        state().inBackground = false;
    }
    record("foreground", {});
}

void MobClickCpp::onFrame(float dt) {
    std::lock_guard lock(state().mutex);
    if (state().started && !state().inBackground && dt > 0) state().sessionSeconds += dt;
}

void MobClickCpp::setUserLevel(int level) {
    if (refuseBeforeStart("setUserLevel")) return;
    record("setUserLevel", {{"level", level}});
}

void MobClickCpp::startLevel(const char* level) {
    if (refuseBeforeStart("startLevel")) return;
    record("startLevel", {{"level", text(level)}});
}

void MobClickCpp::pay(double cash, int source, double coin) {
    if (refuseBeforeStart("pay")) return;
    record("pay", {{"cash", cash}, {"source", source}, {"coin", coin}});
}

void MobClickCpp::event(const char* eventId, const char* label) {
    if (refuseBeforeStart("event")) return;
    if (eventId == nullptr || *eventId == '\0') {
        foundation::Log::line("MobClickCpp: event dropped: empty event id");
        return;
    }
    foundation::ValueDict fields{{"eventId", text(eventId)}};
    if (label != nullptr) fields["label"] = text(label);
    record("event", std::move(fields));
}

void MobClickCpp::event(const char* eventId, const EventAttributes& attributes, int counter) {
    eventWithAttributesString(eventId, attributesText(attributes), counter);
}

void MobClickCpp::eventWithAttributesString(const char* eventId, const std::string& attributes,
                                            int counter) {
    if (refuseBeforeStart("eventWithAttributesString")) return;
    if (eventId == nullptr || *eventId == '\0') {
        foundation::Log::line("MobClickCpp: event dropped: empty event id");
        return;
    }
    record("eventWithAttributes",
           {{"eventId", text(eventId)}, {"attributes", attributes}, {"counter", counter}});
}

std::string MobClickCpp::attributesText(const EventAttributes& attributes) {
    std::string out;
    for (const auto& [key, value] : attributes) {  // std::map: ascending key order
        if (!out.empty()) out += '|';
        out += key;
        out += ',';
        out += value;
    }
    return out;
}

}  // namespace umeng
