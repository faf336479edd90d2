/*
 * Tests how the analytics kit records calls. Calls before a successful start are refused and
 * logged. Started calls are kept in memory, appended as JSON lines to a journal in the sandbox,
 * and logged. Session time comes from per-frame updates on the director's scheduler. The journal
 * is bounded per entry and in total, with an older part kept beside it. Each test gets its own
 * sandbox home and resets the kit and the director before and after, so neither entries nor a
 * journal nor scheduler state carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Strings.h"
#include "sdk/umeng/MobClickCpp.h"
#include "tests/support/TempDir.h"

using foundation::Value;
using umeng::MobClickCpp;

namespace {

class MobClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Log::setEcho(false);
        foundation::Log::clearCapture();
        foundation::Sandbox::current().setHome(home.path());
        MobClickCpp::reset();
        // A fresh director gives each test a scheduler with nothing left from earlier tests.
        cocos2d::Director::destroyInstance();
    }
    void TearDown() override {
        MobClickCpp::reset();
        cocos2d::Director::destroyInstance();
    }

    // Returns nothing when the journal is absent. A line that is not one complete JSON object is
    // reported and skipped.
    static std::vector<Value> journal() {
        std::string text;
        std::vector<Value> lines;
        if (!foundation::Sandbox::readFile(MobClickCpp::journalPath(), text)) return lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            auto parsed = foundation::Json::parse(line);
            EXPECT_TRUE(parsed) << line;
            if (parsed) lines.push_back(*parsed.value);
        }
        return lines;
    }

    // Makes one each of seven kit calls, start excluded, which is the refusal count the first test
    // expects.
    static void callEverything() {
        MobClickCpp::setUserLevel(3);
        MobClickCpp::startLevel("room-2");
        MobClickCpp::pay(6, 1, 60000);
        MobClickCpp::event("buy", "gold");
        MobClickCpp::event("buy", MobClickCpp::EventAttributes{{"type", "gold"}, {"quantity", "5"}},
                           0);
        MobClickCpp::applicationDidEnterBackground();
        MobClickCpp::applicationWillEnterForeground();
    }

    testsupport::TempDir home;
};

}  // namespace

TEST_F(MobClickTest, CallsBeforeStartAreDroppedWithTheStartMacroNamed) {
    callEverything();
    EXPECT_FALSE(MobClickCpp::isStarted());
    EXPECT_TRUE(MobClickCpp::recorded().empty());
    EXPECT_FALSE(std::filesystem::exists(MobClickCpp::journalPath()));
    int refusals = 0;
    for (const auto& line : foundation::Log::captured()) {
        if (line.find("MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL") != std::string::npos) ++refusals;
    }
    // Each of the seven calls logs one refusal naming the start macro. pay additionally logs its
    // own dropped notice.
    EXPECT_EQ(refusals, 7);
    EXPECT_TRUE(foundation::Log::contains("MobClickCpp: pay dropped"));

    MobClickCpp::startWithAppkey("", "channel");
    EXPECT_FALSE(MobClickCpp::isStarted()) << "an empty key must not start the kit";
}

TEST_F(MobClickTest, AfterStartEveryCallIsRecordedInOrderToJournalAndLog) {
    // The start itself becomes the first recorded entry.
    MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL("55aa80ba31209ed99d137de2", "abc");
    ASSERT_TRUE(MobClickCpp::isStarted());
    callEverything();

    // Only the keys listed here are compared, through description(). The attribute map is written
    // sorted by key, as key,value pairs joined by |.
    const std::vector<Value> expected = {
        Value(foundation::ValueDict{
            {"call", "start"}, {"appKey", "55aa80ba31209ed99d137de2"}, {"channel", "abc"}}),
        Value(foundation::ValueDict{{"call", "setUserLevel"}, {"level", 3}}),
        Value(foundation::ValueDict{{"call", "startLevel"}, {"level", "room-2"}}),
        Value(foundation::ValueDict{
            {"call", "pay"}, {"cash", 6.0}, {"source", 1}, {"coin", 60000.0}}),
        Value(foundation::ValueDict{{"call", "event"}, {"eventId", "buy"}, {"label", "gold"}}),
        Value(foundation::ValueDict{{"call", "eventWithAttributes"},
                                    {"eventId", "buy"},
                                    {"attributes", "quantity,5|type,gold"},
                                    {"counter", 0}}),
    };
    const auto recorded = MobClickCpp::recorded();
    // The two extra entries are background and foreground. They are checked by call name only,
    // since their other fields depend on timing.
    ASSERT_EQ(recorded.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        for (const auto& [key, value] : expected[i].dict()) {
            EXPECT_EQ(recorded[i][key].description(), value.description()) << i << " " << key;
        }
    }
    EXPECT_EQ(recorded[6]["call"].stringValue(), "background");
    EXPECT_EQ(recorded[7]["call"].stringValue(), "foreground");
    // cash is stored as a double although pay received the int 6.
    EXPECT_EQ(recorded[3]["cash"].kind(), Value::Kind::Double);
    EXPECT_EQ(recorded[3]["coin"].doubleValue(), 60000.0);

    // The journal holds the same entries, one JSON object a line.
    const auto lines = journal();
    // Comparing re-serialised text means journal and memory agree on every field and type, not
    // just the listed keys.
    ASSERT_EQ(lines.size(), recorded.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(foundation::Json::write(lines[i]), foundation::Json::write(recorded[i])) << i;
    }
    EXPECT_TRUE(foundation::Log::contains(R"("attributes":"quantity,5|type,gold")"));
}

TEST_F(MobClickTest, AttributesTextIsSortedAndPassedOnUnchanged) {
    struct {
        MobClickCpp::EventAttributes attributes;
        std::string text;
    } cases[] = {
        {{{"type", "gold"}, {"quantity", "5"}}, "quantity,5|type,gold"},
        {{{"type", ""}, {"quantity", "5"}}, "quantity,5|type,"},
        {{{"type", "a,b|c"}, {"quantity", "1|2"}}, "quantity,1|2|type,a,b|c"},
        {{}, ""},
    };
    // Keys are sorted before joining. Commas and bars inside keys or values pass through
    // unescaped, as the third case shows, and an empty map gives empty text.
    for (const auto& c : cases) EXPECT_EQ(MobClickCpp::attributesText(c.attributes), c.text);
}

TEST_F(MobClickTest, PerFrameDelegateRunsOnTheDirectorsSchedulerAndTimesTheSession) {
    MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL("key", "unknowChannel");
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // Four frames of 0.25 s make the first session 1.0 s. The 5 s update in the background adds
    // nothing. The 0.5 s after returning makes the second session 0.5, so the count restarts at
    // foreground.
    for (int i = 0; i < 4; ++i) scheduler->update(0.25f);
    MobClickCpp::applicationDidEnterBackground();
    scheduler->update(5.0f);  // background time does not count
    MobClickCpp::applicationWillEnterForeground();
    scheduler->update(0.5f);
    MobClickCpp::applicationDidEnterBackground();

    std::vector<double> sessions;
    // Collects sessionSeconds from the background entries; two backgrounds give two sessions.
    for (const auto& entry : MobClickCpp::recorded()) {
        if (entry["call"].stringValue() == "background") {
            sessions.push_back(entry["sessionSeconds"].doubleValue());
        }
    }
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_DOUBLE_EQ(sessions[0], 1.0);
    EXPECT_DOUBLE_EQ(sessions[1], 0.5);
}

TEST_F(MobClickTest, UnwritableSandboxKeepsRecordingInMemoryAndSaysSoOnce) {
    // A home below a regular file: no folder can be made there.
    const std::string blocker = home.file("blocker");
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(blocker, "x"));
    foundation::Sandbox::current().setHome(blocker + "/home");
    foundation::Log::clearCapture();
    // A null channel is recorded as an empty string. Both level calls still reach memory, giving
    // three entries with the start.
    MobClickCpp::startWithAppkey("key", nullptr);
    MobClickCpp::setUserLevel(1);
    MobClickCpp::setUserLevel(2);
    EXPECT_EQ(MobClickCpp::recorded().size(), 3u);
    EXPECT_EQ(MobClickCpp::recorded()[0]["channel"].stringValue(), "");
    // The write failure is logged once, although three writes failed.
    int failures = 0;
    for (const auto& line : foundation::Log::captured()) {
        if (line.find("MobClickCpp: cannot write the journal") != std::string::npos) ++failures;
    }
    EXPECT_EQ(failures, 1);
    foundation::Sandbox::current().setHome(home.path());
}

TEST_F(MobClickTest, EmptyEventIdIsRefused) {
    MobClickCpp::startWithAppkey("key", "c");
    MobClickCpp::event("", "label");
    MobClickCpp::event(nullptr);
    MobClickCpp::eventWithAttributesString("", "a,b", 0);
    // An empty id and a null id are both refused without an entry, including in the
    // attributes-string form.
    EXPECT_EQ(MobClickCpp::recorded().size(), 1u);  // the start only
    MobClickCpp::event("open");
    ASSERT_EQ(MobClickCpp::recorded().size(), 2u);
    // An event given only an id records no label key at all, rather than an empty one.
    EXPECT_FALSE(MobClickCpp::recorded()[1].contains("label"));
}

// Each text a call hands the kit is cut so that its journal line fits, on a character boundary,
// and what is kept is a true start of what was sent; escaping cannot push a line past it.
TEST_F(MobClickTest, EachEntryIsCutToFitItsJournalLine) {
    // The per-line budget, newline excluded, as the line.size() - 1 checks below show.
    const size_t budget = MobClickCpp::kJournalEntryBytes;
    const std::string big(10 * budget, 'x');
    std::string wide;  // two-byte characters, so that a cut at any byte could split one
    while (wide.size() < 10 * budget) wide += "\xc3\xa9";
    const std::string quoted(10 * budget, '"');      // each byte costs two when written
    const std::string control(10 * budget, '\x01');  // and these six
    // Each case names the recorded field that must hold a prefix of what was sent. Every long text
    // is ten times the budget, so only the last case may be kept whole.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* field;
        std::string sent;
    } cases[] = {
        {"label", [&] { MobClickCpp::event("ev", big.c_str()); }, "label", big},
        {"event id", [&] { MobClickCpp::event(big.c_str(), "l"); }, "eventId", big},
        {"room", [&] { MobClickCpp::startLevel(wide.c_str()); }, "level", wide},
        {"quoted label", [&] { MobClickCpp::event("ev", quoted.c_str()); }, "label", quoted},
        {"control label", [&] { MobClickCpp::event("ev", control.c_str()); }, "label", control},
        {"attributes text", [&] { MobClickCpp::eventWithAttributesString("ev", big, 0); },
         "attributes", big},
        {"attributes",
         [&] {
             MobClickCpp::event("ev",
                                MobClickCpp::EventAttributes{{"type", big}, {"quantity", "5"}}, 0);
         },
         "attributes", "quantity,5|type," + big},
        {"short label kept whole", [&] { MobClickCpp::event("ev", "gold"); }, "label", "gold"},
    };
    MobClickCpp::startWithAppkey("key", "c");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clearCapture();
        c.call();
        std::string text;
        ASSERT_TRUE(foundation::Sandbox::readFile(MobClickCpp::journalPath(), text));
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');
        // The last line starts after the newline before the final one; searching from size() - 2
        // skips the trailing newline itself.
        const std::string line = text.substr(text.rfind('\n', text.size() - 2) + 1);
        EXPECT_LE(line.size() - 1, budget);
        const auto parsed = foundation::Json::parse(line);
        ASSERT_TRUE(parsed) << line.substr(0, 80);
        const std::string kept = (*parsed.value)[c.field].stringValue();
        // Comparing kept.size() characters of sent against kept shows that kept is a prefix of
        // sent.
        EXPECT_EQ(c.sent.compare(0, kept.size(), kept), 0) << "a true start of the text sent";
        EXPECT_TRUE(foundation::Strings::isValidUtf8(kept));
        // Texts under half the budget must survive whole. Longer ones must keep at least an eighth
        // of it, even when quotes or control bytes grow when escaped.
        const bool whole = c.sent.size() < budget / 2;
        if (whole) {
            EXPECT_EQ(kept, c.sent);
        } else {
            EXPECT_GE(kept.size(), budget / 8) << "the line is filled, not emptied";
        }
        // The cut notice appears exactly when the text was not kept whole.
        EXPECT_EQ(foundation::Log::contains("were cut to fit its entry"), !whole);
        // The in-memory entry serialises to the same line without its newline, so memory holds the
        // cut text too.
        EXPECT_EQ(foundation::Json::write(MobClickCpp::recorded().back()),
                  line.substr(0, line.size() - 1))
            << "kept in memory as written";
    }

    // At the edge: a line of exactly the budget is kept whole, one byte more is cut.
    const auto lastLine = [] {
        std::string text;
        foundation::Sandbox::readFile(MobClickCpp::journalPath(), text);
        return text.substr(text.rfind('\n', text.size() - 2) + 1);
    };
    MobClickCpp::event("ev", "");
    // An empty label measures the fixed cost of an event line. A label of budget - frame bytes
    // then fills the line exactly: with a frame of 40 and a budget of 256, 216 bytes fit and 217
    // are cut.
    const size_t frame = lastLine().size() - 1;
    for (size_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        foundation::Log::clearCapture();
        const std::string label(budget - frame + extra, 'y');
        MobClickCpp::event("ev", label.c_str());
        const std::string line = lastLine();
        EXPECT_LE(line.size() - 1, budget);
        if (extra == 0) {
            EXPECT_EQ(line.size() - 1, budget);
        }
        const auto parsed = foundation::Json::parse(line);
        ASSERT_TRUE(parsed);
        const std::string kept = (*parsed.value)["label"].stringValue();
        // Only the exact fit survives unchanged. One byte over both cuts the label and logs the
        // notice.
        EXPECT_EQ(kept == label, extra == 0);
        EXPECT_EQ(foundation::Log::contains("were cut to fit its entry"), extra != 0);
    }
}

// Ten times the journal's budget, sent through the kit: the journal and its older part stay
// within the budget on disk, the newest entries are kept and the oldest went first.
TEST_F(MobClickTest, TheJournalStaysWithinItsBudgetOnDiskDroppingTheOldest) {
    MobClickCpp::startWithAppkey("key", "c");
    const std::string label(MobClickCpp::kJournalEntryBytes / 2, 'a');
    // Each label is half an entry, so the labels alone total ten journal budgets. The ids count
    // up, so their order can be checked after rotation.
    const size_t calls = 10 * MobClickCpp::kJournalBytes / label.size();
    for (size_t i = 0; i < calls; ++i) MobClickCpp::event(std::to_string(i).c_str(), label.c_str());

    const std::string path = MobClickCpp::journalPath();
    std::string older, newer;
    // This much writing must leave an older part at path + ".1" beside the current journal.
    ASSERT_TRUE(foundation::Sandbox::readFile(path + ".1", older));
    ASSERT_TRUE(foundation::Sandbox::readFile(path, newer));
    EXPECT_LE(older.size() + newer.size(), MobClickCpp::kJournalBytes);
    // Together the two parts stay within kJournalBytes but hold at least half of it.
    EXPECT_GE(older.size() + newer.size(), MobClickCpp::kJournalBytes / 2) << "not emptied";
    // One run of consecutive events, ending with the last one sent.
    std::istringstream in(older + newer);
    std::vector<long> ids;
    for (std::string line; std::getline(in, line);) {
        auto parsed = foundation::Json::parse(line);
        ASSERT_TRUE(parsed) << line.substr(0, 80);
        ids.push_back(std::stol((*parsed.value)["eventId"].stringValue()));
    }
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), static_cast<long>(calls - 1));
    // Older then newer must give consecutive ids ending at the last call. None are lost in between
    // and the newest are kept, so only the oldest went.
    for (size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(ids[i], ids[i - 1] + 1) << i;
}

// What an earlier run left in the journal: a line torn by a full disk is ended before the next
// entry, and a journal over the budget (from before it had one) keeps only its newest lines.
TEST_F(MobClickTest, TheJournalLeftByEarlierRunsIsAppendedToSoundly) {
    const std::string path = MobClickCpp::journalPath();
    std::string longJournal;
    // Ten budgets of short numbered event lines, so the last old line is known.
    for (size_t i = 0; longJournal.size() < 10 * MobClickCpp::kJournalBytes; ++i)
        longJournal += R"({"call":"event","eventId":")" + std::to_string(i) + "\"}\n";
    // The final old line with its newline; after trimming, the older part must end with it.
    const std::string lastOld =
        longJournal.substr(longJournal.rfind('\n', longJournal.size() - 2) + 1);
    // Each expectedStart ends with the two opening bytes of the new start entry, which the parse
    // below begins from. olderMax of 0 means no ".1" file may exist.
    const struct {
        const char* what;
        std::string before;
        std::string expectedStart;  // of the journal afterwards
        size_t olderMax;            // bytes of the older part afterwards (0: none)
        std::string olderEnd;
    } cases[] = {
        {"torn line", R"({"appK)", "{\"appK\n{\"", 0, ""},
        {"whole line", "{\"call\":\"start\"}\n", "{\"call\":\"start\"}\n{\"", 0, ""},
        {"nothing", "", "{\"", 0, ""},
        {"over the budget", longJournal, "{\"", MobClickCpp::kJournalBytes / 2, lastOld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset kit with no older part and a journal holding exactly the
        // case's bytes.
        MobClickCpp::reset();
        std::filesystem::remove(path + ".1");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(path, c.before));
        MobClickCpp::startWithAppkey("key", "c");
        std::string text;
        ASSERT_TRUE(foundation::Sandbox::readFile(path, text));
        EXPECT_EQ(text.substr(0, c.expectedStart.size()), c.expectedStart);
        // Begins two bytes before the end of expectedStart, at the new entry's opening brace. It
        // must parse as the start entry, so a torn old line was ended before it.
        const std::string last = text.substr(c.expectedStart.size() - 2);
        auto parsed = foundation::Json::parse(last);
        ASSERT_TRUE(parsed) << last;
        EXPECT_EQ((*parsed.value)["call"].stringValue(), "start");
        std::string older;
        // The ".1" file exists only in the over-budget case. There the old journal is trimmed to
        // between a quarter and half of kJournalBytes, ends with the last old line and begins at a
        // whole line.
        EXPECT_EQ(foundation::Sandbox::readFile(path + ".1", older), c.olderMax > 0);
        EXPECT_LE(older.size(), c.olderMax);
        if (c.olderMax > 0) {
            EXPECT_GE(older.size(), c.olderMax / 2);
            EXPECT_EQ(older.substr(older.size() - c.olderEnd.size()), c.olderEnd);
            EXPECT_EQ(older.substr(0, older.find(':')), "{\"call\"") << "whole lines only";
        }
    }
}
