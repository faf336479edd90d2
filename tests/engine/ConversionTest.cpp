#include <js/Conversions.h>

#include "engine/scripting/JsArgs.h"
#include "engine/scripting/JsBindings.h"
#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;

namespace {

// Each probe answers the converted value, or the string "<fail>" when the conversion failed
// (the pending error, if any, is cleared).
template <class Convert>
bool probe(JSContext* cx, unsigned argc, JS::Value* vp, Convert convert) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    if (!convert(cx, args.get(0), args.rval())) {
        JS_ClearPendingException(cx);
        args.rval().set(std_string_to_jsval(cx, "<fail>"));
    }
    return true;
}

bool t_text(JSContext* cx, unsigned argc, JS::Value* vp) {
    return probe(cx, argc, vp, [](JSContext* cx, JS::HandleValue v, JS::MutableHandleValue out) {
        std::string s;
        if (!jsval_to_std_string(cx, v, &s)) return false;
        out.set(std_string_to_jsval(cx, "[" + s + "]"));
        return true;
    });
}

bool t_int32(JSContext* cx, unsigned argc, JS::Value* vp) {
    return probe(cx, argc, vp, [](JSContext* cx, JS::HandleValue v, JS::MutableHandleValue out) {
        int32_t n = 0;
        if (!jsval_to_int32(cx, v, &n)) return false;
        out.setInt32(n);
        return true;
    });
}

bool t_whole(JSContext* cx, unsigned argc, JS::Value* vp) {
    return probe(cx, argc, vp, [](JSContext* cx, JS::HandleValue v, JS::MutableHandleValue out) {
        double d = 0;
        if (!jsval_to_whole_number(cx, v, &d)) return false;
        out.setDouble(d);
        return true;
    });
}

// A native in the bindings' style: (text name, 32-bit level, whole amount).
std::string g_lastCall;
bool js_test_native_record(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_test_native_record");
    std::string name;
    int32_t level = 0;
    double amount = 0;
    if (!a.requireCount(3) || !a.text(0, name, "Error name") || !a.int32(1, level, "Error level") ||
        !a.wholeNumber(2, amount, "Error amount"))
        return false;
    g_lastCall = name + "/" + std::to_string(level) + "/" + std::to_string(amount);
    args.rval().setUndefined();
    return true;
}

void registerProbes(JSContext* cx, JS::HandleObject global) {
    JS_DefineFunction(cx, global, "t_text", t_text, 1, 0);
    JS_DefineFunction(cx, global, "t_int32", t_int32, 1, 0);
    JS_DefineFunction(cx, global, "t_whole", t_whole, 1, 0);
    JS_DefineFunction(cx, global, "record", js_test_native_record, 3, 0);
}

struct Case {
    const char* probe;
    const char* input;     // script expression
    const char* expected;  // String() of the answer
};

class ConversionTest : public EngineTestFixture {};

TEST_F(ConversionTest, RulesDrivenFromScript) {
    startScripts({registerProbes});
    const Case cases[] = {
        // text: strings unchanged, numbers in their script text form, everything else fails
        {"t_text", "'abc'", "[abc]"},
        {"t_text", "''", "[]"},
        {"t_text", "12", "[12]"},
        {"t_text", "1.5", "[1.5]"},
        {"t_text", "-0.25", "[-0.25]"},
        {"t_text", "'\\u00e9\\u4e2d'", "[\u00e9\u4e2d]"},
        {"t_text", "undefined", "<fail>"},
        {"t_text", "null", "<fail>"},
        {"t_text", "true", "<fail>"},
        {"t_text", "({})", "<fail>"},
        {"t_text", "[1]", "<fail>"},
        // 32-bit integer: number form, NaN fails, truncation toward zero
        {"t_int32", "'7'", "7"},
        {"t_int32", "3.9", "3"},
        {"t_int32", "-3.9", "-3"},
        {"t_int32", "true", "1"},
        {"t_int32", "null", "0"},
        {"t_int32", "' 12 '", "12"},
        {"t_int32", "[5]", "5"},
        {"t_int32", "undefined", "<fail>"},
        {"t_int32", "'abc'", "<fail>"},
        {"t_int32", "({})", "<fail>"},
        {"t_int32", "NaN", "<fail>"},
        {"t_int32", "4294967297", "1"},  // outside 32 bits: wraps like ToInt32
        // whole number: text form read as base-10 integer, stop at the first other character
        {"t_whole", "6.5", "6"},
        {"t_whole", "'12abc'", "12"},
        {"t_whole", "'abc'", "0"},
        {"t_whole", "undefined", "0"},
        {"t_whole", "null", "0"},
        {"t_whole", "true", "0"},
        {"t_whole", "1e21", "1"},
        {"t_whole", "'  -42x'", "-42"},
        {"t_whole", "'+8'", "8"},
        {"t_whole", "-7.9", "-7"},
        {"t_whole", "'100'", "100"},
        {"t_whole", "'010'", "10"},  // base 10: a leading zero is not octal
        {"t_whole", "'0x10'", "0"},  // nor is 0x hex: reading stops at the x
        {"t_whole", "({})", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(std::string(c.probe) + "(" + c.input + ")"), c.expected) << c.probe << "(" << c.input << ")";
    }
}

TEST_F(ConversionTest, WholeNumberOfValueWithoutTextLogsAndFails) {
    startScripts({registerProbes});
    foundation::Log::clearCapture();
    EXPECT_EQ(eval("t_whole(Symbol('s'))"), "<fail>");
    EXPECT_TRUE(logged("jsb: ERROR: File "));
    EXPECT_TRUE(logged("Function: jsval_to_long_long"));
}

TEST_F(ConversionTest, ArgumentHelperReportsInTheBindingErrorForm) {
    startScripts({registerProbes});

    g_lastCall.clear();
    EXPECT_EQ(eval("record(' 6.5', '9', '100coins')"), "undefined");
    EXPECT_EQ(g_lastCall, " 6.5/9/100.000000");

    // Wrong count: raised only, nothing logged, nothing called.
    g_lastCall.clear();
    foundation::Log::clearCapture();
    EXPECT_EQ(eval("(function(){ try { record('a'); } catch (e) { return e.message; } })()"),
              "js_test_native_record : wrong number of arguments: 1, was expecting 3");
    EXPECT_TRUE(foundation::Log::captured().empty());
    EXPECT_TRUE(g_lastCall.empty());

    // Failed conversion: two log lines (file, line, function; then the text) and the raise.
    foundation::Log::clearCapture();
    EXPECT_EQ(eval("(function(){ try { record('a', 'x', 1); } catch (e) { return e.message; } })()"),
              "js_test_native_record : Error level");
    auto lines = foundation::Log::captured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("jsb: ERROR: File ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("ConversionTest.cpp: Line: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(", Function: js_test_native_record"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "js_test_native_record : Error level");
    EXPECT_TRUE(g_lastCall.empty());

    // The first failing argument stops the call.
    EXPECT_EQ(eval("(function(){ try { record(null, 'x', 1); } catch (e) { return e.message; } })()"),
              "js_test_native_record : Error name");
}

TEST_F(ConversionTest, ErrorIsNotRaisedOverAPendingException) {
    JSContext* cx = startScripts();
    JS_ReportErrorUTF8(cx, "first");
    jsb_report_error(cx, "f.cpp", 7, "fn", "fn : second");
    EXPECT_TRUE(logged("jsb: ERROR: File f.cpp: Line: 7, Function: fn"));
    JS::RootedValue exc(cx);
    ASSERT_TRUE(JS_GetPendingException(cx, &exc));
    JS_ClearPendingException(cx);
    JS::RootedObject obj(cx, &exc.toObject());
    JS::RootedValue msg(cx);
    ASSERT_TRUE(JS_GetProperty(cx, obj, "message", &msg));
    EXPECT_EQ(jsb_value_description(cx, msg), "first");
}

}  // namespace
