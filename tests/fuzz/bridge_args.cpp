// Script values handed to the reflection bridge: one VM for the whole run, and per input a
// generated call of jsb.reflection.callStaticMethod with arguments of every script type (texts
// with any UTF-16 unit, any double, objects, symbols...). The probe class answers each return
// kind, so the conversions both ways run.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/ReflectionBridge.h"
#include "engine/scripting/ScriptingCore.h"
#include "platform/foundation/Budgets.h"
#include "tests/fuzz/FuzzSupport.h"

using cocos2d::ReflectionBridge;
using foundation::Value;
using Result = ReflectionBridge::Result;

namespace {

uint8_t nextAnswer = 0;

Result answer(const std::vector<Value>& args) {
    for (const auto& a : args) {
        (void)a.stringValue();
        (void)a.integerValue();
        (void)a.description();
    }
    const std::string first = args.empty() ? std::string() : args[0].stringValue();
    switch (nextAnswer % 9) {
        case 0:
            return Result::nothing();
        case 1:
            return Result::boolean(!first.empty());
        case 2:
            return Result::integer(static_cast<int>(first.size()));
        case 3:
            return Result::floating(args.empty() ? 0.0f
                                                 : static_cast<float>(args[0].doubleValue()));
        case 4:
            return Result::object(Value(first));
        case 5:
            return Result::object(
                Value(foundation::ValueDict{{"k", Value(first)}, {"n", Value(1.5)}}));
        case 6:
            return Result::object(Value(foundation::ValueList{Value(first), Value()}));
        case 7:
            return Result::object(Value());
        default:
            return Result::otherKind("struct CGRect");
    }
}

bool startVm() {
    auto* core = cocos2d::ScriptingCore::getInstance();
    core->addRegisterCallback(cocos2d::registerReflectionBridge);
    if (!core->start()) return false;
    auto& bridge = ReflectionBridge::instance();
    for (const char* selector : {"none", "one:", "two:and:", "three:and:and:"}) {
        bridge.registerClassMethod("FuzzProbe", selector, answer);
    }
    return true;
}

// A script text for a string holding exactly these UTF-16 units (lone surrogates included).
std::string stringLiteral(std::string_view bytes) {
    std::string codes;
    bytes = bytes.substr(0, 512);  // keeps the call within the engine's argument limits
    for (size_t i = 0; i < bytes.size(); i += 2) {
        unsigned unit = static_cast<uint8_t>(bytes[i]);
        if (i + 1 < bytes.size())
            unit |= static_cast<unsigned>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        if (!codes.empty()) codes += ',';
        codes += std::to_string(unit);
    }
    return "String.fromCharCode(" + codes + ")";
}

std::string doubleLiteral(fuzzsupport::InputReader& input) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) {
        if (i) bytes += ',';
        bytes += std::to_string(input.byte());
    }
    return "new Float64Array(new Uint8Array([" + bytes + "]).buffer)[0]";
}

// A string of one repeated unit, up to sixteen times the budget of script text: a rope the
// script makes for almost nothing, which the bridge must refuse by its length.
std::string longString(fuzzsupport::InputReader& input) {
    const unsigned unit = input.byte() | (unsigned{input.byte()} << 8);
    const size_t length = (size_t{input.byte()} + 1) * (foundation::budget::kScriptTextChars / 16);
    return "String.fromCharCode(" + std::to_string(unit) + ").repeat(" + std::to_string(length) +
           ")";
}

std::string argument(fuzzsupport::InputReader& input) {
    switch (input.byte() % 15) {
        case 0:
            return stringLiteral(input.piece());
        case 1:
            return doubleLiteral(input);
        case 2:
            return "true";
        case 3:
            return "false";
        case 4:
            return "null";
        case 5:
            return "undefined";
        case 6:
            return "({})";
        case 7:
            return "[1, 'a']";
        case 8:
            return "(function () {})";
        case 9:
            return "Symbol('s')";
        case 10:
            return "10n";
        case 11:
            return "new String('boxed')";
        case 12:
            return "({ toString() { throw new Error('no text'); } })";
        case 13:
            return longString(input);
        default:
            return std::to_string(static_cast<int8_t>(input.byte()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = startVm();
    if (!started) __builtin_trap();
    fuzzsupport::quietLog();
    fuzzsupport::InputReader input(data, size);
    nextAnswer = input.byte();

    std::string call;
    const uint8_t target = input.byte();
    if (target % 4 == 0) {
        // Names of the script's own choosing: unknown classes and selectors must be refused.
        call = stringLiteral(input.piece()) + ", " + stringLiteral(input.piece());
    } else {
        static const char* selectors[] = {"none", "one:", "two:and:", "three:and:and:"};
        call = std::string("'FuzzProbe', '") + selectors[target % 4] + "'";
    }
    for (int count = input.byte() % 6; count > 0 && !input.empty(); --count) {
        call += ", " + argument(input);
    }
    const std::string source =
        "(function () { try { var r = jsb.reflection.callStaticMethod(" + call +
        "); return typeof r + ':' + String(r); } catch (e) { return 'error: ' + e; } })()";

    auto* core = cocos2d::ScriptingCore::getInstance();
    JS::RootedValue result(core->getGlobalContext());
    core->evalString(source, &result);
    return 0;
}
