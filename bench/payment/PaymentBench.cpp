// One order round trip through the core (payWithParam to payAction, web channel) against a
// raw libcurl POST of the same body, headers and options to the same local peer. The paired case
// runs them in turn (A B A B) and reports both medians and their ratio. The reply-size cases do
// the same with order replies of 10 KB and 100 KB (the same bytes for both sides).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "payment/PayParams.h"
#include "payment/ThirdPartPayMgr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/PaymentServerPeer.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kBody = "userid=u1&paymoney=6&channelid=7&detailid=0";

struct Environment {
    Environment() {
        foundation::Log::setEcho(false);
        foundation::RunLoop::setMain(std::make_shared<foundation::RunLoop>());
        foundation::Sandbox::current().setHome(home.path());
        foundation::UserDefaults::standard().reload();
        ThirdPartPayMgr::setDefaultHostPrefix(peer.prefix());
        peer.setOrderReply(testsupport::PaymentServerPeer::successReply(7, "b1", peer.url("/p")));
    }
    testsupport::TempDir home;
    testsupport::PaymentServerPeer peer;
};

Environment& environment() {
    static Environment env;
    return env;
}

// A valid web-channel order reply of `size` bytes, grown as servers grow them: a few nested
// items and a long notice text, ASCII and CJK.
std::string replyOfSize(size_t size) {
    std::string reply = R"({"status":"success","orderid":"b1","data":{"urllink":")" +
                        environment().peer.url("/p") + R"(","items":[)";
    for (int i = 0; i < 8; ++i) {
        if (i) reply += ",";
        reply +=
            R"({"id":)" + std::to_string(i) + R"(,"name":"元宝礼包","tags":["a","b"],"price":6.5})";
    }
    reply += R"(],"notice":")";
    const std::string line = "充值说明 notice line \\u94f6\\u4e24 ";
    while (reply.size() + line.size() + 3 < size) reply += line;
    reply += "\"}}";
    reply.resize(std::max(reply.size(), size), ' ');
    return reply;
}

// Serves replies of `size` bytes for as long as it lives (0: the standard reply).
struct ReplySize {
    explicit ReplySize(size_t size) {
        if (size) environment().peer.setOrderReply(replyOfSize(size));
    }
    ~ReplySize() {
        auto& peer = environment().peer;
        peer.setOrderReply(testsupport::PaymentServerPeer::successReply(7, "b1", peer.url("/p")));
    }
};

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

size_t ignoreHeader(char*, size_t size, size_t count, void*) { return size * count; }

// The core's order: the web channel's bag, sent and handed to the channel.
struct CoreOrder {
    std::shared_ptr<ThirdPartPayMgr> core = ThirdPartPayMgr::getInstance();
    // No navigation controller in the bag: the web channel sets its address and stops there.
    PayBag bag = makePayBag();
    CoreOrder() {
        (*bag)[kPARAM_PRICE] = foundation::Value("6");
        (*bag)[kPARAM_USERID] = foundation::Value("u1");
        (*bag)[kPARAM_ORDER_PARAM] = foundation::Value("");
    }
    ~CoreOrder() { ThirdPartPayMgr::freeInstance(); }
    bool run() {
        core->payWithParam(bag, kPAYTYPE_YIBAO);
        foundation::Log::clearCapture();
        return core->paramPay() != nullptr;
    }
};

// The same POST as the core's transfer: its headers (form type, no cache, no "Expect"), one
// handle per request, protocol list, no signals, no redirects, 10 s time-out, error buffer and
// header callback.
bool rawPost(const std::string& url) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    std::string reply;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_slist* headers = nullptr;
    for (const char* h : {"Content-Type: application/x-www-form-urlencoded",
                          "Cache-Control: no-cache", "Pragma: no-cache", "Expect:"}) {
        headers = curl_slist_append(headers, h);
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ignoreHeader);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(std::strlen(kBody)));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kBody);
    const bool ok = curl_easy_perform(curl) == CURLE_OK && !reply.empty();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return ok;
}

std::string orderUrl() {
    return environment().peer.prefix() + testsupport::PaymentServerPeer::kOrderPath;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void coreOrders(benchmark::State& state, size_t replySize) {
    auto& env = environment();
    ReplySize sized(replySize);
    CoreOrder order;
    for (auto _ : state) {
        if (!order.run()) state.SkipWithError("order refused");
    }
    env.peer.clearRequests();
}

void rawPosts(benchmark::State& state, size_t replySize) {
    auto& env = environment();
    ReplySize sized(replySize);
    const std::string url = orderUrl();
    for (auto _ : state) {
        if (!rawPost(url)) state.SkipWithError("no reply");
    }
    env.peer.clearRequests();
}

// A B A B: each iteration times one core order and one raw POST, so both see the same load.
void inTurn(benchmark::State& state, size_t replySize) {
    auto& env = environment();
    ReplySize sized(replySize);
    CoreOrder order;
    const std::string url = orderUrl();
    std::vector<double> core, raw;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!order.run()) state.SkipWithError("order refused");
        auto t1 = Clock::now();
        if (!rawPost(url)) state.SkipWithError("no reply");
        auto t2 = Clock::now();
        core.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        raw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    env.peer.clearRequests();
    const double coreMedian = median(core), rawMedian = median(raw);
    state.counters["core_median_us"] = coreMedian;
    state.counters["raw_median_us"] = rawMedian;
    state.counters["x_core_over_raw"] = rawMedian > 0 ? coreMedian / rawMedian : 0;
}

void BM_CorePayWithParamToPayAction(benchmark::State& state) {
    coreOrders(state, 0);
    state.SetLabel("baseline=BM_RawCurlPost/real_time");
}
BENCHMARK(BM_CorePayWithParamToPayAction)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawCurlPost(benchmark::State& state) { rawPosts(state, 0); }
BENCHMARK(BM_RawCurlPost)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CoreAndRawPostInTurn(benchmark::State& state) { inTurn(state, 0); }
BENCHMARK(BM_CoreAndRawPostInTurn)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Order replies of 10 KB and 100 KB, the same bytes for the core and the raw transfer.
void BM_CoreOrderReplyOfSize(benchmark::State& state) {
    coreOrders(state, static_cast<size_t>(state.range(0)));
    state.SetLabel("baseline=BM_RawCurlReplyOfSize/" + std::to_string(state.range(0)) +
                   "/real_time");
}
BENCHMARK(BM_CoreOrderReplyOfSize)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_RawCurlReplyOfSize(benchmark::State& state) {
    rawPosts(state, static_cast<size_t>(state.range(0)));
}
BENCHMARK(BM_RawCurlReplyOfSize)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_CoreAndRawReplyInTurn(benchmark::State& state) {
    inTurn(state, static_cast<size_t>(state.range(0)));
}
BENCHMARK(BM_CoreAndRawReplyInTurn)
    ->Arg(10 * 1024)
    ->Arg(100 * 1024)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
