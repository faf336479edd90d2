/*
 * Exercises the crash reporter's process-wide state and the JSON file it keeps in the sandbox.
 * Starting needs a non-empty app id, crashes count only once started, and breadcrumbs are capped.
 * The delegate is held weakly and may call back into the reporter, and write failures keep the
 * in-memory state. Batch scopes delay writing. Every test points the sandbox home at its own
 * temporary folder and resets the reporter before and after, so no state carries between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "sdk/crashreport/CrashReporter.h"
#include "tests/support/TempDir.h"

using crashreport::CrashReporter;
using crashreport::CrashReporterConfig;

namespace {

// Calls leaveBreadcrumb from inside the notification. The first test checks that this re-entry
// works by finding "from delegate" as the last crumb.
struct RecordingDelegate : crashreport::CrashReporterDelegate {
    std::vector<std::string> reasons;
    void crashReporterDidCatchCrash(const std::string& reason) override {
        reasons.push_back(reason);
        // Calling back into the client from the notification must not dead-lock.
        CrashReporter::leaveBreadcrumb("from delegate");
    }
};

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Log::setEcho(false);
        foundation::Log::clearCapture();
        // The home is set before reset, so any file the reporter writes lands in this test's
        // folder.
        foundation::Sandbox::current().setHome(home.path());
        CrashReporter::reset();
    }
    void TearDown() override { CrashReporter::reset(); }

    // On a read or parse failure this records a test failure and returns an empty Value, so later
    // field checks fail instead of crashing.
    static foundation::Value stored() {
        std::string text;
        EXPECT_TRUE(foundation::Sandbox::readFile(CrashReporter::statePath(), text));
        auto parsed = foundation::Json::parse(text);
        EXPECT_TRUE(parsed) << text;
        return parsed ? *parsed.value : foundation::Value();
    }

    testsupport::TempDir home;
};

}  // namespace

TEST_F(CrashReportTest, KeepsWhatItWasGivenInTheSandbox) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto config = CrashReporterConfig::defaultConfig();
    config->setDelegate(delegate);
    CrashReporter::startWithAppId("7b5e4cd1138204026f240041e301f220", "razaz_ediz", config);
    CrashReporter::leaveBreadcrumb("this is crumb log");
    CrashReporter::setUserIdentifier("user 42 / 中文");

    // The file holds the breadcrumb and the non-ASCII identifier straight after the calls, with no
    // explicit flush.
    foundation::Value state = stored();
    EXPECT_TRUE(state["started"].boolValue());
    EXPECT_EQ(state["appKey"].stringValue(), "7b5e4cd1138204026f240041e301f220");
    EXPECT_EQ(state["channel"].stringValue(), "razaz_ediz");
    EXPECT_EQ(state["userIdentifier"].stringValue(), "user 42 / 中文");
    ASSERT_EQ(state["breadcrumbs"].list().size(), 1u);
    EXPECT_EQ(state["breadcrumbs"].list()[0].stringValue(), "this is crumb log");

    // A started reporter accepts the crash, notifies the delegate with the reason and appends the
    // reason to the stored crashes.
    EXPECT_TRUE(CrashReporter::reportCrash("SIGSEGV"));
    EXPECT_EQ(delegate->reasons, std::vector<std::string>{"SIGSEGV"});
    state = stored();
    ASSERT_EQ(state["crashes"].list().size(), 1u);
    EXPECT_EQ(state["crashes"].list()[0].stringValue(), "SIGSEGV");
    EXPECT_EQ(CrashReporter::breadcrumbs().back(), "from delegate");
}

TEST_F(CrashReportTest, NothingIsReportedBeforeStartOrWithoutAKey) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto config = CrashReporterConfig::defaultConfig();
    config->setDelegate(delegate);
    // The identifier set before start is kept and is still there after the later start.
    CrashReporter::setUserIdentifier("early");  // user information may come first
    EXPECT_FALSE(CrashReporter::reportCrash("too early"));
    // An empty app id leaves the reporter unstarted, so the next crash is refused like the one
    // before any start.
    CrashReporter::startWithAppId("", "channel", config);
    EXPECT_FALSE(CrashReporter::isStarted());
    EXPECT_FALSE(CrashReporter::reportCrash("no key"));
    EXPECT_TRUE(delegate->reasons.empty());
    EXPECT_TRUE(CrashReporter::crashes().empty());
    EXPECT_TRUE(foundation::Log::contains("CrashReporter: not started"));

    CrashReporter::startWithAppId("key", "c", config);
    EXPECT_EQ(CrashReporter::userIdentifier(), "early");
    EXPECT_TRUE(CrashReporter::reportCrash("now"));
    EXPECT_EQ(delegate->reasons, std::vector<std::string>{"now"});
}

TEST_F(CrashReportTest, DelegateIsNotRetained) {
    auto config = CrashReporterConfig::defaultConfig();
    {
        auto delegate = std::make_shared<RecordingDelegate>();
        config->setDelegate(delegate);
    }
    // The config holds the delegate weakly. Once the only shared_ptr is gone, delegate() is null,
    // and a crash is still recorded with no one to notify.
    EXPECT_EQ(config->delegate(), nullptr);
    CrashReporter::startWithAppId("key", "c", config);
    EXPECT_TRUE(CrashReporter::reportCrash("after the delegate went"));
    EXPECT_EQ(CrashReporter::crashes().size(), 1u);
}

TEST_F(CrashReportTest, KeepsOnlyTheMostRecentBreadcrumbs) {
    CrashReporter::startWithAppId("key", "c", nullptr);
    // Five more than the limit: the oldest five are dropped, so the kept crumbs run from "crumb 5"
    // to "crumb total-1".
    const size_t total = CrashReporter::kBreadcrumbLimit + 5;
    for (size_t i = 0; i < total; ++i) CrashReporter::leaveBreadcrumb("crumb " + std::to_string(i));
    auto crumbs = CrashReporter::breadcrumbs();
    ASSERT_EQ(crumbs.size(), CrashReporter::kBreadcrumbLimit);
    EXPECT_EQ(crumbs.front(), "crumb 5");
    EXPECT_EQ(crumbs.back(), "crumb " + std::to_string(total - 1));
    EXPECT_EQ(stored()["breadcrumbs"].list().size(), CrashReporter::kBreadcrumbLimit);
}

TEST_F(CrashReportTest, UnwritableSandboxIsLoggedAndStateKept) {
    const std::string blocker = home.file("blocker");
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(blocker, "x"));
    // No folder can be made under a regular file, so every write fails. start and
    // setUserIdentifier still take effect in memory, and the failure is logged.
    foundation::Sandbox::current().setHome(blocker + "/home");
    foundation::Log::clearCapture();
    CrashReporter::startWithAppId("key", "c", nullptr);
    CrashReporter::setUserIdentifier("u");
    EXPECT_TRUE(CrashReporter::isStarted());
    EXPECT_EQ(CrashReporter::userIdentifier(), "u");
    EXPECT_TRUE(foundation::Log::contains("CrashReporter: cannot create the folder of"));
    foundation::Sandbox::current().setHome(home.path());
}

TEST_F(CrashReportTest, ABatchWritesOnceWhenItClosesAndACrashInsideItWritesAtOnce) {
    {
        // The outer Batch opens before start, so even the start is only gathered. Closing the
        // inner Batch writes nothing; only the outer one's close does.
        CrashReporter::Batch outer;
        CrashReporter::startWithAppId("key", "c", nullptr);
        {
            CrashReporter::Batch inner;
            CrashReporter::leaveBreadcrumb("first");
        }
        EXPECT_FALSE(std::filesystem::exists(CrashReporter::statePath()))
            << "an inner batch does not write";

        // A crash early in the launch finds everything gathered so far.
        EXPECT_TRUE(CrashReporter::reportCrash("early"));
        // A crash inside a batch is written at once, and that write carries everything gathered so
        // far: key, crumb and crash.
        foundation::Value state = stored();
        EXPECT_EQ(state["appKey"].stringValue(), "key");
        ASSERT_EQ(state["breadcrumbs"].list().size(), 1u);
        EXPECT_EQ(state["breadcrumbs"].list()[0].stringValue(), "first");
        ASSERT_EQ(state["crashes"].list().size(), 1u);

        CrashReporter::setUserIdentifier("u");
        // After the crash write, gathering resumes, so the identifier stays off disk until the
        // outer batch closes.
        EXPECT_EQ(stored()["userIdentifier"].stringValue(), "") << "gathered until the batch ends";
    }
    // Closing the outer batch adds the identifier and keeps the single crash already stored.
    foundation::Value state = stored();
    EXPECT_EQ(state["userIdentifier"].stringValue(), "u");
    EXPECT_EQ(state["crashes"].list().size(), 1u);

    // Outside a batch every change is written at once again.
    CrashReporter::leaveBreadcrumb("second");
    EXPECT_EQ(stored()["breadcrumbs"].list().size(), 2u);
}
