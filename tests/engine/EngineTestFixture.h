#pragma once
// A fresh engine per test: a manual-clock main loop, a silent captured log, and every engine
// singleton dropped afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SimpleAudioEngine.h"
#include "engine/scripting/ScriptEngineManager.h"
#include "engine/scripting/ScriptingCore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/ManualLoopTest.h"
#include "tests/support/TempDir.h"

class EngineTestFixture : public testsupport::ManualLoopTest {
protected:
    void TearDown() override {
        cocos2d::ScriptEngineManager::destroyInstance();
        cocos2d::ScriptingCore::destroyInstance();
        cocos2d::Director::destroyInstance();
        cocos2d::FileUtils::destroyInstance();
        CocosDenshion::SimpleAudioEngine::end();
        foundation::RunLoop::setMain(nullptr);
    }

    // Starts the script core with the given callbacks (none: a bare global).
    JSContext* startScripts(std::initializer_list<cocos2d::sc_register_sth> callbacks = {}) {
        auto* core = cocos2d::ScriptingCore::getInstance();
        for (auto cb : callbacks) core->addRegisterCallback(cb);
        EXPECT_TRUE(core->start());
        return core->getGlobalContext();
    }

    // Evaluates an expression and answers String() of its value ("<error>" when it threw).
    std::string eval(const std::string& source) {
        auto* core = cocos2d::ScriptingCore::getInstance();
        JSContext* cx = core->getGlobalContext();
        JS::RootedValue v(cx);
        if (!core->evalString("String(" + source + ")", &v)) return "<error>";
        JS::UniqueChars s = JS_EncodeStringToUTF8(cx, JS::RootedString(cx, v.toString()));
        return s.get();
    }

    static bool logged(const std::string& fragment) { return foundation::Log::contains(fragment); }

    static std::string fixture(const std::string& name) {
        return std::string(VELLIMOR_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
    }
};
