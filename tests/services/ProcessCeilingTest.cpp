#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/scripting/ScriptVm.h"
#include "engine/scripting/ScriptingCore.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "tests/app/AppShellFixture.h"
#include "tests/foundation/AllocationMeter.h"
#include "tests/support/PeakMemory.h"

namespace {

using testsupport::recordFigure;

using foundation::budget::kProcessCeilingBytes;
using foundation::budget::kScriptHeapBytes;
using foundation::budget::kWholeFileBytes;

// The application launched with the product's settings, as a player's phone runs it.
class ProcessCeiling : public apptest::AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        launch();
    }

    static std::string mib(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

    // A script of exactly `bytes`: it sets `loaded`, then small functions fill it up.
    static std::string scriptOf(size_t bytes) {
        std::string text = "var loaded = 'yes';\n";
        const std::string word = "function f() { return [1, 2, 3]; }\n";
        text.reserve(bytes);
        while (text.size() + word.size() <= bytes) text += word;
        text.append(bytes - text.size(), ' ');
        return text;
    }

    bool skipUnderSanitizer() {
        if (testsupport::kMemorySanitized) return true;
        return !testsupport::resetPeakMemory();
    }
};

// The product's heap limit lets a runaway stop before the process passes the ceiling, whatever
// it grows: objects, strings, typed arrays or one array of numbers.
TEST_F(ProcessCeiling, AScriptRunawayStopsAtTheHeapLimitUnderTheCeiling) {
    auto* vm = cocos2d::ScriptingCore::getInstance()->vm();
    ASSERT_TRUE(vm);
    EXPECT_LE(vm->heapLimitBytes(), kScriptHeapBytes) << "the product's settings";
    if (skipUnderSanitizer())
        GTEST_SKIP() << "resident memory under AddressSanitizer is shadow and quarantine";
    struct Row {
        const char* name;
        const char* make;  // one kept value from i
    };
    const Row rows[] = {
        {"objects", "kept.push({ n: i, s: 'x' + i })"},
        {"strings", "kept.push((i + 'x'.repeat(4096)).toUpperCase())"},
        {"typed arrays", "kept.push(new Float64Array(1024))"},
        {"numbers in one array", "kept.push(i * 0.5)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        foundation::Log::clearCapture();
        ASSERT_TRUE(testsupport::resetPeakMemory());
        // Ten times what the limit holds if nothing stopped it.
        const std::string script = "(function () { var kept = [];\nfor (var i = 0; i < " +
                                   std::to_string(10 * kScriptHeapBytes) + "; i++) " + row.make +
                                   "; })();";
        EXPECT_EQ(eval(script), "<error>");
        EXPECT_TRUE(foundation::Log::contains("out of memory (script heap limit " +
                                              std::to_string(vm->heapLimitBytes() >> 20) +
                                              " MiB)"));
        const size_t peak = testsupport::peakMemoryBytes();
        recordFigure(std::string("peak ") + row.name, std::to_string(peak));
        EXPECT_LT(peak, kProcessCeilingBytes) << "the process reached " << mib(peak);
        EXPECT_EQ(eval("[1, 2, 3].map(function (x) { return x * 2; }).join()"), "2,4,6");
    }
}

// Every whole-file read takes a file of exactly the budget, refuses one byte more, and refuses ten
// times the budget by its size before reading any of it: scripts that `require` a file, scripts
// that read one as a string, and the engine's reads of data (images among them).
TEST_F(ProcessCeiling, WholeFileReadsTakeTheBudgetAndRefuseOneByteMore) {
    struct Size {
        const char* name;
        size_t bytes;
        bool read;
    };
    const Size sizes[] = {
        {"the budget", kWholeFileBytes, true},
        {"one byte more", kWholeFileBytes + 1, false},
        {"ten times the budget", 10 * kWholeFileBytes, false},
    };
    const bool measurePeak = !skipUnderSanitizer();
    const std::string name = "big/loaded.js";
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        writeBundleFile(name, scriptOf(size.bytes));
        ASSERT_EQ(std::filesystem::file_size(bundleFile(name)), size.bytes);
        const std::string tooLarge =
            "larger than the " + std::to_string(kWholeFileBytes) + " bytes";
        struct Road {
            const char* name;
            std::function<bool()> read;  // whether the file came in whole
        };
        const Road roads[] = {
            {"require",
             [&] {
                 eval("var loaded = 'no';");
                 const std::string answer = eval("require('" + name + "')");
                 EXPECT_EQ(answer, size.read ? "true" : "false") << "what require answers";
                 return answer == "true" && eval("loaded") == "yes";
             }},
            {"getStringFromFile",
             [&] {
                 return eval("cc.fileUtils.getStringFromFile('" + name + "').length") ==
                        std::to_string(size.bytes);
             }},
            {"getDataFromFile",
             [&] {
                 return cocos2d::FileUtils::getInstance()->getDataFromFile(name).getSize() ==
                        size.bytes;
             }},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            foundation::Log::clearCapture();
            if (measurePeak) {
                ASSERT_TRUE(testsupport::resetPeakMemory());
            }
            size_t built = 0;
            bool read = false;
            {
                testsupport::AllocationMeter meter;
                read = road.read();
                built = meter.bytes();
            }
            EXPECT_EQ(read, size.read);
            EXPECT_EQ(foundation::Log::contains(tooLarge), !size.read);
            if (size.read) {
                // The file's bytes, and the text made of them, once each.
                EXPECT_LT(built, 2 * kWholeFileBytes + (1 << 20)) << built;
            } else {
                EXPECT_LT(built, size_t{1} << 20) << "refused by its size, nothing read";
            }
            recordFigure(std::string("built ") + road.name + " " + size.name,
                         std::to_string(built));
            if (measurePeak) {
                const size_t peak = testsupport::peakMemoryBytes();
                recordFigure(std::string("peak ") + road.name + " " + size.name,
                             std::to_string(peak));
                EXPECT_LT(peak, kProcessCeilingBytes) << "the process reached " << mib(peak);
            }
        }
    }
}

// A script that reads a file at the budget as a string ten times, dropping each or keeping them
// all, leaves the process under the ceiling: what it keeps is held to the script heap.
TEST_F(ProcessCeiling, TenStringReadsOfAFileAtTheBudgetStayUnderTheCeiling) {
    if (skipUnderSanitizer())
        GTEST_SKIP() << "resident memory under AddressSanitizer is shadow and quarantine";
    writeBundleFile("big/read.js", scriptOf(kWholeFileBytes));
    struct Row {
        const char* name;
        const char* keep;  // what the loop does with each string s
        bool allRead;      // every read must come in whole
    };
    const Row rows[] = {
        {"dropped", "n += s.length", true},
        // Ten files at the budget may be more than the heap holds: then the script stops with
        // its out-of-memory error, never the process.
        {"kept", "kept.push(s); n += s.length", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(testsupport::resetPeakMemory());
        const std::string result =
            eval(std::string("var n = 0; var kept = []; for (var i = 0; i < 10; i++) { var s = "
                             "cc.fileUtils.getStringFromFile('big/read.js'); ") +
                 row.keep + "; } n");
        if (row.allRead) {
            EXPECT_EQ(result, std::to_string(10 * kWholeFileBytes));
        } else {
            EXPECT_TRUE(result == std::to_string(10 * kWholeFileBytes) || result == "<error>")
                << result;
        }
        const size_t peak = testsupport::peakMemoryBytes();
        recordFigure(std::string("peak ") + row.name, std::to_string(peak));
        EXPECT_LT(peak, kProcessCeilingBytes) << "the process reached " << mib(peak);
        eval("kept = null; s = null;");
    }
}

}  // namespace
