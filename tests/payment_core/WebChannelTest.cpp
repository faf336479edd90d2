/*
 * Tests the web payment channels. It covers the `BaseMgr` completion contract and how `Mo9Mgr` and
 * `YibaoMgr` turn a bag's web address into a URL and into the shared `PurchaseWeb` screen's
 * address. With the fixture's server peer, it also covers how an accepted order for either web
 * channel pushes that screen onto the presented centre. Managers come from `BaseMgr::obj<T>()`.
 * Each manager keeps the bag it was paid with until the next payment, and the core's bag is the
 * same object its channel manager holds.
 */
#include <gmock/gmock.h>

#include "payment/channels/BaseMgr.h"
#include "payment/channels/Mo9Mgr.h"
#include "payment/channels/YibaoMgr.h"
#include "payment/screens/PurchaseWeb.h"
#include "tests/payment_core/PaymentCoreFixture.h"

using foundation::Value;
using paytest::PaymentCoreTest;
using testsupport::PaymentServerPeer;

namespace {

// A bag holding only the web address, with no presenting controller, so a manager's `pay` sets the
// address without pushing anything.
PayBag webBag(const std::string& address) {
    auto b = makePayBag();
    (*b)[kPARAM_WEB_URL] = Value(address);
    return b;
}

// Turns an optional URL into its absolute text so cases compare plain strings; no URL stays
// `nullopt`.
std::optional<std::string> addressOf(const std::optional<foundation::Url>& url) {
    if (!url) return std::nullopt;
    return url->absoluteString();
}

}  // namespace

// `payEnd` hands the order id, code and message to the completion once. It then clears the
// completion, so a second `payEnd` reaches no one.
TEST(WebChannelBase, ACompletionFiresOnceAndIsThenCleared) {
    auto mgr = BaseMgr::obj<BaseMgr>();
    EXPECT_FALSE(mgr->hasCompletion());
    std::vector<std::string> calls;
    auto b = makePayBag();
    mgr->pay(b, [&](const std::string& id, int code, const std::string& msg) {
        calls.push_back(id + "/" + std::to_string(code) + "/" + msg);
    });
    EXPECT_EQ(mgr->paramPay(), b);  // the very bag
    mgr->payEnd("o1", 0, "ok");
    // This end is dropped because the first one already cleared the completion.
    mgr->payEnd("o1", -1, "again");
    EXPECT_EQ(calls, std::vector<std::string>{"o1/0/ok"});
    EXPECT_TRUE(mgr->callbacks().empty());
    EXPECT_EQ(mgr->paramPay(), b);  // the bag stays until the next payment
}

// A later `pay` with a null completion replaces the bag but keeps the earlier completion, which
// then fires once on the next `payEnd`.
TEST(WebChannelBase, PayWithoutACompletionKeepsTheEarlierOne) {
    auto mgr = BaseMgr::obj<BaseMgr>();
    int fired = 0;
    mgr->pay(makePayBag(), [&](const std::string&, int, const std::string&) { ++fired; });
    auto second = makePayBag();
    // The null completion is not stored over the earlier one.
    mgr->pay(second, nullptr);
    EXPECT_EQ(mgr->paramPay(), second);
    mgr->payEnd("", 2, "");
    EXPECT_EQ(fired, 1);
}

// The completion drops the only owner of its manager while `payEnd` is still running.
TEST(WebChannelBase, ACompletionThatReleasesItsManagerIsSafe) {
    auto mgr = BaseMgr::obj<BaseMgr>();
    int fired = 0;
    mgr->pay(makePayBag(), [&](const std::string&, int, const std::string&) {
        ++fired;
        mgr.reset();  // as the core's pay end releases the core and its managers
    });
    // `payEnd` is called through a raw pointer because the shared handle becomes null inside the
    // completion; the test checks it ran once.
    BaseMgr* raw = mgr.get();
    raw->payEnd("", 0, "");
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(mgr, nullptr);
}

// The base class yields no web URL. `obj<Mo9Mgr>()` returns a `Mo9Mgr` with no completions and no
// bag yet.
TEST(WebChannelBase, TheBaseAnswersNoAddressAndManagersAreOfTheirClass) {
    EXPECT_FALSE(BaseMgr::obj<BaseMgr>()->webUrl().has_value());
    auto mo9 = BaseMgr::obj<Mo9Mgr>();
    EXPECT_TRUE(mo9->callbacks().empty());
    EXPECT_EQ(mo9->paramPay(), nullptr);
    EXPECT_NE(dynamic_cast<Mo9Mgr*>(mo9.get()), nullptr);
}

// Mo9 percent-escapes the address, for example `name=a b` becomes `name=a%20b` and quotes become
// `%22`. Yibao yields a URL only when the address is usable as given. An empty address yields none
// for both.
TEST(WebChannelAddress, Mo9EscapesWhileYibaoTakesTheAddressAsItIs) {
    struct Case {
        std::string address;
        std::optional<std::string> mo9;
        std::optional<std::string> yibao;
    };
    // The non-ASCII case shows Mo9 escaping each UTF-8 byte of the value; Yibao gives no URL for
    // it.
    const Case cases[] = {
        {"http://pay.example/p?a=1&b=2", "http://pay.example/p?a=1&b=2",
         "http://pay.example/p?a=1&b=2"},
        {"http://pay.example/p?name=a b", "http://pay.example/p?name=a%20b", std::nullopt},
        {"http://pay.example/p?n=银两", "http://pay.example/p?n=%E9%93%B6%E4%B8%A4", std::nullopt},
        {"http://pay.example/p?q=\"x\"", "http://pay.example/p?q=%22x%22", std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto mo9 = BaseMgr::obj<Mo9Mgr>();
        auto yibao = BaseMgr::obj<YibaoMgr>();
        auto b = webBag(c.address);
        // No navigation controller in the bag: the address is set, nothing is pushed.
        mo9->pay(b, nullptr);
        EXPECT_EQ(addressOf(mo9->webUrl()), c.mo9);
        EXPECT_EQ(addressOf(yibao->webUrl()), std::nullopt);  // no bag yet
        yibao->pay(b, nullptr);
        EXPECT_EQ(addressOf(yibao->webUrl()), c.yibao);
        // Yibao also sets the shared web screen's address, which is the empty string when no URL
        // was made.
        EXPECT_EQ(PurchaseWeb::getInstance()->url(), c.yibao.value_or(""));
    }
    // The shared web screen is freed so it doesn't carry its address into later tests.
    PurchaseWeb::freeInstance();
}

class WebChannelTest : public PaymentCoreTest {
protected:
    // Every test in this fixture has the peer's prefix stored and a page served at `/pay/page` for
    // order replies to point at.
    void SetUp() override {
        PaymentCoreTest::SetUp();
        storePeerPrefix();
        peer.servePage("/pay/page", "<html><body>pay here</body></html>");
    }
};

TEST_F(WebChannelTest, AnAcceptedWebOrderPushesTheWebScreenOntoTheCentre) {
    // Runs the same order flow once for each web channel type, with a fresh centre and core each
    // pass.
    for (int type : {kPAYTYPE_MO9, kPAYTYPE_YIBAO}) {
        SCOPED_TRACE(type);
        auto centre = presentCentre();
        const std::string page = peer.url("/pay/page");
        peer.setOrderReply(PaymentServerPeer::successReply(type, "w1", page));
        auto core = ThirdPartPayMgr::getInstance();
        // The order reply carries the page address. After a second of clock, the web screen shows
        // it on top of the centre with no alert.
        core->payWithParam(bag(centre), type);
        advance(1.0);

        auto web = PurchaseWeb::getInstance();
        EXPECT_EQ(web->url(), page);
        EXPECT_EQ(centre->topViewController(), web);
        EXPECT_EQ(CustomAlert::current(), nullptr);
        // The channel's manager shares the core's bag, and that bag has gained the page address
        // under `kPARAM_WEB_URL`.
        auto manager = type == kPAYTYPE_MO9 ? std::static_pointer_cast<BaseMgr>(core->mo9())
                                            : std::static_pointer_cast<BaseMgr>(core->yibao());
        EXPECT_EQ(manager->paramPay(), core->paramPay());
        EXPECT_EQ((*core->paramPay())[kPARAM_WEB_URL], Value(page));

        // The player closes the web screen: the payment ends with 0xffff.
        core->payEnd((*core->paramPay())[kPARAM_ORDERID].stringValue(), kPAYEND_CLOSED, "");
        // After the close and with the test's own handles dropped, the clock run leaves nothing
        // presented and no core singleton.
        core.reset();
        web.reset();
        advance(1.0);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
        // The toast left by the ending is dismissed so the next pass starts without one.
        ui::Toast::dismissCurrent();
    }
}

// Two orders on channel 7 with different pages reuse one manager, and the web screen shows the
// second page.
TEST_F(WebChannelTest, PayingTwiceOnTheSameChannelSetsTheAddressAnew) {
    auto centre = presentCentre();
    auto core = ThirdPartPayMgr::getInstance();
    peer.setOrderReply(PaymentServerPeer::successReply(7, "w1", peer.url("/pay/page?n=1")));
    core->payWithParam(bag(centre), 7);
    advance(1.0);
    auto mgr = core->yibao();
    // The web screen is popped between orders so that the second push can be seen on top again.
    centre->popViewControllerAnimated(false);
    advance(0.5);

    peer.setOrderReply(PaymentServerPeer::successReply(7, "w2", peer.url("/pay/page?n=2")));
    core->payWithParam(bag(centre), 7);
    advance(1.0);
    EXPECT_EQ(core->yibao(), mgr);  // one manager per core
    EXPECT_EQ(PurchaseWeb::getInstance()->url(), peer.url("/pay/page?n=2"));
    EXPECT_EQ(centre->topViewController(), PurchaseWeb::getInstance());
}

// With no controller in the bag, or with a plain controller that isn't a navigation controller,
// the URL is still set but nothing is pushed. The centre keeps its single controller.
TEST_F(WebChannelTest, ABagWithoutANavigationControllerShowsNothing) {
    auto centre = presentCentre();
    auto plain = std::make_shared<ui::ViewController>();
    for (auto host : {std::shared_ptr<ui::ViewController>(), plain}) {
        auto b = webBag(peer.url("/pay/page"));
        if (host) (*b)[kPARAM_VIEWCTRL] = controllerValue(host);
        auto mgr = BaseMgr::obj<Mo9Mgr>();
        mgr->pay(b, nullptr);
        advance(1.0);
        EXPECT_EQ(PurchaseWeb::getInstance()->url(), peer.url("/pay/page"));
        // Only the centre's own first controller remains, so no web screen was pushed onto it.
        EXPECT_EQ(centre->viewControllers().size(), 1u);
        EXPECT_EQ(root->presentedViewController(), centre);
    }
}
