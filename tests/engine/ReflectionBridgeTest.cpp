/*
 * Tests the bridge that lets scripts call registered native class methods through
 * jsb.reflection.callStaticMethod. BridgeTest starts scripts with the bridge registered and
 * installs a "probe" method that records its arguments and how often it ran. Tests call from
 * script through call() or eval(), then check what the native side received or what the script got
 * back. Methods are registered on the ReflectionBridge singleton by class and selector, and
 * TearDown removes every class the tests use. Later tests target the lookup the bridge remembers
 * between calls, which must follow re-registration, removal, other threads and reused string
 * addresses.
 */
#include <js/GCAPI.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/ReflectionBridge.h"
#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;
using foundation::Value;
using Result = ReflectionBridge::Result;

namespace {

class NamedThing : public foundation::Object {
public:
    // When a result holds an object like this, this text is what the script receives.
    std::string description() const override { return "<NamedThing 7>"; }
};

class BridgeTest : public EngineTestFixture {
protected:
    void SetUp() override {
        // The base setup runs first. Scripts then start with only the bridge's registration
        // callback.
        EngineTestFixture::SetUp();
        startScripts({registerReflectionBridge});
        // The selector has three colons, so the probe's argument list is padded or cut to three
        // entries.
        ReflectionBridge::instance().registerClassMethod(
            "probe", "take:and:and:", [this](const std::vector<Value>& args) {
                // Each call overwrites the arguments, so tests clear them or read them right after
                // calling.
                received = args;
                ++calls;
                return Result::nothing();
            });
    }
    void TearDown() override {
        ReflectionBridge::instance().unregisterClass("probe");
        // These include the non-ASCII class names registered by later tests, so no registration
        // carries into the next test.
        for (const char* cls :
             {"answers", "others", "gone", "caf\xc3\xa9", "商店", "x\xc2\x80\xc3\xbf"})
            ReflectionBridge::instance().unregisterClass(cls);
        EngineTestFixture::TearDown();
    }
    std::string call(const std::string& argsText) {
        // The try turns a thrown script error into "error: " plus its message. Without it, eval
        // would answer only "<error>".
        return eval("(function(){ try { return jsb.reflection.callStaticMethod(" + argsText +
                    "); } catch (e) { return 'error: ' + e.message; } })()");
    }

    std::vector<Value> received;
    int calls = 0;
};

TEST_F(BridgeTest, ArgumentsArriveNumberedWithNullsLeavingNoEntry) {
    struct Row {
        const char* args;
        std::vector<Value> expected;
    };
    // Script arguments past the selector's three are dropped, and missing ones arrive as empty
    // values.
    const Row rows[] = {
        {"'a', 'b', 'c'", {Value("a"), Value("b"), Value("c")}},
        // a, null, c: entries 0 and 2, count 2, so entries 0 and 1 are passed: a, none, none
        {"'a', null, 'c'", {Value("a"), Value(), Value()}},
        {"undefined, 'b', 'c'", {Value(), Value("b"), Value()}},
        {"'a', 'b'", {Value("a"), Value("b"), Value()}},
        {"", {Value(), Value(), Value()}},
        {"1.5, true, 'x'", {Value(1.5f), Value(true), Value("x")}},
        {"'a', 'b', 'c', 'd'", {Value("a"), Value("b"), Value("c")}},
    };
    for (const Row& row : rows) {
        received.clear();
        // An empty argument text leaves off the comma, so the script passes only the class and
        // selector.
        std::string args =
            std::string("'probe', 'take:and:and:'") + (*row.args ? ", " : "") + row.args;
        // The probe returns nothing, which the script sees as null.
        EXPECT_EQ(call(args), "null") << row.args;
        ASSERT_EQ(received.size(), 3u) << row.args;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(received[i], row.expected[i]) << row.args << " #" << i;
    }
    // Numbers arrive as single-precision number objects.
    call("'probe', 'take:and:and:', 0.1");
    // Numbers cross as single precision, so 0.1 is compared with 0.1f, not the double 0.1.
    ASSERT_EQ(received[0].kind(), Value::Kind::Float);
    EXPECT_EQ(received[0], Value(0.1f));
}

TEST_F(BridgeTest, ObjectArgumentFailsBeforeTheMethodRuns) {
    for (const char* arg : {"{}", "[1]", "function(){}"}) {
        calls = 0;
        // Clearing the capture makes the logged check below see only this argument's error.
        foundation::Log::clearCapture();
        std::string r = call(std::string("'probe', 'take:and:and:', 'a', ") + arg);
        // rfind at position 0 returning 0 means the message starts with this text.
        EXPECT_EQ(r.rfind("error: js_reflection_callStaticMethod : argument 1", 0), 0u) << r;
        // The argument check rejects the call before the probe runs, so the call count stays zero.
        EXPECT_EQ(calls, 0) << arg;
        EXPECT_TRUE(logged("jsb: ERROR: File "));
    }
}

TEST_F(BridgeTest, UnknownClassOrMethodIsAnErrorNamingBoth) {
    std::string r = call("'nobody', 'doIt:', 'a'");
    EXPECT_NE(r.find("error: "), std::string::npos) << r;
    EXPECT_NE(r.find("nobody"), std::string::npos) << r;
    EXPECT_NE(r.find("doIt:"), std::string::npos) << r;
    r = call("'probe', 'take:', 'a'");
    EXPECT_NE(r.find("probe"), std::string::npos) << r;
    // The selector appears quoted in the message.
    EXPECT_NE(r.find("\"take:\""), std::string::npos) << r;
    EXPECT_EQ(calls, 0);
    // With a class but no selector, the argument count itself is the error.
    EXPECT_EQ(call("'probe'").rfind(
                  "error: js_reflection_callStaticMethod : wrong number of arguments", 0),
              0u);
}

TEST_F(BridgeTest, EachReturnKindBecomesItsScriptValue) {
    struct Row {
        Result result;
        const char* expected;  // typeof and String() of the answer
    };
    // A dictionary result reaches the script as null, as the matching row shows.
    auto dict = foundation::ValueDict{{"k", Value("v")}};
    const Row rows[] = {
        {Result::nothing(), "object:null"},
        {Result::boolean(true), "boolean:true"},
        {Result::integer(-42), "number:-42"},
        {Result::floating(2.5f), "number:2.5"},
        {Result::object(Value("text")), "string:text"},
        {Result::object(Value(7)), "number:7"},
        {Result::object(Value(0.5f)), "number:0.5"},
        {Result::object(Value(false)), "boolean:false"},
        {Result::object(Value(dict)), "object:null"},
        {Result::object(Value()), "object:null"},
        {Result::object(Value(std::make_shared<NamedThing>())), "string:<NamedThing 7>"},
    };
    for (const Row& row : rows) {
        // Registering the same class and selector again replaces the method. The lambda captures
        // row by reference, which stays valid only for this iteration's eval.
        ReflectionBridge::instance().registerClassMethod(
            "answers", "give", [&](const std::vector<Value>&) { return row.result; });
        EXPECT_EQ(eval("(function(){ var r = jsb.reflection.callStaticMethod('answers', 'give'); "
                       "return typeof r + ':' + String(r); })()"),
                  row.expected);
    }
}

TEST_F(BridgeTest, OtherReturnKindIsReportedAfterTheMethodRan) {
    bool ran = false;
    ReflectionBridge::instance().registerClassMethod("answers", "frame",
                                                     [&](const std::vector<Value>&) {
                                                         ran = true;
                                                         // This kind has no script value. The error is raised
                                                         // after the method has already run, as ran shows.
                                                         return Result::otherKind("CGRect");
                                                     });
    std::string r = call("'answers', 'frame'");
    EXPECT_TRUE(ran);
    EXPECT_NE(r.find("error: "), std::string::npos) << r;
    EXPECT_NE(r.find("CGRect"), std::string::npos) << r;
}

TEST_F(BridgeTest, ThrowingClassMethodGivesTheScriptItsErrorAndLogsIt) {
    struct NotAStandardException {};
    struct Row {
        const char* name;
        std::function<void()> thrower;
        std::string expected;  // the script's error message
    };
    const std::string prefix = "js_reflection_callStaticMethod : class method failed";
    const Row rows[] = {
        {"runtime_error", [] { throw std::runtime_error("card service down"); },
         prefix + ": card service down"},
        {"out_of_range", [] { (void)std::vector<int>().at(3); }, ""},  // the library's own text
        {"int", [] { throw 42; }, prefix},
        {"own type", [] { throw NotAStandardException{}; }, prefix},
    };
    for (const Row& row : rows) {
        foundation::Log::clearCapture();
        bool ran = false;
        ReflectionBridge::instance().registerClassMethod("answers",
                                                         "fail:", [&](const std::vector<Value>&) {
                                                             ran = true;
                                                             row.thrower();
                                                             return Result::boolean(true);
                                                         });
        std::string r = call("'answers', 'fail:', 'x'");
        EXPECT_TRUE(ran) << row.name;
        if (row.expected.empty())
            EXPECT_EQ(r.rfind("error: " + prefix + ": ", 0), 0u) << row.name << ": " << r;
        else
            EXPECT_EQ(r, "error: " + row.expected) << row.name;
        EXPECT_TRUE(logged("jsb: ERROR: File ")) << row.name;
        // The log carries the same text the script got, without the leading "error: ".
        EXPECT_TRUE(logged(r.substr(std::string("error: ").size()))) << row.name;
    }
    // The VM goes on after the failures.
    EXPECT_EQ(call("'probe', 'take:and:and:', 'a'"), "null");
}

TEST_F(BridgeTest, NativeCallPadsAndUnregisterRemoves) {
    // A direct native call is padded to the selector's count too, so one argument arrives as
    // three.
    auto direct = ReflectionBridge::instance().call("probe", "take:and:and:", {Value("x")});
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(received, (std::vector<Value>{Value("x"), Value(), Value()}));
    // The count is the number of colons: five here.
    EXPECT_EQ(ReflectionBridge::parameterCount("pay:price:userid:payTypeString:otherOrderParams:"),
              5u);
    ReflectionBridge::instance().unregisterClass("probe");
    // After removal, the native call answers an empty optional instead of throwing.
    EXPECT_FALSE(ReflectionBridge::instance().call("probe", "take:and:and:", {}).has_value());
    EXPECT_NE(call("'probe', 'take:and:and:'").find("error: "), std::string::npos);
}

}  // namespace

TEST_F(BridgeTest, RegistrationChangesAreSeenByTheNextCallAndTextsKeepEveryCharacter) {
    // The last lookup is remembered between calls: a re-registered or removed method must
    // still be the one that answers next.
    auto answer = [](int n) {
        return [n](const std::vector<Value>&) { return Result::integer(n); };
    };
    ReflectionBridge::instance().registerClassMethod("answers", "get", answer(1));
    EXPECT_EQ(call("'answers', 'get'"), "1");
    EXPECT_EQ(call("'answers', 'get'"), "1");
    ReflectionBridge::instance().registerClassMethod("answers", "get", answer(2));
    EXPECT_EQ(call("'answers', 'get'"), "2");
    // Replaced from another thread while this one's call site remembers the old method.
    const std::string site =
        "(function(){ return jsb.reflection.callStaticMethod('answers', 'get'); })()";
    EXPECT_EQ(eval(site), "2");
    // The thread is joined before the next eval, so the replacement is complete when the call site
    // runs again.
    std::thread([&] {
        ReflectionBridge::instance().registerClassMethod("answers", "get", answer(3));
    }).join();
    EXPECT_EQ(eval(site), "3");
    std::thread([] { ReflectionBridge::instance().unregisterClass("answers"); }).join();
    // Without the try in call(), the failed lookup surfaces as eval's error text.
    EXPECT_NE(eval(site), "3");
    // The class was already removed by the other thread; this second removal runs before the next
    // lookup.
    ReflectionBridge::instance().unregisterClass("answers");
    EXPECT_NE(call("'answers', 'get'").find("error: "), std::string::npos);

    // Texts reach the method whole and as UTF-8: non-ASCII (Latin-1 letters are stored one byte
    // each), long, and built at run time.
    const std::string longText(300, 'x');
    struct Row {
        std::string script;
        std::string expected;
    } rows[] = {
        {"'商品名称：60元宝'", "商品名称：60元宝"},
        {"'café'", "café"},
        {"'" + longText + "'", longText},
        {"['a', 'b'].join('-')", "a-b"},
        {"'\\u0080'", "\xc2\x80"},
        {"'a\\u0080z'", "a\xc2\x80z"},
        {"'\\x7f\\x80\\x81'", "\x7f\xc2\x80\xc2\x81"},
        {"'\\u00a0\\u00ff'", "\xc2\xa0\xc3\xbf"},
        {"'ab' + String.fromCharCode(0x80)", "ab\xc2\x80"},
    };
    for (const auto& row : rows) {
        received.clear();
        EXPECT_EQ(call("'probe', 'take:and:and:', " + row.script), "null") << row.script;
        ASSERT_FALSE(received.empty()) << row.script;
        EXPECT_EQ(received[0].stringValue(), row.expected) << row.script;
    }
}

TEST_F(BridgeTest, CallsInTurnEachReachTheirOwnMethodAcrossChanges) {
    auto answer = [](int n) {
        return [n](const std::vector<Value>&) { return Result::integer(n); };
    };
    // Names stored one byte each, with Latin-1 letters, with wider letters, and built at run
    // time: each must reach its own method however the call site remembers it.
    struct Row {
        const char* cls;
        const char* selector;
        const char* script;  // the two names as the script passes them
    } rows[] = {
        {"answers", "get", "'answers', 'get'"},
        {"answers", "get:", "'answers', 'get:'"},
        {"others", "get", "'others', 'get'"},
        {"caf\xc3\xa9", "get", "'caf\\xe9', 'get'"},
        {"商店", "买:", "'商店', '买:'"},
        {"others", "put", "['oth', 'ers'].join(''), 'p' + 'ut'"},
        {"x\xc2\x80\xc3\xbf", "get", "'x\\u0080\\u00ff', 'get'"},
    };
    // Row k's method answers k, so each answer shows which row's method was reached.
    const int count = static_cast<int>(std::size(rows));
    for (int k = 0; k < count; ++k)
        ReflectionBridge::instance().registerClassMethod(rows[k].cls, rows[k].selector, answer(k));
    // A native method that replaces the first one while the script loop runs.
    ReflectionBridge::instance().registerClassMethod(
        "others", "swap", [&](const std::vector<Value>&) {
            ReflectionBridge::instance().registerClassMethod("answers", "get", answer(100));
            return Result::nothing();
        });
    std::string loop = "(function(){ var out = []; for (var i = 0; i < 3; i++) {";
    for (const Row& row : rows)
        loop += " out.push(jsb.reflection.callStaticMethod(" + std::string(row.script) + "));";
    loop +=
        " if (i == 1) jsb.reflection.callStaticMethod('others', 'swap'); } return out.join(','); "
        "})()";
    // There are three passes of seven calls. The swap after pass two makes only the third pass's
    // first answer 100.
    EXPECT_EQ(eval(loop), "0,1,2,3,4,5,6,0,1,2,3,4,5,6,100,1,2,3,4,5,6");

    // Removed between two runs of the same call site: the remembered method must not answer.
    ReflectionBridge::instance().unregisterClass("others");
    // With "others" gone, the third call of the first pass throws uncaught, so the whole eval
    // fails.
    EXPECT_EQ(eval(loop).rfind("<error>", 0), 0u);
    ReflectionBridge::instance().unregisterClass("x\xc2\x80\xc3\xbf");
    std::string r = call("'others', 'get'");
    EXPECT_NE(r.find("error: "), std::string::npos) << r;
    // The error names the class in quotes.
    EXPECT_NE(r.find("\"others\""), std::string::npos) << r;
}

TEST_F(BridgeTest, MethodThatRemovesItsOwnClassRunsToItsEndAndIsThenReleased) {
    struct Watch {
        // Destroying Watch marks it released, which shows when the registered lambda's copy is
        // freed.
        explicit Watch(bool* r) : released(r) {}
        ~Watch() { *released = true; }
        bool* released;
    };
    bool released = false;
    bool aliveAfterRemoval = false;
    std::string nested;
    auto watch = std::make_shared<Watch>(&released);
    ReflectionBridge::instance().registerClassMethod(
        "gone", "run:",
        [this, watch, &released, &aliveAfterRemoval, &nested](const std::vector<Value>& args) {
            // The method removes its own class while it is running.
            ReflectionBridge::instance().unregisterClass("gone");
            // Calls back into script, which calls other methods and this one's old names.
            nested = eval(
                "[String(jsb.reflection.callStaticMethod('probe', 'take:and:and:', 'n')), "
                "(function(){ try { jsb.reflection.callStaticMethod('gone', 'run:', 'x'); return "
                "'ran'; }"
                " catch (e) { return 'gone'; } })()].join()");
            // This is true only if the method's captures are still held after its class was
            // removed.
            aliveAfterRemoval = !released && watch && args.at(0) == Value("outer");
            return Result::object(Value("done"));
        });
    // After this reset, the registered lambda holds the only reference to the watch.
    watch.reset();
    // Twice from the same call site: the second must not take the first one's lookup.
    EXPECT_EQ(eval("[1, 2].map(function(i) { try { return jsb.reflection.callStaticMethod('gone', "
                   "'run:', 'outer'); }"
                   " catch (e) { return 'missing'; } }).join()"),
              "done,missing");
    EXPECT_TRUE(aliveAfterRemoval);
    // Inside the method, the probe answers null, and the removed method fails and is caught as
    // "gone".
    EXPECT_EQ(nested, "null,gone");
    EXPECT_EQ(received, (std::vector<Value>{Value("n"), Value(), Value()}));
    // Once the method returned, nothing kept it, so the watch was released.
    EXPECT_TRUE(released);
}

namespace {

// A full collection, on the script's demand: the nursery starts over, so the next strings a
// script builds take the addresses of earlier ones.
bool collect(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS_GC(cx);
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

// Gives the string's memory address as a number. It is used only to compare where two strings sit.
bool addressOf(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setNumber(
        static_cast<double>(reinterpret_cast<uintptr_t>(args.get(0).toGCThing())));
    return true;
}

}  // namespace

TEST_F(BridgeTest, RememberedLookupIsConfirmedByBothNamesWhenAStringsAddressIsReused) {
    JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
    JS::RootedObject global(cx, ScriptingCore::getInstance()->getGlobalObject());
    ASSERT_TRUE(JS_DefineFunction(cx, global, "collect", collect, 0, 0));
    ASSERT_TRUE(JS_DefineFunction(cx, global, "addressOf", addressOf, 1, 0));
    // Two calls with names built at run time and a collection before each: the second call's
    // strings sit where the first call's were, and only their characters tell them apart.
    struct Row {
        const char* what;
        const char* firstClass;
        const char* firstMethod;
        const char* secondClass;
        const char* secondMethod;
    };
    // The names share long prefixes or lengths, so only their full characters tell the two calls
    // apart.
    const Row rows[] = {
        {"5-character class names alike in their first 4", "abcdX", "run", "abcdY", "run"},
        {"7-character class names alike in their first 4", "sevenAB", "run", "sevenAC", "run"},
        {"12-character class names alike up to their last word", "twelve.char1", "run",
         "twelve.char2", "run"},
        {"16-character class names alike up to their last word", "remembered.name1", "run",
         "remembered.name2", "run"},
        {"one class, other method", "alike", "runOne", "alike", "runTwo"},
        {"one class, 6-character methods alike in their first 4", "alike", "run1ab", "alike",
         "run1ac"},
        {"one class, 16-character methods alike up to their last word", "alike", "methodWithName:1",
         "alike", "methodWithName:2"},
    };
    auto answer = [](int n) {
        return [n](const std::vector<Value>&) { return Result::integer(n); };
    };
    for (const Row& row : rows) {
        ReflectionBridge::instance().registerClassMethod(row.firstClass, row.firstMethod,
                                                         answer(1));
        ReflectionBridge::instance().registerClassMethod(row.secondClass, row.secondMethod,
                                                         answer(2));
        // Each name is copied into a fresh string, the same way for both calls.
        const std::string script =
            "(function () { function fresh(s) { return (s + '.').slice(0, -1); }"
            " function call(c, m) { collect(); var cls = fresh(c), sel = fresh(m);"
            " var where = addressOf(cls) + '/' + addressOf(sel);"
            " return [jsb.reflection.callStaticMethod(cls, sel), where]; }"
            " var first = call('" +
            std::string(row.firstClass) + "', '" + row.firstMethod +
            "');"
            " var second = call('" +
            row.secondClass + "', '" + row.secondMethod +
            "');"
            " return [first[0], second[0], first[1] == second[1] ? 'reused' : 'moved'].join(); "
            "})()";
        // "reused" confirms the second call's strings took the first call's addresses, and "2"
        // shows its own method still answered.
        EXPECT_EQ(eval(script), "1,2,reused") << row.what;
        ReflectionBridge::instance().unregisterClass(row.firstClass);
        ReflectionBridge::instance().unregisterClass(row.secondClass);
    }
}
