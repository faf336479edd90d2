// Foundation hot paths against a memcpy of the same bytes, measured in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/RapidJson.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace {

// The reply opens with three escaped bytes and two spaces before the first brace and ends with two
// newlines, so both the trim and the cut at the brace have something to remove.
const std::string kReply =
    "\xEF\xBB\xBF  {\"status\":\"success\",\"orderid\":\"201405231234567890\",\"msg\":\"ok\","
    "\"data\":{\"notifyurl\":\"http://pay.example.com/notify.php\",\"prepayid\":\"wx2014\","
    "\"noncestr\":\"5K8264ILTKCH16CQ2502SI8ZNMTM67VS\",\"timestamp\":1400000000,"
    "\"sign\":\"C380BEC2BFD727A4B6845133519F3AD6\"}}\n\n";

// Copies the same bytes as kReply, so the reply-path cases can be read per byte against this case.
void BM_MemcpyBaseline(benchmark::State& state) {
    std::vector<char> out(kReply.size());
    for (auto _ : state) {
        std::memcpy(out.data(), kReply.data(), kReply.size());
        benchmark::DoNotOptimize(out.data());
        // ClobberMemory makes the copy count as observable, so the compiler cannot drop the memcpy
        // as dead.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kReply.size()));
}
BENCHMARK(BM_MemcpyBaseline);

void BM_IntegerValue(benchmark::State& state) {
    // The text has leading spaces, a sign and trailing non-digits, so integerValue has to skip,
    // sign and stop.
    foundation::Value v("  -1400000000 yuan");
    for (auto _ : state) benchmark::DoNotOptimize(v.integerValue());
}
BENCHMARK(BM_IntegerValue);

// The order reply path: trim, cut before the first "{", parse.
void BM_TrimAndParseReply(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = foundation::Strings::trim(kReply);
        // kReply always holds a '{', so brace is never npos; with a reply that has none, substr
        // would throw std::out_of_range.
        auto brace = text.find('{');
        auto result = foundation::Json::parse(std::string_view(text).substr(brace));
        benchmark::DoNotOptimize(result.value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kReply.size()));
}
BENCHMARK(BM_TrimAndParseReply);

// A reply of about `bytes`: the order fields, then a list of entries with text, Chinese text and
// numbers, as replies carry them.
std::string replyOfSize(size_t bytes) {
    std::string text = "{\"status\":\"success\",\"orderid\":\"201405231234567890\",\"list\":[";
    for (int i = 0; text.size() < bytes; ++i) {
        if (i) text += ",";
        text += "{\"id\":" + std::to_string(1400000000 + i) +
                ",\"name\":\"\xE9\x93\xB6\xE4\xB8\xA4 \\u652f\\u4ed8 item\",\"price\":6.5,"
                "\"url\":\"http://pay.example.com/notify.php?id=" +
                std::to_string(i) + "\"}";
    }
    return text + "]}";
}

// The floor: one validating pass of the parser over the same bytes, building nothing.
void BM_JsonValidatingScan(benchmark::State& state) {
    const std::string reply = replyOfSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        rapidjson::MemoryStream memory(reply.data(), reply.size());
        rapidjson::Reader reader;
        rapidjson::BaseReaderHandler<> handler;
        // Iterative parsing avoids recursion, encoding validation checks every string's UTF-8, and
        // numbers stay as text. BaseReaderHandler accepts each event and builds nothing, which
        // makes this the floor for BM_JsonParse at the same size.
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                     rapidjson::kParseNumbersAsStringsFlag>(memory, handler);
        benchmark::DoNotOptimize(reader.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_JsonValidatingScan)->Arg(10 << 10)->Arg(100 << 10);

void BM_JsonParse(benchmark::State& state) {
    const std::string reply = replyOfSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(foundation::Json::parse(reply).value);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(reply.size()));
    // The label pairs each size with the scan of the same size, e.g. BM_JsonValidatingScan/10240.
    state.SetLabel("baseline=BM_JsonValidatingScan/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_JsonParse)->Arg(10 << 10)->Arg(100 << 10);

// What a caller pays when it checks the UTF-8 itself before parsing.
void BM_Utf8CheckThenJsonParse(benchmark::State& state) {
    const std::string reply = replyOfSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // replyOfSize builds valid UTF-8, so the check always passes and every iteration pays for
        // both the check and the parse.
        if (foundation::Strings::isValidUtf8(reply))
            benchmark::DoNotOptimize(foundation::Json::parse(reply).value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(reply.size()));
    state.SetLabel("baseline=BM_JsonValidatingScan/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_Utf8CheckThenJsonParse)->Arg(10 << 10)->Arg(100 << 10);

void BM_SignatureEscaping(benchmark::State& state) {
    // The string is 172 '+' characters, and the comment on this line marks it as the worst case.
    const std::string base64(172, '+');  // worst case: every character escaped
    for (auto _ : state) benchmark::DoNotOptimize(foundation::Url::escapeForSignature(base64));
}
BENCHMARK(BM_SignatureEscaping);

}  // namespace

BENCHMARK_MAIN();
