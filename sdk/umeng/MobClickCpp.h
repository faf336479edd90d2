#pragma once
// Stands for the MobClickCpp analytics kit: records each call to a journal in the sandbox
// (Library/Analytics/journal.jsonl) and the log instead of sending it; leaves out sessions on a
// server, batching, online configuration and the kit's own screens.

#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Value.h"
#include "sdk/umeng/MobClickCppDelegate.h"

namespace umeng {

class MobClickCpp {
public:
    using EventAttributes = std::map<std::string, std::string>;

    // Starts the kit. An empty key leaves it unstarted; a null channel is "".
    static void startWithAppkey(const char* appKey, const char* channelId);
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();

    static void setUserLevel(int level);
    static void startLevel(const char* level);
    static void pay(double cash, int source, double coin);
    static void event(const char* eventId, const char* label = nullptr);
    // Passes the attributes on as one text (see attributesText) with the counter.
    static void event(const char* eventId, const EventAttributes& attributes, int counter);
    static void eventWithAttributesString(const char* eventId, const std::string& attributes,
                                          int counter);

    // Entries in ascending key order, each "key,value", joined by "|". Values are not escaped.
    static std::string attributesText(const EventAttributes& attributes);

    // Called by MobClickCppDelegate every frame: counts foreground time for the session.
    static void onFrame(float dt);

    static bool isStarted();
    // The latest calls of this run, one dictionary per call, as written to the journal; bounded
    // whatever the scripts send.
    static constexpr size_t kKeptEntries = foundation::budget::kKeptAnalyticsEntries;
    static constexpr size_t kKeptEntryBytes = foundation::budget::kKeptAnalyticsEntryBytes;
    static std::vector<foundation::Value> recorded();
    // One journal line at most: longer texts are cut (never splitting a UTF-8 sequence) so that
    // the line fits, and no more of a text than that is ever copied.
    static constexpr size_t kJournalEntryBytes = foundation::budget::kJournalEntryBytes;
    // The journal on disk with its older part (see foundation::Journal).
    static constexpr size_t kJournalBytes = foundation::budget::kJournalBytes;
    // The journal file of the current sandbox.
    static std::string journalPath();
    // Tests: back to the state before start.
    static void reset();

private:
    static void record(const char* call, foundation::ValueDict fields);
    static bool refuseBeforeStart(const char* call);
};

}  // namespace umeng

// The kit's start macro: a per-frame delegate on the Director's scheduler, then the start.
#define MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL(appKey, channel) \
    do {                                                           \
        umeng::MobClickCppDelegate::scheduleOnDirector();          \
        umeng::MobClickCpp::startWithAppkey((appKey), (channel));  \
    } while (0)
