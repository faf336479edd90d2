// One order round trip through the core (payWithParam to payAction, web channel) against a
// raw libcurl POST of the same body to the same local peer, in the same run.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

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

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

void BM_CorePayWithParamToPayAction(benchmark::State& state) {
    auto& env = environment();
    auto core = ThirdPartPayMgr::getInstance();
    // No navigation controller in the bag: the web channel sets its address and stops there.
    auto bag = makePayBag();
    (*bag)[kPARAM_PRICE] = foundation::Value("6");
    (*bag)[kPARAM_USERID] = foundation::Value("u1");
    (*bag)[kPARAM_ORDER_PARAM] = foundation::Value("");
    for (auto _ : state) {
        core->payWithParam(bag, kPAYTYPE_YIBAO);
        if (!core->paramPay()) state.SkipWithError("order refused");
        foundation::Log::clearCapture();
    }
    env.peer.clearRequests();
    ThirdPartPayMgr::freeInstance();
}
BENCHMARK(BM_CorePayWithParamToPayAction)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawCurlPost(benchmark::State& state) {
    auto& env = environment();
    const std::string url = env.peer.prefix() + testsupport::PaymentServerPeer::kOrderPath;
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        std::string reply;
        curl_slist* headers =
            curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kBody);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        if (curl_easy_perform(curl) != CURLE_OK || reply.empty()) state.SkipWithError("no reply");
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    env.peer.clearRequests();
}
BENCHMARK(BM_RawCurlPost)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
