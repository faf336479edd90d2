/*
 * Tests the prepaid card payment channel: AESTool's cipher and digest helpers, and CardMgr::pay
 * against a PaymentServerPeer that records requests and serves set replies. The fixture points
 * ThirdPartPayMgr at the peer, builds a PayBag with order, user, card and channel fields, and
 * collects each completion as an Outcome. serverDecrypt recovers a recorded body with the crypto
 * primitives and its own key derivation, so the tests check what the server would read, not only
 * what was sent. Other tests cover card texts refused before sending, how replies map to one
 * outcome, an unreachable server, over-limit replies and a missing channel.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "payment/ThirdPartPayMgr.h"
#include "payment/channels/AESTool.h"
#include "payment/channels/CardMgr.h"
#include "platform/crypto/Aes128.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Md5.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/Log.h"
#include "tests/payment_ui/PayUiFixture.h"
#include "tests/support/PaymentServerPeer.h"

namespace {

using foundation::Value;

// kFailed is reported on every failure; kPaid is reported for a success reply whose msg is
// missing, empty or not a string.
constexpr const char* kFailed = "支付出错。";
constexpr const char* kPaid = "支付成功。若游戏币未及时到账，请稍候重新登入银行查看。";

// Fixed outputs pin the encoding; decrypting with the wrong key or from text that is not base64
// gives an empty string.
TEST(CardAesTool, KnownAnswersAndRoundTrip) {
    EXPECT_EQ(AESTool::encryptData("userid=u1&orderid=o1", "0123456789abcdef"),
              "OHFdLWY/10a/vgy+sqsPHKk8+hK/Ku9SHl4kWQJV7II=");
    // A short key is filled up with zero bytes.
    EXPECT_EQ(AESTool::encryptData("abc", "short"), "YnRHJf0gwHCSY2M2rS5BVA==");
    EXPECT_EQ(AESTool::decryptData("YnRHJf0gwHCSY2M2rS5BVA==", "short"), "abc");
    EXPECT_EQ(AESTool::decryptData("not base64!", "short"), "");
    EXPECT_EQ(AESTool::decryptData("YnRHJf0gwHCSY2M2rS5BVA==", "another key"), "");

    EXPECT_EQ(AESTool::getMd5_32Bit_String("o1u1"), "b8e6580a6b83d98e81f97490c288177c");
    // The 16-character digest is characters 8 to 23 of the 32-character one, the same substr(8,
    // 16) serverDecrypt uses for its key.
    EXPECT_EQ(AESTool::getMd5_16Bit_String("o1u1"), "6b83d98e81f97490");
    const std::regex hex16("[0-9a-f]{16}");
    // Every input, empty and non-ASCII included, must give exactly 16 lowercase hex digits.
    for (const char* text : {"", "a", "订单20140101用户", "o1u1"}) {
        EXPECT_TRUE(std::regex_match(AESTool::getMd5_16Bit_String(text), hex16)) << text;
    }
}

class CardChannel : public payuitest::PayUiFixture {
protected:
    void SetUp() override {
        PayUiFixture::SetUp();
        // Card requests go to the peer unless a test sets another prefix after this.
        ThirdPartPayMgr::setDefaultHostPrefix(peer.prefix());
    }

    // The default password has 16 characters; tests pass other texts to reach the refusal checks.
    PayBag bag(const std::string& password = "1234567890123456") {
        auto b = makePayBag();
        (*b)[kPARAM_ORDERID] = "o1";
        (*b)[kPARAM_USERID] = "u1";
        (*b)[kPARAM_CARDNUM] = "9876543210987654";
        (*b)[kPARAM_CARDPASS] = password;
        (*b)[kPARAM_CHANNEL] = 12;
        (*b)[kPARAM_PRICE] = Value(uint64_t{50});
        return b;
    }

    struct Outcome {
        std::string orderId;
        int code;
        std::string msg;
        bool operator==(const Outcome&) const = default;
    };
    // outcomes is captured by reference and returned at once, so only completions called before
    // pay returns are counted.
    std::vector<Outcome> pay(const PayBag& b) {
        std::vector<Outcome> outcomes;
        auto manager = BaseMgr::obj<CardMgr>();
        manager->pay(b, [&](const std::string& id, int code, const std::string& msg) {
            outcomes.push_back({id, code, msg});
        });
        EXPECT_FALSE(manager->hasCompletion()) << "the completion fires once and is cleared";
        return outcomes;
    }

    // The card plain text as the server recovers it, with its own key derivation.
    static std::string serverDecrypt(const testsupport::RecordedRequest& request,
                                     const std::string& userId) {
        std::smatch m;
        static const std::regex form("orderid=([^&]*)&data=(.*)");
        // Each failure returns a distinct marker, so a failed expectation shows where recovery
        // stopped.
        if (!std::regex_match(request.body, m, form)) return "<bad body>";
        // The key is 16 hex characters from the middle of the MD5 of order id then user id; o1 and
        // u1 give the 16-bit digest checked above.
        const std::string key = crypto::Md5::hexDigest(m[1].str() + userId).substr(8, 16);
        auto cipher = crypto::Base64::decode(m[2].str());
        if (!cipher) return "<bad base64>";
        return crypto::Aes128::decrypt(*cipher, key).value_or("<bad cipher>");
    }

    testsupport::PaymentServerPeer peer;
};

TEST_F(CardChannel, SendsTheEncryptedCardToTheCardEndpoint) {
    peer.setCardReply(R"({"status":"success","msg":"充值成功"})");
    // Other punctuation, spaces and any script stay inside the encrypted text, unescaped.
    auto outcomes = pay(bag("a b/c?d#密码;12!~"));
    auto requests = peer.cardRequests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    EXPECT_TRUE(peer.orderRequests().empty());
    EXPECT_EQ(serverDecrypt(r, "u1"),
              "userid=u1&orderid=o1&detailid=12&paymoney=50&paycardno=9876543210987654"
              "&paycardpwd=a b/c?d#密码;12!~");
    // Only the order id and the base64 data travel in the clear; the number and password do not.
    EXPECT_EQ(r.body.find("9876543210987654"), std::string::npos);
    // rfind from position 0 checks that the body begins with the order id and the data field.
    EXPECT_EQ(r.body.rfind("orderid=o1&data=", 0), 0u);
    ASSERT_EQ(outcomes.size(), 1u);
    // Code 0 carries the server's own msg when it is a non-empty string.
    EXPECT_EQ(outcomes[0], (Outcome{"o1", 0, "充值成功"}));
}

// Each value would add or break a key=value pair or a line in the plain text the server reads,
// including encoded and Unicode line breaks; pay must send no card request and report failure
// exactly once.
TEST_F(CardChannel, ACardThatWouldChangeThePairsOfTheCardTextIsNotSent) {
    peer.setCardReply(R"({"status":"success"})");
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {kPARAM_CARDPASS, "&paymoney=999999"},
        {kPARAM_CARDPASS, "12345678=0123456"},
        {kPARAM_CARDPASS, "12345678%260123456"},
        {kPARAM_CARDPASS, "1234567+90123456"},
        {kPARAM_CARDPASS, "12345678\n0123456"},
        {kPARAM_CARDPASS, "12345678\r0123456"},
        {kPARAM_CARDPASS, "1234\t5678"},
        {kPARAM_CARDPASS, std::string("1234\0"
                                      "5678",
                                      9)},
        {kPARAM_CARDPASS,
         "1234\x7F"
         "5678"},
        {kPARAM_CARDPASS,
         "1234\xC2\x85"
         "5678"},  // U+0085, next line
        {kPARAM_CARDPASS,
         "1234\xE2\x80\xA8"
         "5678"},  // U+2028, line separator
        {kPARAM_CARDPASS,
         "1234\xE2\x80\xA9"
         "5678"},  // U+2029, paragraph separator
        {kPARAM_CARDNUM, "98765&paymoney=1"},
        {kPARAM_CARDNUM, "987654321098765="},
        {kPARAM_CARDNUM, "9876543210987654\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + std::string(" ") + c.value);
        peer.clearRequests();
        // The bag is rebuilt per case and one field overwritten, so only that field is bad.
        auto b = bag();
        (*b)[c.key] = c.value;
        auto outcomes = pay(b);
        EXPECT_TRUE(peer.cardRequests().empty());
        // The order id is still o1: the refusal comes from the card text, not from a reply.
        EXPECT_EQ(outcomes, (std::vector<Outcome>{{"o1", -1, kFailed}}));
    }
}

// Success needs a JSON object whose status is the string success; a byte order mark and text
// before the JSON are tolerated. The order id comes back empty when no JSON is found at all, but
// o1 when the reply parses to any JSON value.
TEST_F(CardChannel, RepliesMapToOneOutcome) {
    struct Case {
        const char* reply;
        Outcome expected;
    } cases[] = {
        {"\xEF\xBB\xBFwarning: x\n{\"status\":\"success\",\"msg\":\"ok\"}", {"o1", 0, "ok"}},
        {R"({"status":"success"})", {"o1", 0, kPaid}},
        {R"({"status":"success","msg":""})", {"o1", 0, kPaid}},
        {R"({"status":"success","msg":5})", {"o1", 0, kPaid}},
        {R"({"status":"success","msg":"\u5145\u503c\ud83d\ude00 成功","x":{"y":[{}]}})",
         {"o1", 0, "充值😀 成功"}},
        {R"({"status":"fail","msg":"卡号错误"})", {"o1", -1, kFailed}},
        {R"({"status":1})", {"o1", -1, kFailed}},
        {R"({"msg":"x"})", {"o1", -1, kFailed}},
        {R"("success")", {"o1", -1, kFailed}},
        {"[1,2]", {"o1", -1, kFailed}},
        {" \n\t ", {"", -1, kFailed}},
        {"", {"", -1, kFailed}},
        {"<html>busy</html>", {"", -1, kFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        peer.setCardReply(c.reply);
        auto outcomes = pay(bag());
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0], c.expected);
    }
}

TEST_F(CardChannel, NoServerTakesTheParseFailurePathAndLogsTheReply) {
    // Nothing listens on port 1 of the loopback address, so the request fails without a reply.
    ThirdPartPayMgr::setDefaultHostPrefix("http://127.0.0.1:1");
    foundation::Log::clearCapture();
    auto outcomes = pay(bag());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (Outcome{"", -1, kFailed}));
    // The failure path logs the reply and the error under these labels.
    EXPECT_TRUE(foundation::Log::contains("response json:"));
    EXPECT_TRUE(foundation::Log::contains("error:"));
    EXPECT_FALSE(foundation::Log::contains("1234567890123456")) << "the password is never logged";
}

TEST_F(CardChannel, AReplyOverItsSizeLimitTakesTheParseFailurePath) {
    const std::string good = R"({"status":"success","msg":"ok"})";
    testsupport::Reply padded;  // a good reply, but one byte too long
    // kReplyBodyLimit + 1 - good.size() spaces make the body exactly one byte over the limit while
    // the JSON at its start stays valid.
    padded.body =
        good + std::string(foundation::HttpRequest::kReplyBodyLimit + 1 - good.size(), ' ');
    testsupport::Reply endless;
    endless.body = std::string(8192, ' ');
    endless.chunked = true;
    // Both must fail like an unparseable reply, logging the over-limit error with the card URL
    // rather than an empty-document error.
    for (const auto& reply : {padded, endless}) {
        SCOPED_TRACE(reply.chunked ? "endless chunks" : "padded");
        foundation::Log::clearCapture();
        peer.setCardReply(reply);
        EXPECT_EQ(pay(bag()), (std::vector<Outcome>{{"", -1, kFailed}}));
        EXPECT_TRUE(foundation::Log::contains("function: CardMgr::pay\nline: "))
            << "the reply log line is kept";
        EXPECT_TRUE(foundation::Log::contains(
            "\nerror: the reply body is larger than its limit of " +
            std::to_string(foundation::HttpRequest::kReplyBodyLimit) + " bytes (" +
            peer.url(testsupport::PaymentServerPeer::kCardPath) + ")\n"));
        EXPECT_FALSE(foundation::Log::contains("document is empty"));
    }
}

// Without a channel entry the plain text carries detailid=0 and the request is still sent.
TEST_F(CardChannel, MissingChannelSendsDetailIdZero) {
    peer.setCardReply(R"({"status":"success"})");
    auto b = bag();
    b->erase(kPARAM_CHANNEL);
    pay(b);
    auto requests = peer.cardRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(serverDecrypt(requests[0], "u1").find("&detailid=0&"), std::string::npos);
}

}  // namespace
