// Foundation hot paths against a memcpy of the same bytes, measured in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace {

const std::string kReply =
    "\xEF\xBB\xBF  {\"status\":\"success\",\"orderid\":\"201405231234567890\",\"msg\":\"ok\","
    "\"data\":{\"notifyurl\":\"http://pay.example.com/notify.php\",\"prepayid\":\"wx2014\","
    "\"noncestr\":\"5K8264ILTKCH16CQ2502SI8ZNMTM67VS\",\"timestamp\":1400000000,"
    "\"sign\":\"C380BEC2BFD727A4B6845133519F3AD6\"}}\n\n";

void BM_MemcpyBaseline(benchmark::State& state) {
    std::vector<char> out(kReply.size());
    for (auto _ : state) {
        std::memcpy(out.data(), kReply.data(), kReply.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kReply.size()));
}
BENCHMARK(BM_MemcpyBaseline);

void BM_IntegerValue(benchmark::State& state) {
    foundation::Value v("  -1400000000 yuan");
    for (auto _ : state) benchmark::DoNotOptimize(v.integerValue());
}
BENCHMARK(BM_IntegerValue);

// The order reply path: trim, cut before the first "{", parse.
void BM_TrimAndParseReply(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = foundation::Strings::trim(kReply);
        auto brace = text.find('{');
        auto result = foundation::Json::parse(std::string_view(text).substr(brace));
        benchmark::DoNotOptimize(result.value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kReply.size()));
}
BENCHMARK(BM_TrimAndParseReply);

void BM_SignatureEscaping(benchmark::State& state) {
    const std::string base64(172, '+');  // worst case: every character escaped
    for (auto _ : state) benchmark::DoNotOptimize(foundation::Url::escapeForSignature(base64));
}
BENCHMARK(BM_SignatureEscaping);

}  // namespace

BENCHMARK_MAIN();
