/*
 * Exercises the purchase SDK's entry points: parsing of pay-type text, the script `pay` selector
 * reached through the reflection bridge, and the native `pay` call. Each fixture test runs the
 * manual clock with `advance()` so that presentation can settle. It then inspects the navigation
 * controller presented over the root, the start screen's parameter bag and the `ThirdPartPayMgr`
 * singleton. Further cases cover refused arguments and their log lines, refusal of a second
 * presentation, a frame nib that can't be loaded, relaying to the outside callback, window
 * orientation answers, and an opened URL that arrives while no payment is running.
 */
#include <gmock/gmock.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/scripting/ReflectionBridge.h"
#include "payment/purchasesdk.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "tests/payment_core/PaymentCoreFixture.h"

using cocos2d::ReflectionBridge;
using foundation::Value;
using paytest::PaymentCoreTest;

namespace {

// Script selector taking five arguments in this order: product name, price, user id, pay-type text
// and extra order parameters. The bag checks below map them in that order.
constexpr const char* kPay = "pay:price:userid:payTypeString:otherOrderParams:";

// Registers the SDK's script methods on every call, so each test reaches the bridge with the
// `purchasesdk` selectors in place whatever ran before it. The bridge's optional result is passed
// back untouched.
std::optional<ReflectionBridge::Result> callScript(const std::string& selector,
                                                   std::vector<Value> args) {
    purchasesdk::registerScriptMethods();
    return ReflectionBridge::instance().call("purchasesdk", selector, std::move(args));
}

}  // namespace

// The cases set out the parse rules. The text is split on commas and each piece yields its leading
// signed integer, so `"7x"` gives 7 and `" 4"` gives 4. An empty piece or one with no leading
// digits gives 0, so `"x7"`, `""` and a trailing comma all give 0. Absent text gives an empty list
// rather than a zero.
TEST(PayEntryParse, PayTypeTextsBecomeListsByIntegerValue) {
    struct Case {
        std::optional<std::string> text;
        std::vector<int> expected;
    };
    // In `"1,,3"` the empty middle piece still takes a place in the list, so the result keeps
    // three entries, the middle one being 0.
    const Case cases[] = {
        {"1,2,3,4,5,6,7", {1, 2, 3, 4, 5, 6, 7}},
        {" 4", {4}},
        {"abc", {0}},
        {"", {0}},
        {"1,,3", {1, 0, 3}},
        {"1,2,", {1, 2, 0}},
        {"-2,+7,7x,x7", {-2, 7, 7, 0}},
        // Beyond the int range a piece holds at the range's end and so names no channel.
        {"4294967297,4294967302", {INT_MAX, INT_MAX}},
        {"-4294967291,2147483648", {INT_MIN, INT_MAX}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(purchasesdk::parsePayTypes(c.text), c.expected) << c.text.value_or("<none>");
    }
}

class PayEntryTest : public PaymentCoreTest {
protected:
    // Returns null both when nothing is presented over the root and when the presented controller
    // is not a navigation controller, because `dynamic_pointer_cast` yields null on a class
    // mismatch.
    std::shared_ptr<ui::NavigationController> shownCentre() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    }
};

// A script pay presents a navigation controller with a hidden bar over the root. The start screen
// is its first controller, and that screen holds a bag built from the five arguments.
TEST_F(PayEntryTest, ScriptPayBuildsTheStartBagAndPresentsTheCentre) {
    auto result = callScript(
        kPay, {Value("元宝礼包"), Value("6.00"), Value("u1"), Value("1,4,7"), Value("a=1&b=2")});
    ASSERT_TRUE(result.has_value());
    // Half a second of manual clock lets the presentation finish before anything is looked at.
    advance(0.5);

    auto centre = shownCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->isNavigationBarHidden());
    auto start = PurchaseStartCtrl::getInstance();
    ASSERT_EQ(centre->viewControllers().front(), start);

    auto bag = start->paramInfo();
    ASSERT_NE(bag, nullptr);
    // Six entries: the five script arguments, with the pay-type text turned into an integer list,
    // plus the presenting controller.
    EXPECT_EQ(bag->size(), 6u);
    EXPECT_EQ((*bag)[kPARAM_PAYTYPES], Value(foundation::ValueList{1, 4, 7}));
    EXPECT_EQ((*bag)[kPARAM_PRODUCTNAME], Value("元宝礼包"));
    EXPECT_EQ((*bag)[kPARAM_PRICE], Value("6.00"));
    EXPECT_EQ((*bag)[kPARAM_USERID], Value("u1"));
    EXPECT_EQ((*bag)[kPARAM_ORDER_PARAM], Value("a=1&b=2"));
    EXPECT_EQ(controllerFromValue((*bag)[kPARAM_VIEWCTRL]), centre);
    // The core holds a relay but no bag until a channel is picked.
    ASSERT_TRUE(ThirdPartPayMgr::hasInstance());
    EXPECT_TRUE(ThirdPartPayMgr::getInstance()->hasPayEndCallback());
    EXPECT_EQ(ThirdPartPayMgr::getInstance()->paramInfo(), nullptr);
}

// Checks how the stored prefix moves between the script setter, the script getter and a script
// pay.
TEST_F(PayEntryTest, ScriptPayReplacesAScriptPrefixWithTheProductServer) {
    auto fresh = callScript("getDefaultHostPrefix", {});
    ASSERT_TRUE(fresh.has_value());
    // Before anything is set, the script getter answers an absent value rather than an empty text.
    EXPECT_TRUE(fresh->objectValue().isAbsent());

    callScript("setDefaultHostPrefix:", {Value("http://elsewhere.example")});
    EXPECT_EQ(purchasesdk::getDefaultHostPrefix(), "http://elsewhere.example");
    // Setting an empty prefix is ignored, and the earlier value stays.
    callScript("setDefaultHostPrefix:", {Value("")});
    EXPECT_EQ(purchasesdk::getDefaultHostPrefix(), "http://elsewhere.example");

    // After a script pay, the getter answers `peer.prefix()`, which the fixture stored in
    // `Settings` under `defaultHostPrefix`. This replaces the value the script set.
    callScript(kPay, {Value("p"), Value("6"), Value("u1"), Value("4"), Value("")});
    auto after = callScript("getDefaultHostPrefix", {});
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->objectValue(), Value(peer.prefix()));
}

// Each case breaks one argument: one argument too few, an absent price, no arguments at all, a
// bool as the user id, or a dictionary as the pay types. The argument named in the case must
// appear in the log.
TEST_F(PayEntryTest, MissingOrWrongArgumentsRefuseThePaymentWithALogLine) {
    struct Case {
        std::vector<Value> args;
        std::string named;
    };
    const Case cases[] = {
        {{Value("p"), Value("6"), Value("u1"), Value("4")}, "otherOrderParams"},
        {{Value("p"), Value(), Value("u1"), Value("4"), Value("")}, "price"},
        {{}, "productName"},
        {{Value("p"), Value("6"), Value(true), Value("4"), Value("")}, "userid"},
        {{Value("p"), Value("6"), Value("u1"), Value(foundation::ValueDict{}), Value("")},
         "payTypeString"},
    };
    for (const auto& c : cases) {
        foundation::Log::clearCapture();
        auto result = callScript(kPay, c.args);
        // The bridge still returns a result; the refusal shows only through the log and the empty
        // screen.
        ASSERT_TRUE(result.has_value());
        advance(0.5);
        EXPECT_EQ(root->presentedViewController(), nullptr) << c.named;
        EXPECT_TRUE(foundation::Log::contains("argument " + c.named)) << c.named;
        // A refused call leaves the prefix unset, unlike the accepted script pay in the test
        // above.
        EXPECT_FALSE(purchasesdk::getDefaultHostPrefix().has_value()) << c.named;
    }
}

// Floats given for text arguments arrive in their text form with no fractional part. For example,
// `6.0f` becomes `"6"` and `12345.0f` becomes `"12345"`.
TEST_F(PayEntryTest, ANumberWhereATextIsExpectedIsTakenInItsTextForm) {
    callScript(kPay, {Value("p"), Value(6.0f), Value(12345.0f), Value("4"), Value("")});
    advance(0.5);
    ASSERT_NE(shownCentre(), nullptr);
    auto bag = PurchaseStartCtrl::getInstance()->paramInfo();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ((*bag)[kPARAM_PRICE], Value("6"));
    EXPECT_EQ((*bag)[kPARAM_USERID], Value("12345"));
}

// The native `pay` returns `true` when it presents the centre and `false` when it refuses.
TEST_F(PayEntryTest, ASecondPresentationWhileShownIsRefused) {
    ASSERT_TRUE(purchasesdk::pay("p", "6", "u1", std::optional<std::string>("4"), ""));
    advance(0.5);
    auto first = shownCentre();
    ASSERT_NE(first, nullptr);
    auto firstBag = PurchaseStartCtrl::getInstance()->paramInfo();

    foundation::Log::clearCapture();
    // While the first centre is shown, the second call returns `false`. It leaves the same centre
    // and the very same bag in place and logs the refusal.
    EXPECT_FALSE(purchasesdk::pay("q", "8", "u2", std::optional<std::string>("7"), ""));
    advance(0.5);
    EXPECT_EQ(shownCentre(), first);
    EXPECT_EQ(PurchaseStartCtrl::getInstance()->paramInfo(), firstBag);
    EXPECT_TRUE(foundation::Log::contains("second presentation refused"));

    // Once the centre is gone a new payment presents again.
    first->dismissViewControllerAnimated(false);
    advance(0.5);
    // Before paying again, the core singleton is freed and the test drops its own handle to the
    // dismissed centre.
    ThirdPartPayMgr::freeInstance();
    first.reset();
    EXPECT_TRUE(purchasesdk::pay("q", "8", "u2", std::optional<std::string>("7"), ""));
    advance(0.5);
    EXPECT_NE(shownCentre(), nullptr);
}

// Covers a missing nib, text that isn't JSON, no `view` outlet, and an unknown outlet after a
// valid view. Each one must fail the presentation and report an error through the payment
// callback.
TEST_F(PayEntryTest, AFrameThatCannotBeLoadedIsNotShownAndTheGameHearsOfTheFailure) {
    // The product bundle copied, so that its payment frame nib can be taken away or damaged.
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(home.path()) / "bundle";
    fs::copy(VELLIMOR_SOURCE_DIR "/Resources", bundle, fs::copy_options::recursive);
    ASSERT_TRUE(foundation::Bundle::main().load(bundle.string()));
    // The nib's file name comes from `PurchaseViewCtrl::frameNibName` plus `.json`, inside the
    // copied bundle that was loaded as the main bundle.
    const fs::path nib = bundle / "nibs" / (PurchaseViewCtrl::frameNibName() + ".json");
    const fs::path original = bundle / "frame.json.orig";
    // An intact copy is kept beside the bundle so the frame can be restored after the broken
    // cases.
    fs::copy_file(nib, original);

    // Collects every code and message the outside callback hears, to compare against exactly one
    // error report per case.
    std::vector<std::pair<int, std::string>> seen;
    purchasesdk::setPaymentCallback(
        [&](int code, const std::string& msg) { seen.emplace_back(code, msg); });
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: the file is missing
    } cases[] = {
        {"missing", std::nullopt},
        {"not json", "{\"objects\": ["},
        {"no view outlet", R"({"objects": []})"},
        {"an unknown outlet after the view",
         R"({"objects": [{"class": "View", "id": "r", "frame": [0, 0, 10, 10]}],)"
         R"( "ownerOutlets": {"view": "r", "zzNoSuchOutlet": "r"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The nib is always removed first and then written only when the case has text, so the
        // `missing` case leaves no file at all.
        fs::remove(nib);
        if (c.text) std::ofstream(nib, std::ios::binary) << *c.text;
        seen.clear();
        foundation::Log::clearCapture();
        // Each failed attempt returns `false`, presents nothing, reports `kPAYEND_ERROR` once with
        // the fixed error text, and logs that the centre is not shown.
        EXPECT_FALSE(purchasesdk::pay("p", "6", "u1", std::optional<std::string>("1,4,7"), ""));
        advance(0.5);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{kPAYEND_ERROR, "支付出错。"}}));
        EXPECT_TRUE(foundation::Log::contains("payment centre is not shown"));
    }

    // Once the frame is whole again the centre opens: no failed attempt counts as shown.
    fs::remove(nib);
    fs::copy_file(original, nib);
    seen.clear();
    EXPECT_TRUE(purchasesdk::pay("p", "6", "u1", std::optional<std::string>("1,4,7"), ""));
    advance(0.5);
    auto centre = shownCentre();
    ASSERT_NE(centre, nullptr);
    auto start = PurchaseStartCtrl::getInstance();
    // With the frame restored, the start screen records no nib failure and its `rightContainer`
    // outlet is connected.
    EXPECT_FALSE(start->nibLoadFailed());
    EXPECT_NE(start->rightContainer, nullptr);
    EXPECT_TRUE(seen.empty());
}

// The relay set on the core forwards pay ends to the callback given to `setPaymentCallback`, and
// only while that callback is set.
TEST_F(PayEntryTest, TheRelayReachesTheOutsideCallbackOnlyWhileOneIsSet) {
    std::vector<std::pair<int, std::string>> seen;
    purchasesdk::setPaymentCallback(
        [&](int code, const std::string& msg) { seen.emplace_back(code, msg); });
    purchasesdk::pay("p", "6", "u1", std::vector<int>{4}, "");
    // `kPAYEND_CANCEL` reaches the outside callback as code 2, and the empty message stays empty.
    ThirdPartPayMgr::getInstance()->callPayEndCallback(kPAYEND_CANCEL, "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(2, std::string()));

    // Setting a null callback empties the SDK's callback list, so a later cancel through the same
    // core reaches nobody.
    purchasesdk::setPaymentCallback(nullptr);
    EXPECT_TRUE(purchasesdk::getInstance()->callbacks().empty());
    ThirdPartPayMgr::getInstance()->callPayEndCallback(kPAYEND_CANCEL, "");
    EXPECT_EQ(seen.size(), 1u);
}

// Unlike the script entry, the native `pay` keeps a prefix set directly on `ThirdPartPayMgr`.
TEST_F(PayEntryTest, TheNativeEntryLeavesTheStoredPrefixAlone) {
    ThirdPartPayMgr::setDefaultHostPrefix("http://mine.example");
    purchasesdk::pay("p", "6", "u1", std::vector<int>{1, 2}, "");
    EXPECT_EQ(purchasesdk::getDefaultHostPrefix(), "http://mine.example");
}

// The answer depends on the two windows passed in and on what the root presents.
TEST_F(PayEntryTest, OrientationAnswers) {
    auto other = ui::Window::create(ui::Screen::main().bounds());
    // When the second window differs from the first, the answer is 26. For the same window it is
    // 24 with nothing presented, 26 while the centre is presented, and 24 again once it is
    // dismissed.
    EXPECT_EQ(purchasesdk::supportedInterfaceOrientationsForWindow(window.get(), other.get()), 26u);
    EXPECT_EQ(purchasesdk::supportedInterfaceOrientationsForWindow(window.get(), window.get()),
              24u);

    auto centre = presentCentre();
    EXPECT_EQ(purchasesdk::supportedInterfaceOrientationsForWindow(window.get(), window.get()),
              26u);
    centre->dismissViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(purchasesdk::supportedInterfaceOrientationsForWindow(window.get(), window.get()),
              24u);

    // A window whose root controller is itself presented by another controller.
    auto presented = std::make_shared<ui::ViewController>();
    root->presentViewController(presented, false);
    advance(0.1);
    ASSERT_EQ(presented->presentingViewController(), root);
    ASSERT_EQ(presented->presentedViewController(), nullptr);
    auto second = ui::Window::create(ui::Screen::main().bounds());
    second->setRootViewController(presented);
    // The second window's root controller is one that the first window's root presents, and this
    // too answers 26.
    EXPECT_EQ(purchasesdk::supportedInterfaceOrientationsForWindow(second.get(), second.get()),
              26u);
}

// An opened URL with the app's own bundle identifier as its scheme, arriving while no payment is
// running, creates the core singleton. It presents no controller and shows no alert.
TEST_F(PayEntryTest, AnOpenedUrlWithNoPaymentCreatesACoreAndChangesNothingOnScreen) {
    ASSERT_FALSE(ThirdPartPayMgr::hasInstance());
    purchasesdk::handleUrlCallback(foundation::Bundle::main().bundleIdentifier() +
                                   "://safepay/?result=9000");
    EXPECT_TRUE(ThirdPartPayMgr::hasInstance());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(CustomAlert::current(), nullptr);
}
