#include <gtest/gtest.h>
#include <js/String.h>

#include <string>

#include "engine/scripting/ScriptingCore.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Pasteboard.h"
#include "tests/app/AppShellFixture.h"
#include "tests/foundation/AllocationMeter.h"

namespace {

using foundation::budget::kLogLineBytes;
using foundation::budget::kScriptTextChars;

// A script string ten times the budget of script text, made as scripts make one for almost
// nothing: a rope, which only reading it whole would flatten into 10 MiB.
class ScriptTextBudget : public apptest::AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        launch();
        ASSERT_EQ(
            eval("var big = 'T'.repeat(" + std::to_string(10 * kScriptTextChars) + "); big.length"),
            std::to_string(10 * kScriptTextChars));
        ui::Pasteboard::general().setString("before");
    }

    // Whether the string is still the rope the script made: nothing read it whole.
    static bool bigIsStillARope() {
        auto* core = cocos2d::ScriptingCore::getInstance();
        JSContext* cx = core->getGlobalContext();
        JS::RootedObject global(cx, core->getGlobalObject());
        JS::RootedValue big(cx);
        if (!JS_GetProperty(cx, global, "big", &big) || !big.isString()) return false;
        return !JS_StringIsLinear(big.toString());
    }
};

TEST_F(ScriptTextBudget, EveryRoadRefusesOrCutsATextOverItsBudgetBeforeReadingItWhole) {
    const std::string overBudget = "a text of " + std::to_string(10 * kScriptTextChars) +
                                   " characters is over the budget of " +
                                   std::to_string(kScriptTextChars) + " characters";
    struct Row {
        const char* name;
        std::string script;
        std::string logged;  // a fragment of the line that says what happened
    };
    const Row rows[] = {
        // Refused: the native entry would take the text whole.
        {"clipboard", "jsb.reflection.callStaticMethod('shangCheng', 'iosFuZhiJianTieBan:', big)",
         "js_reflection_callStaticMethod : " + overBudget},
        {"bridge class name", "jsb.reflection.callStaticMethod(big, 'copy:', 'x')",
         "js_reflection_callStaticMethod : " + overBudget},
        {"bridge method name", "jsb.reflection.callStaticMethod('shangCheng', big, 'x')",
         "js_reflection_callStaticMethod : " + overBudget},
        {"binding text", "qd.AnimationSurb.create().weiXinShare(big, 'text', 'image')",
         "jsval_to_std_string : " + overBudget},
        {"binding whole number", "qd.AnimationSurb.create().countPay(big, 1, 2)",
         "jsval_to_long_long : " + overBudget},
        {"event name", "cc.eventManager.dispatchCustomEvent(big)",
         "jsval_to_std_string : " + overBudget},
        {"file path", "cc.fileUtils.isFileExist(big)", "jsval_to_std_string : " + overBudget},
        // Cut: only shown, so its start is read into the log line.
        {"log arguments", "cc.log('many', big, big, big, big, big, big, big, big, big, big)",
         "many TTTTTTTT"},
        // A NUL ends its own argument only.
        {"log arguments after a NUL", "cc.log('a\\0b', 'c', big)", "a c TTTTTTTT"},
        {"thrown string", "throw big", "JS: (budget):1:TTTTTTTT"},
        {"thrown error", "throw new Error(big)", "JS: (budget):1:Error: TTTTTTTT"},
        {"thrown error with a huge name", "var e = new Error('m'); e.name = big; throw e",
         "JS: (budget):1:TTTTTTTT"},
        {"thrown object", "throw { toString: function () { return big; } }",
         "JS: (budget):1:TTTTTTTT"},
    };
    auto* core = cocos2d::ScriptingCore::getInstance();
    JSContext* cx = core->getGlobalContext();
    for (const Row& row : rows) {
        foundation::Log::clearCapture();
        size_t built = 0;
        {
            testsupport::AllocationMeter meter;
            JS::RootedValue ignored(cx);
            core->evalString(row.script, &ignored, "(budget)");
            built = meter.bytes();
        }
        // Whole, the text would cost 10 MiB at least; a few log lines are all it may.
        EXPECT_LT(built, 16 * kLogLineBytes) << row.name;
        EXPECT_TRUE(bigIsStillARope()) << row.name;
        EXPECT_TRUE(foundation::Log::contains(row.logged)) << row.name;
        for (const std::string& line : foundation::Log::captured())
            EXPECT_LE(line.size(), kLogLineBytes) << row.name;
    }
    EXPECT_EQ(ui::Pasteboard::general().string(), "before");
    // A cut line says what it left out.
    foundation::Log::clearCapture();
    eval("cc.log(big)");
    const std::vector<std::string> lines = foundation::Log::captured();
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
    const size_t shown = line.find_first_not_of('T');
    ASSERT_NE(shown, std::string::npos);
    EXPECT_EQ(line.substr(shown), "... (" + std::to_string(10 * kScriptTextChars - shown) +
                                      " more characters not logged)");
}

TEST_F(ScriptTextBudget, TextsWithinTheBudgetArriveWhole) {
    const std::string atBudget = std::to_string(kScriptTextChars);
    EXPECT_EQ(eval("jsb.reflection.callStaticMethod('shangCheng', 'iosFuZhiJianTieBan:', "
                   "'\\u00e9'.repeat(" +
                   atBudget + "))"),
              "true");
    // Two bytes of UTF-8 each.
    ASSERT_TRUE(ui::Pasteboard::general().string());
    EXPECT_EQ(ui::Pasteboard::general().string()->size(), 2 * kScriptTextChars);
    EXPECT_EQ(eval("jsb.reflection.callStaticMethod('shangCheng', 'iosFuZhiJianTieBan:', "
                   "'x'.repeat(" +
                   atBudget + " + 1))"),
              "<error>");
    EXPECT_EQ(ui::Pasteboard::general().string()->size(), 2 * kScriptTextChars);
}

}  // namespace
