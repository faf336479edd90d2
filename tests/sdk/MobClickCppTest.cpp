#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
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
        cocos2d::Director::destroyInstance();
    }
    void TearDown() override {
        MobClickCpp::reset();
        cocos2d::Director::destroyInstance();
    }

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
    EXPECT_EQ(refusals, 7);
    EXPECT_TRUE(foundation::Log::contains("MobClickCpp: pay dropped"));

    MobClickCpp::startWithAppkey("", "channel");
    EXPECT_FALSE(MobClickCpp::isStarted()) << "an empty key must not start the kit";
}

TEST_F(MobClickTest, AfterStartEveryCallIsRecordedInOrderToJournalAndLog) {
    MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL("5521f3c9fd98c5a1e7000317", "abc");
    ASSERT_TRUE(MobClickCpp::isStarted());
    callEverything();

    const std::vector<Value> expected = {
        Value(foundation::ValueDict{
            {"call", "start"}, {"appKey", "5521f3c9fd98c5a1e7000317"}, {"channel", "abc"}}),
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
    ASSERT_EQ(recorded.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i) {
        for (const auto& [key, value] : expected[i].dict()) {
            EXPECT_EQ(recorded[i][key].description(), value.description()) << i << " " << key;
        }
    }
    EXPECT_EQ(recorded[6]["call"].stringValue(), "background");
    EXPECT_EQ(recorded[7]["call"].stringValue(), "foreground");
    EXPECT_EQ(recorded[3]["cash"].kind(), Value::Kind::Double);
    EXPECT_EQ(recorded[3]["coin"].doubleValue(), 60000.0);

    // The journal holds the same entries, one JSON object a line.
    const auto lines = journal();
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
    for (const auto& c : cases) EXPECT_EQ(MobClickCpp::attributesText(c.attributes), c.text);
}

TEST_F(MobClickTest, PerFrameDelegateRunsOnTheDirectorsSchedulerAndTimesTheSession) {
    MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL("key", "unknowChannel");
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    for (int i = 0; i < 4; ++i) scheduler->update(0.25f);
    MobClickCpp::applicationDidEnterBackground();
    scheduler->update(5.0f);  // background time does not count
    MobClickCpp::applicationWillEnterForeground();
    scheduler->update(0.5f);
    MobClickCpp::applicationDidEnterBackground();

    std::vector<double> sessions;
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
    MobClickCpp::startWithAppkey("key", nullptr);
    MobClickCpp::setUserLevel(1);
    MobClickCpp::setUserLevel(2);
    EXPECT_EQ(MobClickCpp::recorded().size(), 3u);
    EXPECT_EQ(MobClickCpp::recorded()[0]["channel"].stringValue(), "");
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
    EXPECT_EQ(MobClickCpp::recorded().size(), 1u);  // the start only
    MobClickCpp::event("open");
    ASSERT_EQ(MobClickCpp::recorded().size(), 2u);
    EXPECT_FALSE(MobClickCpp::recorded()[1].contains("label"));
}
