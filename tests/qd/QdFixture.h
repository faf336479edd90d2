#pragma once
// The script core started with the qd binding on a manual-clock loop, a started analytics kit
// recording into a sandbox of the test's own, a fresh share adapter and the settings the
// shares read (the messenger secret made here, at run time).

#include <random>
#include <string>
#include <vector>

#include "engine/scripting/EngineBindings.h"
#include "frameworks/runtime-src/Classes/jsb_qd_auto.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Value.h"
#include "sdk/share/ShareAdapter.h"
#include "sdk/umeng/MobClickCpp.h"
#include "tests/engine/EngineTestFixture.h"
#include "tests/support/TempDir.h"

class QdFixture : public EngineTestFixture {
protected:
    void SetUp() override {
        EngineTestFixture::SetUp();
        foundation::Sandbox::current().setHome(home.path());
        umeng::MobClickCpp::reset();
        umeng::MobClickCpp::startWithAppkey("analytics-test-key", "test-channel");
        adapter()->reset();
        auto& settings = foundation::Settings::instance();
        settings.set("analyticsAppKey", foundation::Value("0123456789abcdef01234567"));
        settings.set("messengerAppId", foundation::Value("wx-test-app"));
        settings.set("qqAppId", foundation::Value("100200300"));
        settings.set("qqAppKey", foundation::Value("TestQqKey1234567"));
        settings.setSecret("messengerAppSecret", messengerSecret);
        foundation::Log::clearCapture();
    }

    void TearDown() override {
        adapter()->reset();
        umeng::MobClickCpp::reset();
        EngineTestFixture::TearDown();
    }

    JSContext* startWithQd() { return startScripts({registerQdBindings}); }

    // The process-wide adapter, without setting its key again.
    static share::ShareAdapter* adapter() {
        share::ShareAdapter* made = share::ShareAdapter::existing();
        return made ? made : share::ShareAdapter::getInstance("");
    }

    // Runs statements in the script and answers "ok", or "threw: " and the error's message.
    std::string attempt(const std::string& statements) {
        return eval("(function () { try { " + statements +
                    "; return 'ok'; } catch (e) { return 'threw: ' + e.message; } })()");
    }

    // What the analytics kit recorded after its start.
    static std::vector<foundation::Value> analytics() {
        std::vector<foundation::Value> calls = umeng::MobClickCpp::recorded();
        if (!calls.empty() && calls.front()["call"].stringValue() == "start")
            calls.erase(calls.begin());
        return calls;
    }

    static bool loggedErrorForm() { return foundation::Log::contains("jsb: ERROR: File "); }

    const std::string messengerSecret = "secret-" + std::to_string(std::random_device{}());
    testsupport::TempDir home;
};
