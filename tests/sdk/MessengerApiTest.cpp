#include <gtest/gtest.h>

#include <vector>

#include "sdk/messenger/MessengerApi.h"

namespace {

struct Recorder : messenger::ResponseDelegate {
    std::vector<int> codes;
    void onResp(const messenger::PayResponse& r) override { codes.push_back(r.errCode); }
};

// Only a whole decimal code is the app's answer; anything unreadable is a failed payment, so
// the player is never told that a payment went through when nothing says so.
TEST(MessengerApiReturnCodes, UnreadableCodesAreFailures) {
    auto& api = messenger::MessengerApi::shared();
    api.reset();
    api.registerApp("wxabc123");
    const struct {
        const char* ret;
        int code;
    } cases[] = {
        {"0", 0},
        {"-2", -2},
        {"+0", 0},
        {"5", 5},
        {"abc", -1},
        {"0abc", -1},
        {"-2x", -1},
        {"0.5", -1},
        {" 0", -1},
        {"0%20", -1},
        {"-", -1},
        {"+", -1},
        {"--2", -1},
        {"0x10", -1},
        {"4294967296", -1},
        {"-2147483649", -1},
        {"2147483647", 2147483647},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        EXPECT_TRUE(
            api.handleOpenURL(std::string("wxabc123://pay/?returnKey=&ret=") + c.ret, recorder))
            << c.ret;
        EXPECT_EQ(recorder.codes, std::vector<int>{c.code}) << c.ret;
    }
    api.reset();
}

}  // namespace
