#include "sdk/umeng/MobClickCpp.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/foundation/BoundedText.h"
#include "platform/foundation/Journal.h"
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
    // The journal of this run, open between calls; another sandbox home means another journal.
    std::unique_ptr<foundation::Journal> journal;
};

KitState& state() {
    static KitState s;
    return s;
}

// A text handed to the kit, copied no further than one byte past what a journal line can
// hold: record() then sees that it was cut and cuts it to fit.
constexpr size_t kTextCopyBytes = MobClickCpp::kJournalEntryBytes + 1;

std::string text(std::string_view s) {
    return std::string(s.substr(0, foundation::BoundedText::cutPoint(s, kTextCopyBytes)));
}

std::string text(const char* s) {
    return s ? text(std::string_view(s, ::strnlen(s, kTextCopyBytes))) : "";
}

// attributesText, built no further than text() copies.
std::string boundedAttributesText(const MobClickCpp::EventAttributes& attributes) {
    foundation::BoundedText out(kTextCopyBytes);
    for (const auto& [key, value] : attributes) {
        if (out.size() > 0) out.append("|");
        out.append(key);
        out.append(",");
        out.append(value);
    }
    // The cut note is the log's, not the kit's.
    const size_t kept = out.size();
    std::string joined = out.take();
    joined.resize(kept);
    return joined;
}

// Cuts the longest texts of the entry until its line fits; answers the line, and whether a
// text was cut.
std::string fittedLine(foundation::ValueDict& fields, bool& cut) {
    std::string line = foundation::Json::write(foundation::Value(fields));
    while (line.size() > MobClickCpp::kJournalEntryBytes) {
        foundation::Value* longest = nullptr;
        for (auto& [key, value] : fields) {
            if (value.isString() && (!longest || value.string().size() > longest->string().size()))
                longest = &value;
        }
        if (!longest || longest->string().empty()) break;
        // Cut in proportion to what the text costs written (escapes cost up to six bytes a
        // byte); a text whose costly part comes last takes another round.
        const std::string& longText = longest->string();
        const size_t written = foundation::Json::write(*longest).size();
        const size_t excess = line.size() - MobClickCpp::kJournalEntryBytes;
        size_t keep = written > excess ? longText.size() * (written - excess) / written : 0;
        keep = std::min(keep, longText.size() - 1);
        *longest = foundation::Value(
            longText.substr(0, foundation::BoundedText::cutPoint(longText, keep)));
        cut = true;
        line = foundation::Json::write(foundation::Value(fields));
    }
    return line;
}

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
    state().journal.reset();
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
    bool cut = false;
    const std::string line = fittedLine(fields, cut);
    if (line.size() > kJournalEntryBytes) {
        foundation::Log::format("MobClickCpp: %s dropped: its entry does not fit in %zu bytes",
                                call, kJournalEntryBytes);
        return;
    }
    if (cut) {
        foundation::Log::format(
            "MobClickCpp: the texts of a %s call were cut to fit its entry in "
            "%zu bytes",
            call, kJournalEntryBytes);
    }
    foundation::Value entry(std::move(fields));
    foundation::Log::line("MobClickCpp: " + line);

    std::lock_guard lock(state().mutex);
    state().recorded.add(entry, line.size());
    // The journal is the stand-in's outbox: an unwritable sandbox loses the file line only,
    // the run goes on and the entry stays in memory.
    const std::string path = journalPath();
    auto& journal = state().journal;
    if (!journal || journal->path() != path) {
        journal = std::make_unique<foundation::Journal>(path, kJournalBytes);
    }
    // The folder is made again only where the journal failed (removed with its file, say).
    const bool folder =
        journal->isOpen() || foundation::Sandbox::makeDirectories(path.substr(0, path.rfind('/')));
    const bool written = folder && journal->append(line);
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
    eventWithAttributesString(eventId, boundedAttributesText(attributes), counter);
}

void MobClickCpp::eventWithAttributesString(const char* eventId, const std::string& attributes,
                                            int counter) {
    if (refuseBeforeStart("eventWithAttributesString")) return;
    if (eventId == nullptr || *eventId == '\0') {
        foundation::Log::line("MobClickCpp: event dropped: empty event id");
        return;
    }
    record("eventWithAttributes",
           {{"eventId", text(eventId)}, {"attributes", text(attributes)}, {"counter", counter}});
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
