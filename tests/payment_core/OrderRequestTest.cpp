/*
 * Exercises the pay manager's order request against a local server peer. The manager posts a form
 * built from the screen's bag and pay type to the order path and parses the reply. On acceptance
 * it builds a new pay bag with the entries that pay type needs. A failure keeps the earlier pay
 * bag and shows the order failure alert. The fixture stores the peer's URL prefix and presents the
 * centre before each test. request() drives one payWithParam, and the test then reads the
 * manager's state and alerts straight away.
 */
#include <gmock/gmock.h>

#include "payment/ServerReply.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Http.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayout.h"
#include "tests/payment_core/PaymentCoreFixture.h"

using foundation::Value;
using paytest::kOrderFailed;
using paytest::PaymentCoreTest;
using testsupport::PaymentServerPeer;

class OrderRequestTest : public PaymentCoreTest {
protected:
    void SetUp() override {
        PaymentCoreTest::SetUp();
        // Without this stored prefix nothing is sent at all, as NoStoredPrefixSendsNothingAndFails
        // shows.
        storePeerPrefix();
        centre = presentCentre();
    }

    // Runs one request of `type` with the given bag; answers the core.
    std::shared_ptr<ThirdPartPayMgr> request(int type, PayBag b) {
        // The same manager is reused across calls in a test unless it is freed. That is how a
        // later request can still see an earlier order.
        auto core = ThirdPartPayMgr::getInstance();
        core->payWithParam(b, type);
        return core;
    }

    std::shared_ptr<ui::NavigationController> centre;
};

TEST_F(OrderRequestTest, TheRequestIsAPlainFormPostToTheOrderPath) {
    request(1, bag(centre));
    auto sent = peer.lastOrderRequest();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->method, "POST");
    EXPECT_EQ(sent->path, PaymentServerPeer::kOrderPath);
    EXPECT_EQ(sent->header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent->header("Cache-Control"), "no-cache");  // a cached order id would be reused
}

TEST_F(OrderRequestTest, TheBodyPerPayTypeWithAndWithoutExtraParameters) {
    struct Case {
        int type;
        Value price;
        Value cardType;  // absent: not in the bag
        std::string extra;
        std::string body;
    };
    // Channel ids by pay type are 1→6, 2→5, 3→4, 4→3, 5 and 6→2, and 7→7. The price goes out as
    // written, so "6.00" stays and 50.0 becomes 50. detailid is the bag's channel entry, or 0 when
    // absent. Extra parameters are appended raw after an ampersand.
    const Case cases[] = {
        {1, Value("6"), Value(), "", "userid=u1&paymoney=6&channelid=6&detailid=0"},
        {2, Value("6.00"), Value(), "", "userid=u1&paymoney=6.00&channelid=5&detailid=0"},
        {3, Value("6"), Value(), "a=1&b=2", "userid=u1&paymoney=6&channelid=4&detailid=0&a=1&b=2"},
        {4, Value("6"), Value(), "x=中文 y",
         "userid=u1&paymoney=6&channelid=3&detailid=0&x=中文 y"},
        {5, Value(30), Value(3), "", "userid=u1&paymoney=30&channelid=2&detailid=3"},
        {6, Value(50), Value(4), "", "userid=u1&paymoney=50&channelid=2&detailid=4"},
        {6, Value(50.0), Value("16"), "k=v", "userid=u1&paymoney=50&channelid=2&detailid=16&k=v"},
        {7, Value("6"), Value(), "", "userid=u1&paymoney=6&channelid=7&detailid=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        peer.clearRequests();
        auto b = bag(centre, "", c.extra);
        (*b)[kPARAM_PRICE] = c.price;
        // The card type is put in the bag only when the case gives one, so the other cases check
        // the default detailid of 0.
        if (!c.cardType.isAbsent()) (*b)[kPARAM_CHANNEL] = c.cardType;
        request(c.type, b);
        auto sent = peer.orderRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body, c.body);
        // Card types go on to the card server, whose refusal alert must be removed before the next
        // case.
        CustomAlert::removeAlert();
    }
}

TEST_F(OrderRequestTest, RepliesAcceptedAndRefused) {
    const std::string card = R"({"status":"success","orderid":"o9"})";
    // A messenger reply whose data carries prepayid, noncestr and then `rest`.
    auto messenger = [](const std::string& rest) {
        return R"({"status":"success","orderid":"o2","data":{"prepayid":"p","noncestr":"n",)" +
               rest + "}}";
    };
    struct Case {
        const char* name;
        int type;
        std::string body;
        int status;
        bool accepted;
    };
    // Text or a byte order mark before the first brace, and white space after the object, are
    // dropped, and the HTTP status is ignored. status must be exactly "success", and orderid must
    // be a non-empty string. The wallet needs a non-empty notifyurl; the messenger needs a
    // non-empty, non-null timestamp and a sign. The bank card needs a string tn, and the web types
    // need a data object. The whole body must be valid UTF-8.
    const Case cases[] = {
        {"bom and text before the object", 5, "\xEF\xBB\xBFnotice: ok\n" + card, 200, true},
        {"trailing white space", 6, card + " \r\n\t\n", 200, true},
        {"card reply without data", 6, card, 200, true},
        {"server error status with a good body", 5, card, 500, true},
        {"wallet", 1, PaymentServerPeer::successReply(1), 200, true},
        {"wallet without notifyurl", 1,
         R"({"status":"success","orderid":"o1","data":{"other":"x"}})", 200, false},
        {"wallet with empty notifyurl", 1,
         R"({"status":"success","orderid":"o1","data":{"notifyurl":""}})", 200, false},
        {"messenger with numeric timestamp", 2,
         messenger(R"("timestamp":1400000000,"package":"k","partnerid":"q","sign":"s")"), 200,
         true},
        {"messenger without timestamp", 2, messenger(R"("package":"k","partnerid":"q","sign":"s")"),
         200, false},
        {"messenger with empty timestamp", 2,
         messenger(R"("timestamp":"","package":"k","partnerid":"q","sign":"s")"), 200, false},
        {"messenger with null timestamp", 2,
         messenger(R"("timestamp":null,"package":"k","partnerid":"q","sign":"s")"), 200, false},
        {"messenger without sign", 2, messenger(R"("timestamp":"1","package":"k","partnerid":"q")"),
         200, false},
        {"bank card", 3, PaymentServerPeer::successReply(3), 200, true},
        {"bank card with numeric tn", 3, R"({"status":"success","orderid":"o","data":{"tn":5}})",
         200, false},
        {"capital SUCCESS", 5, R"({"status":"SUCCESS","orderid":"o9"})", 200, false},
        {"numeric orderid", 5, R"({"status":"success","orderid":123})", 200, false},
        {"empty orderid", 5, R"({"status":"success","orderid":""})", 200, false},
        {"web without data", 4, R"({"status":"success","orderid":"o4"})", 200, false},
        {"web with data as a list", 7, R"({"status":"success","orderid":"o7","data":[]})", 200,
         false},
        {"not json", 5, "<html>busy</html>", 200, false},
        {"broken json", 5, R"({"status":"success","orderid":)", 200, false},
        {"a list", 5, R"([{"status":"success","orderid":"o"}])", 200, false},
        {"empty body", 5, "", 200, false},
        {"white space only", 5, " \n ", 200, false},
        {"invalid utf-8", 5, "{\"status\":\"success\",\"orderid\":\"o\xff\"}", 200, false},
        // The bytes before the first brace would be dropped, but the body as a whole is not text.
        {"invalid utf-8 before a good object", 5, "\xFF\xFE" + card, 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.setOrderReply(c.body, c.status);
        auto b = bag(centre);
        auto core = request(c.type, b);
        if (c.accepted) {
            ASSERT_NE(core->paramPay(), nullptr);
            // An accepted reply yields a new pay bag, not the screen's own.
            EXPECT_NE(core->paramPay(), b);
            // An accepted card order goes on to the card server, which refuses by default.
            const bool card = c.type == 5 || c.type == 6;
            EXPECT_EQ(alertMessage(), card ? "支付出错。" : "");
        } else {
            EXPECT_EQ(core->paramPay(), nullptr);
            EXPECT_EQ(alertMessage(), kOrderFailed);
        }
        EXPECT_EQ(root->presentedViewController(), centre);  // the centre stays open
        CustomAlert::removeAlert();
        // Freed so each case starts with a manager that holds no earlier order.
        ThirdPartPayMgr::freeInstance();
    }
}

TEST_F(OrderRequestTest, AcceptedOrdersAddTheEntriesOfTheirPayType) {
    const std::string stamped =
        R"({"status":"success","orderid":"o2","data":{"prepayid":"wx1","noncestr":"n1",)"
        R"("timestamp":1400000000,"package":"Sign=WXPay","partnerid":"p1","sign":"s1"}})";
    struct Case {
        int type;
        std::string reply;
        std::map<std::string, Value> added;
    };
    // The centre is stored in the bag as a value and must come back out as the same controller.
    const Value nav = controllerValue(centre);
    // The messenger's numeric timestamp is stored as its decimal text, "1400000000". The card type
    // 5 adds only the order id.
    const Case cases[] = {
        {1,
         PaymentServerPeer::successReply(1, "o1"),
         {{kPARAM_ORDERID, "o1"}, {kPARAM_NOTIURL, "http://notify.example/n"}}},
        {2,
         stamped,
         {{kPARAM_ORDERID, "o2"},
          {kPARAM_PREPAYID, "wx1"},
          {kPARAM_NONCESTR, "n1"},
          {kPARAM_TIMESTAMP, "1400000000"},
          {kPARAM_PACKAGE, "Sign=WXPay"},
          {kPARAM_PARTNERID, "p1"},
          {kPARAM_SIGN, "s1"}}},
        {3,
         PaymentServerPeer::successReply(3, "o3"),
         {{kPARAM_ORDERID, "o3"}, {kPARAM_UNIONPAYTN, "201401010000"}}},
        {5, PaymentServerPeer::successReply(5, "o5"), {{kPARAM_ORDERID, "o5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        peer.setOrderReply(c.reply);
        auto b = bag(centre);
        const auto before = *b;
        auto core = request(c.type, b);
        auto pay = core->paramPay();
        ASSERT_NE(pay, nullptr);
        EXPECT_EQ(*b, before);  // the screen's bag is left as it was
        EXPECT_EQ((*pay)[kPARAM_PRODUCTNAME], Value("银两"));
        // The description is the price followed by " 银两", so a price of "6" gives "6 银两".
        EXPECT_EQ((*pay)[kPARAM_PRODUCTDES], Value("6 银两"));
        EXPECT_EQ((*pay)[kPARAM_PRICE], Value("6"));
        EXPECT_EQ((*pay)[kPARAM_USERID], Value("u1"));
        EXPECT_EQ((*pay)[kPARAM_PAYTYPES], before.at(kPARAM_PAYTYPES));
        EXPECT_EQ(controllerFromValue((*pay)[kPARAM_VIEWCTRL]), centre);
        for (const auto& [key, value] : c.added) EXPECT_EQ((*pay)[key], value) << key;
        EXPECT_EQ(core->paramInfo(), b);  // the very bag, not a copy
    }
}

TEST_F(OrderRequestTest, AGameCardOrderDescribesTheChosenAmount) {
    peer.setOrderReply(PaymentServerPeer::successReply(6, "g1"));
    auto b = bag(centre);
    (*b)[kPARAM_PRICE] = Value(50);
    (*b)[kPARAM_CHANNEL] = Value(4);
    (*b)[kPARAM_CARDNUM] = Value("1234");
    (*b)[kPARAM_CARDPASS] = Value("9876");
    auto core = request(6, b);
    ASSERT_NE(core->paramPay(), nullptr);
    auto& pay = *core->paramPay();
    // The description follows the chosen amount, 50. The card fields are carried into the pay bag,
    // while the body sends the card type 4 as detailid.
    EXPECT_EQ(pay[kPARAM_PRODUCTDES], Value("50 银两"));
    EXPECT_EQ(pay[kPARAM_CHANNEL], Value(4));
    EXPECT_EQ(pay[kPARAM_CARDNUM], Value("1234"));
    EXPECT_EQ(pay[kPARAM_CARDPASS], Value("9876"));
    EXPECT_EQ(peer.lastOrderRequest()->body, "userid=u1&paymoney=50&channelid=2&detailid=4");
}

TEST_F(OrderRequestTest, TheReplyIsLoggedAsReceivedAndParseErrorsAreLogged) {
    peer.setOrderReply("  not json at all \n");
    request(5, bag(centre));
    // The log entry names the function and line, then the reply exactly as received, with its
    // leading spaces and trailing newline, then the parse error.
    EXPECT_TRUE(foundation::Log::contains("\nfunction: ThirdPartPayMgr::requestOrder\nline: "));
    EXPECT_TRUE(foundation::Log::contains("\nresponse json: \n  not json at all \n"));
    EXPECT_TRUE(foundation::Log::contains("\nerror: "));
    EXPECT_EQ(alertMessage(), kOrderFailed);
}

TEST_F(OrderRequestTest, AFailedRequestKeepsTheEarlierOrderAndTheNextReplacesIt) {
    peer.setOrderReply(PaymentServerPeer::successReply(5, "first"));
    auto core = request(5, bag(centre));
    ASSERT_NE(core->paramPay(), nullptr);
    auto first = core->paramPay();
    CustomAlert::removeAlert();  // the card server's refusal of the first order

    peer.setOrderReply(R"({"status":"fail"})");
    auto second = bag(centre);
    request(6, second);
    // A refused second request keeps the first pay bag, yet the bag, the type and the alert
    // already reflect the second request.
    EXPECT_EQ(core->paramPay(), first);
    EXPECT_EQ(core->paramInfo(), second);
    EXPECT_EQ(core->type(), 6);
    EXPECT_EQ(alertMessage(), kOrderFailed);
    CustomAlert::removeAlert();

    peer.setOrderReply(PaymentServerPeer::successReply(1, "third"));
    auto third = bag(centre);
    request(1, third);
    EXPECT_EQ(core->type(), 1);
    // After the third request, type() reads 1 while paytype() reads 6, so the two do not move
    // together.
    EXPECT_EQ(core->paytype(), 6);
    EXPECT_EQ(core->paramInfo(), third);
    ASSERT_NE(core->paramPay(), nullptr);
    EXPECT_EQ((*core->paramPay())[kPARAM_ORDERID], Value("third"));
}

TEST_F(OrderRequestTest, APayTypeOutsideTheTableEndsSilentlyAfterAValidReply) {
    peer.setOrderReply(PaymentServerPeer::successReply(5));
    auto core = request(8, bag(centre));
    EXPECT_EQ(peer.orderRequests().size(), 1u);
    // Pay type 8 has no channel id, so 0 is sent. Even a valid reply then ends with no pay bag and
    // no alert.
    EXPECT_EQ(peer.lastOrderRequest()->body, "userid=u1&paymoney=6&channelid=0&detailid=0");
    EXPECT_EQ(core->paramPay(), nullptr);
    EXPECT_EQ(CustomAlert::current(), nullptr);
}

TEST_F(OrderRequestTest, NoServerEndsInTheFailureAlert) {
    // With the peer stopped, the request fails, logs an error and shows the order failure alert.
    peer.stop();
    auto core = request(5, bag(centre));
    EXPECT_EQ(core->paramPay(), nullptr);
    EXPECT_EQ(alertMessage(), kOrderFailed);
    EXPECT_TRUE(foundation::Log::contains("\nerror: "));
}

TEST_F(OrderRequestTest, NoStoredPrefixSendsNothingAndFails) {
    foundation::UserDefaults::standard().removeObject("kORDERURL_PREFIX");
    auto core = request(5, bag(centre));
    EXPECT_TRUE(peer.orderRequests().empty());
    EXPECT_EQ(alertMessage(), kOrderFailed);
}

// Real waiting is the point here: the time-out is shortened for the test.
TEST_F(OrderRequestTest, AServerThatNeverAnswersTimesOut) {
    // The default time-out is 10 s. Shortening it to 0.3 s lets a peer that never answers fail the
    // request in real time, after exactly one request.
    EXPECT_DOUBLE_EQ(ThirdPartPayMgr::orderTimeout(), 10.0);
    ThirdPartPayMgr::setOrderTimeoutForTesting(0.3);
    peer.setNeverAnswer(true);
    auto core = request(5, bag(centre));
    EXPECT_EQ(core->paramPay(), nullptr);
    EXPECT_EQ(alertMessage(), kOrderFailed);
    EXPECT_EQ(peer.orderRequests().size(), 1u);
}

TEST_F(OrderRequestTest, RepliesDecodeNestedAndUnicodeValues) {
    // Escapes, raw UTF-8, a character beyond the basic plane and nesting the core ignores.
    const std::string reply =
        "\xEF\xBB\xBF"
        "提示\n"
        R"({"status":"success","orderid":"\u8ba2\u5355-1","extra":{"list":[1,{"deep":[[]]}]},)"
        R"("data":{"prepayid":"wx\ud83d\ude00","noncestr":"随机 n","timestamp":1400000000.0,)"
        R"("package":"Sign=WXPay","partnerid":"p\"1\\","sign":"s\u00e9","more":{"a":{"b":null}}}})"
        "\r\n\xE3\x80\x80";  // an ideographic space after the object is trimmed
    peer.setOrderReply(reply);
    auto core = request(2, bag(centre));
    ASSERT_NE(core->paramPay(), nullptr);
    auto& pay = *core->paramPay();
    const std::map<std::string, Value> expected = {
        {kPARAM_ORDERID, Value("订单-1")},
        {kPARAM_PREPAYID, Value("wx😀")},
        {kPARAM_NONCESTR, Value("随机 n")},
        {kPARAM_TIMESTAMP, Value("1400000000")},
        {kPARAM_PACKAGE, Value("Sign=WXPay")},
        {kPARAM_PARTNERID, Value("p\"1\\")},
        {kPARAM_SIGN, Value("sé")},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(pay[key], value) << key;
}

TEST_F(OrderRequestTest, OnlyTheStartOfALargeReplyIsLogged) {
    const std::string head = R"({"status":"success","orderid":"o9","pad":")";
    // A good reply of `bytes`, with `middle` at byte `at` of its padding.
    auto padded = [&](size_t bytes, size_t at, const std::string& middle) {
        // The reply is exactly `bytes` long: head, then 'p' padding, then the closing quote and
        // brace. `middle` overwrites the padding at byte `at`.
        std::string reply = head + std::string(bytes - head.size() - 2, 'p') + "\"}";
        reply.replace(at, middle.size(), middle);
        return reply;
    };
    const size_t logged = ServerReply::kLoggedBytes;
    // With a logged size L, a reply of L+1 bytes leaves 1 byte out, and one of exactly L is logged
    // whole with no note. In the 100 KB reply, a two-character, six-byte text starting at L−1
    // straddles the cut. The log therefore stops before it, at L−1 bytes, and the note counts the
    // 102400 − (L−1) bytes left out.
    const struct {
        const char* what;
        std::string reply;
        size_t leftOut;  // 0: logged whole
    } cases[] = {
        {"100 KB, a character across the cut", padded(100 * 1024, logged - 1, "数据"),
         100 * 1024 - (logged - 1)},
        {"one byte over", padded(logged + 1, 0, ""), 1},
        {"exactly the logged size", padded(logged, 0, ""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        peer.setOrderReply(c.reply);
        foundation::Log::clearCapture();
        auto core = request(5, bag(centre));
        EXPECT_NE(core->paramPay(), nullptr);
        std::string line;
        for (const auto& l : foundation::Log::captured()) {
            if (l.find("requestOrder\nline: ") != std::string::npos &&
                l.find("response json:") != std::string::npos) {
                line = l;
            }
        }
        ASSERT_FALSE(line.empty());
        // Cutting on a character boundary keeps the log line valid UTF-8.
        EXPECT_TRUE(foundation::Strings::isValidUtf8(line));
        const size_t start = line.find(head);
        ASSERT_NE(start, std::string::npos);
        const std::string note =
            c.leftOut ? "... (" + std::to_string(c.leftOut) + " more bytes not logged)" : "";
        // From the reply's start, the log holds the first size − leftOut bytes of the reply,
        // followed by the note if any bytes were left out.
        EXPECT_EQ(line.substr(start), c.reply.substr(0, c.reply.size() - c.leftOut) + note);
    }
}

TEST_F(OrderRequestTest, AReplyOverItsSizeLimitFailsAsAnUnreadableReply) {
    const std::string good = PaymentServerPeer::successReply(1);
    // Builds an 8192-byte good reply with the declared length and the chunked flag set as given.
    auto streamed = [&](std::optional<size_t> declared, bool chunked) {
        testsupport::Reply reply;
        reply.body = good + std::string(8192 - good.size(), ' ');
        reply.declaredLength = declared;
        reply.chunked = chunked;
        return reply;
    };
    const size_t limit = foundation::HttpRequest::kReplyBodyLimit;
    testsupport::Reply padded;  // a good reply, but one byte too long
    // Exactly limit + 1 bytes: the good reply followed by spaces that parsing alone would accept.
    padded.body = good + std::string(limit + 1 - good.size(), ' ');
    struct Case {
        const char* name;
        testsupport::Reply reply;
    } cases[] = {
        {"a good reply padded past the limit", padded},
        {"declared over the limit", streamed(limit + 1, false)},
        {"endless chunks", streamed(std::nullopt, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::Log::clearCapture();
        peer.setOrderReply(c.reply);
        auto core = request(1, bag(centre));
        EXPECT_EQ(core->paramPay(), nullptr);
        EXPECT_EQ(alertMessage(), kOrderFailed);
        EXPECT_TRUE(foundation::Log::contains("\nresponse json: \n"));
        // The error line says why there is no reply, not that the reply was empty.
        EXPECT_THAT(foundation::Log::captured(),
                    testing::Contains(testing::AllOf(
                        testing::HasSubstr("function: ThirdPartPayMgr::requestOrder\n"),
                        testing::EndsWith("\nerror: the reply body is larger than its limit of " +
                                          std::to_string(limit) + " bytes (" +
                                          peer.url(PaymentServerPeer::kOrderPath) + ")\n"))));
        // An over-limit body must not be reported as an empty document.
        EXPECT_FALSE(foundation::Log::contains("document is empty"));
        CustomAlert::removeAlert();
        ThirdPartPayMgr::freeInstance();
    }
}

// The card server's message goes to the success toast whole, but only what the toast's box can
// show is measured and drawn, however long the message.
TEST_F(OrderRequestTest, ACardMessageTenTimesTheTextBudgetToastsAtTheCostOfItsBox) {
    // The laid-out character budget; each message is built to at least ten times it.
    constexpr size_t kBudget = foundation::budget::kLaidOutChars;
    struct Case {
        const char* name;
        std::string piece;  // as the reply's JSON writes it
        size_t chars;       // characters of the piece
    } cases[] = {
        {"short lines", "成功\\n", 3},
        {"one unbroken word", "a", 1},
        {"one paragraph", "充值成功，50元已到账。", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string msg;
        // Whole pieces are appended until the character count reaches 10 × kBudget. "成功\\n" counts
        // as three characters once the JSON escape becomes a newline.
        for (size_t chars = 0; chars < 10 * kBudget; chars += c.chars) msg += c.piece;
        peer.setOrderReply(PaymentServerPeer::successReply(6, "g1"));
        peer.setCardReply(R"({"status":"success","msg":")" + msg + R"("})");
        auto b = bag(centre);
        (*b)[kPARAM_CHANNEL] = Value(4);
        (*b)[kPARAM_CARDNUM] = Value("1234567890");
        (*b)[kPARAM_CARDPASS] = Value("0987654321");
        // The layout counters are reset just before the request, so only this message's toast is
        // counted.
        ui::resetTextLayoutLoad();
        request(6, b);
        advance(1);  // the centre's dismissal, then the toast
        ASSERT_FALSE(ThirdPartPayMgr::hasInstance()) << "the payment ended";
        ASSERT_GE(toastText().size(), 10 * kBudget) << "the toast holds the whole message";
        ASSERT_TRUE(ui::Renderer::renderToImage(*window, 1));
        EXPECT_GE(ui::textLayoutLoad().layouts, 2u) << "measured and drawn";
        // However long the message, no single layout takes more than four times the budget in
        // bytes.
        EXPECT_LE(ui::textLayoutLoad().mostBytes, 4 * kBudget);
        ui::Toast::dismissCurrent();
        // The successful payment dismissed the centre, so the next case presents a new one.
        centre = presentCentre();
    }
}

TEST_F(OrderRequestTest, ACardTheCardTextCannotCarryGetsNoOrder) {
    peer.setOrderReply(PaymentServerPeer::successReply(6, "g1"));
    // Each value carries an ampersand, an equals sign, a newline, a percent escape or a paragraph
    // separator. For both card pay types, such a value must stop the order before any request is
    // made.
    struct Case {
        int type;
        const char* key;
        std::string value;
    } cases[] = {
        {6, kPARAM_CARDPASS, "1234&paymoney=1"},
        {6, kPARAM_CARDNUM, "1234=5678"},
        {5, kPARAM_CARDPASS, "1234\n5678"},
        {5, kPARAM_CARDNUM, "12%2634"},
        {6, kPARAM_CARDPASS,
         "1234\xE2\x80\xA9"
         "5678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        peer.clearRequests();
        auto b = bag(centre);
        (*b)[kPARAM_CHANNEL] = Value(4);
        (*b)[kPARAM_CARDNUM] = Value("1234567890");
        (*b)[kPARAM_CARDPASS] = Value("0987654321");
        (*b)[c.key] = Value(c.value);
        auto core = request(c.type, b);
        // No request at all reaches the peer, not even the order request.
        EXPECT_TRUE(peer.requests().empty());
        EXPECT_EQ(core->paramPay(), nullptr);
        EXPECT_EQ(alertMessage(), "支付出错。");
        CustomAlert::removeAlert();
        ThirdPartPayMgr::freeInstance();
    }
}
