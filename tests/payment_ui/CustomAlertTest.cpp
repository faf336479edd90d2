/*
 * Tests the modal CustomAlert through PayUiFixture, with a host view in the shown root and a
 * simulator for taps. Only one alert is current at a time. CustomAlert::current() holds it from
 * alertTitle until its fade-out ends or removeAlert runs, so each looping test removes the alert
 * before showing the next. The fixture's advance() moves the clock through the fade-in and
 * fade-out, about 0.2 s each, and the tests check that shows, taps and completions are refused in
 * every phase but the shown one. Other tests check message trimming and placement, centring on any
 * host, the text layout budget, and rejection of nib-damaged alerts with a logged reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "payment/widgets/CustomAlert.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayout.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

class CustomAlertTest : public payuitest::PayUiFixture {
protected:
    void SetUp() override {
        PayUiFixture::SetUp();
        auto root = showRoot();
        // A 568 x 320 host, a phone landscape size, so most cases lay out as on a phone.
        host = ui::View::create({0, 0, 568, 320});
        root->view()->addSubview(host);
    }
    bool show(const std::string& message, int type = CustomAlert::kALERT_ERROR,
              CustomAlert::Completion completion = nullptr) {
        // The title is always empty here; the host, type and completion are passed through.
        return CustomAlert::alertTitle("", message, type, host, std::move(completion));
    }

    std::shared_ptr<ui::View> host;
    sim::Simulator simulator;
};

TEST_F(CustomAlertTest, OneAlertAtATimeThroughFadeInShownAndFadeOut) {
    std::vector<bool> answers;
    ASSERT_TRUE(
        show("支付出错。", CustomAlert::kALERT_ERROR, [&](bool ok) { answers.push_back(ok); }));
    auto alert = CustomAlert::current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->superview(), host);
    EXPECT_EQ(host->subviews().back(), alert);
    // The model alpha is already 1 while the fade-in animation runs, so alpha alone cannot tell
    // the phases apart.
    EXPECT_EQ(alert->alertContainer->alpha(), 1.0) << "the model value is final at once";
    EXPECT_TRUE(alert->alertContainer->isAnimating());

    bool secondCalled = false;
    // The refused alert's completion must never run; secondCalled checks this at the end.
    EXPECT_FALSE(show("second", 0, [&](bool) { secondCalled = true; })) << "during the fade-in";
    advance(0.21);
    EXPECT_FALSE(alert->alertContainer->isAnimating());
    EXPECT_FALSE(show("second")) << "while shown";
    EXPECT_EQ(CustomAlert::current(), alert);

    alert->btnOKClicked(alert->btnOK);
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The OK click calls the completion with true at once and starts the fade-out with target
    // alpha 0.
    EXPECT_EQ(alert->alertContainer->alpha(), 0.0);
    EXPECT_FALSE(show("second")) << "during the fade-out";
    advance(0.19);
    // At 0.19 s into the fade-out the alert is still current; at 0.21 s it is gone and detached
    // from the host.
    EXPECT_EQ(CustomAlert::current(), alert);
    advance(0.02);
    EXPECT_FALSE(CustomAlert::current());
    EXPECT_FALSE(alert->superview());
    EXPECT_FALSE(secondCalled);
    EXPECT_EQ(answers, std::vector<bool>{true});

    // A new alert is accepted only once the old one is no longer current.
    EXPECT_TRUE(show("again")) << "after the fade-out has ended";
}

TEST_F(CustomAlertTest, CompletionGetsOkOrCancelOnceAndCannotOpenAnotherAlert) {
    std::vector<bool> answers;
    std::optional<bool> nestedAnswer;
    ASSERT_TRUE(show("问题", CustomAlert::kALERT_QUESTION, [&](bool ok) {
        answers.push_back(ok);
        // The old alert is still current while its completion runs, so a nested show is refused.
        nestedAnswer = show("nested");
    }));
    auto alert = CustomAlert::current();
    advance(0.2);
    alert->btnCancelClicked(alert->btnCancel);
    EXPECT_EQ(answers, std::vector<bool>{false});
    ASSERT_TRUE(nestedAnswer);
    EXPECT_FALSE(*nestedAnswer);
    advance(0.2);
    EXPECT_FALSE(CustomAlert::current());
}

TEST_F(CustomAlertTest, TapsReachOkOnlyAfterTheFadeInAndNotTwice) {
    int calls = 0;
    ASSERT_TRUE(
        show("支付出错。", CustomAlert::kALERT_ERROR, [&](bool ok) { calls += ok ? 1 : 100; }));
    // The first tap is refused while the box fades in; the last is refused after OK started the
    // fade-out. A cancel answer would add 100, so calls == 1 means one OK.
    EXPECT_FALSE(simulator.tap("btnOK")) << "the box takes no touches while it fades in";
    advance(0.2);
    EXPECT_TRUE(simulator.tap("btnOK"));
    EXPECT_FALSE(simulator.tap("btnOK")) << "nor while it fades out";
    advance(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CustomAlert::current());
}

TEST_F(CustomAlertTest, NilCompletionStillFadesOutAndRemoveAlertSkipsTheCompletion) {
    ASSERT_TRUE(show("info", CustomAlert::kALERT_INFO));
    advance(0.2);
    auto alert = CustomAlert::current();
    // A null completion is allowed; OK still fades the alert out and clears current.
    alert->btnOKClicked(alert->btnOK);
    advance(0.2);
    EXPECT_FALSE(CustomAlert::current());

    bool called = false;
    ASSERT_TRUE(show("gone", CustomAlert::kALERT_ERROR, [&](bool) { called = true; }));
    auto second = CustomAlert::current();
    // removeAlert detaches at once and skips the completion; a second call with nothing current
    // does nothing.
    CustomAlert::removeAlert();
    EXPECT_FALSE(CustomAlert::current());
    EXPECT_FALSE(second->superview());
    EXPECT_FALSE(called);
    CustomAlert::removeAlert();  // nothing left: nothing happens
}

TEST_F(CustomAlertTest, AnEarlyRemovedAlertsFadeOutLeavesItsSuccessorAlone) {
    ASSERT_TRUE(show("first"));
    advance(0.2);
    auto first = CustomAlert::current();
    first->btnOKClicked(first->btnOK);
    // The first alert's fade-out is cut short. When its timer ends 0.25 s later, it must not
    // remove the second alert.
    CustomAlert::removeAlert();
    ASSERT_TRUE(show("second"));
    auto second = CustomAlert::current();
    advance(0.25);
    EXPECT_EQ(CustomAlert::current(), second);
    EXPECT_EQ(second->superview(), host);
}

TEST_F(CustomAlertTest, MessageIsTrimmedPrefixedMeasuredAndPlacedBesideTheIcons) {
    struct Case {
        std::string message;
        std::string shown;
    } cases[] = {
        {"  \n 支付出错。 \n\t", "   支付出错。"},
        {" \n  \n", "   "},
        {"\u3000\u00A0支付出错。\u2028\u3000", "   支付出错。"},  // Unicode white space too
        {"\u3000\u00A0\xC2\x85", "   "},  // ideographic, no-break, next line
        {"获取订单失败，请稍后重试。", "   获取订单失败，请稍后重试。"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(show(c.message));
        auto alert = CustomAlert::current();
        layout();
        EXPECT_EQ(alert->frame(), host->bounds());
        EXPECT_EQ(alert->msgLabel->text(), c.shown);
        // message() returns the shown text, prefix included.
        EXPECT_EQ(alert->message(), c.shown);
        // Laying out again adds no second prefix.
        alert->setFrame(alert->frame());
        EXPECT_EQ(alert->msgLabel->text(), c.shown);

        ui::Size text = ui::measureText(c.shown, alert->msgLabel->font(), {300, 100});
        ui::Rect label = alert->msgLabel->frame();
        // The label is the text measured within 300 x 100, grown by 10 each way.
        EXPECT_EQ(label.size, (ui::Size{text.width + 10, text.height + 10}));
        const double W = alert->alertContainer->frame().width();
        const double H = alert->alertContainer->frame().height();
        const double iw = alert->iconContainer->frame().width();
        EXPECT_DOUBLE_EQ(label.origin.y, (H - label.height()) / 2);
        // The icons, a 10-point gap and the label are centred as one group. For W = 380, label
        // width 100 and icon width 32, the label's x is (380 - 142) / 2 + 42 = 161.
        EXPECT_DOUBLE_EQ(label.origin.x, (W - (label.width() + iw + 10)) / 2 + iw + 10);
        EXPECT_DOUBLE_EQ(alert->iconContainer->frame().origin.x, (W - label.width()) / 2 - 5);
        // The icons sit level with the label's top edge, which is centred vertically in the box.
        EXPECT_DOUBLE_EQ(alert->iconContainer->frame().origin.y, label.origin.y);
        CustomAlert::removeAlert();
    }
}

// The nib's box is placed for a phone; on every host it sits in the middle. An empty message
// is laid out no further, but the box is placed all the same.
TEST_F(CustomAlertTest, BoxIsCentredInAnyHost) {
    struct Case {
        ui::Rect host;
        std::string message;
    } cases[] = {
        {{0, 0, 568, 320}, "支付出错。"},
        {{0, 0, 1024, 768}, "获取订单失败，请稍后重试。"},
        {{0, 0, 480, 320}, "支付出错。"},
        {{0, 0, 1024, 768}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.description() + " \"" + c.message + "\"");
        host->setFrame(c.host);
        ASSERT_TRUE(show(c.message));
        auto alert = CustomAlert::current();
        // Read before layout, so the checks show that layout moves the box but never resizes it.
        const ui::Size box = alert->alertContainer->frame().size;
        layout();
        const ui::Rect bounds = host->bounds();
        EXPECT_EQ(alert->frame(), bounds);
        EXPECT_EQ(alert->alertContainer->frame().size, box) << "the box keeps its size";
        EXPECT_EQ(alert->alertContainer->center(), bounds.center());
        CustomAlert::removeAlert();
    }
}

TEST_F(CustomAlertTest, LongMessageWrapsWithin300By100) {
    std::string longText;
    // Thirty copies are far wider than 300 points, so the text has to wrap.
    for (int i = 0; i < 30; ++i) longText += "支付出错，请稍后重试。";
    ASSERT_TRUE(show(longText));
    layout();
    ui::Rect label = CustomAlert::current()->msgLabel->frame();
    // The bounds allow the 300 x 100 limit plus the 10-point growth.
    EXPECT_LE(label.width(), 310);
    EXPECT_GT(label.width(), 250) << "it wraps rather than shrinking";
    EXPECT_LE(label.height(), 110);
    EXPECT_GT(label.height(), 40) << "more than one line";
}

// A message of any length is measured and drawn at what its 300 x 100 box can show.
TEST_F(CustomAlertTest, AMessageTenTimesTheTextBudgetCostsWhatItsBoxShows) {
    // The message length is a multiple of this budget: each CJK character is 3 bytes of UTF-8, so
    // 10 * kBudget * 3 bytes is about ten budgets of characters.
    constexpr size_t kBudget = foundation::budget::kLaidOutChars;
    std::string shortText;
    for (int i = 0; i < 30; ++i) shortText += "支付出错，请稍后重试。";
    ASSERT_TRUE(show(shortText));
    layout();
    // The thirty-copy message already fills the box; its label frame is the full-box reference.
    const ui::Rect shortLabel = CustomAlert::current()->msgLabel->frame();
    CustomAlert::removeAlert();

    struct Case {
        const char* name;
        std::string piece;
    } cases[] = {{"one paragraph", "支付出错，请稍后重试。"}, {"short lines", "错\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        while (message.size() < 10 * kBudget * 3) message += c.piece;
        // Zeroing the counters first means they count only this alert's text work.
        ui::resetTextLayoutLoad();
        ASSERT_TRUE(show(message));
        layout();
        // Rendering forces the draw pass, so both measuring and drawing are counted.
        ASSERT_TRUE(ui::Renderer::renderToImage(*host, 1));
        EXPECT_GE(ui::textLayoutLoad().layouts, 2u) << "measured and drawn";
        // No single layout call handles more than 3 * kBudget bytes, however long the message is.
        EXPECT_LE(ui::textLayoutLoad().mostBytes, 3 * kBudget);
        // Only the paragraph piece is longer than four bytes, so only it must fill the box exactly
        // like the reference.
        if (c.piece.size() > 4) {
            EXPECT_EQ(CustomAlert::current()->msgLabel->frame(), shortLabel) << "the box is full";
        }
        CustomAlert::removeAlert();
    }
}

TEST_F(CustomAlertTest, EmptyMessageKeepsTheNibPlacement) {
    ASSERT_TRUE(show(""));
    auto alert = CustomAlert::current();
    ui::Rect labelBefore = alert->msgLabel->frame();
    ui::Rect iconsBefore = alert->iconContainer->frame();
    // An empty message leaves the label's nib frame, the icons and the text as loaded.
    std::string textBefore = alert->msgLabel->text();
    layout();
    EXPECT_EQ(alert->msgLabel->frame(), labelBefore);
    EXPECT_EQ(alert->iconContainer->frame(), iconsBefore);
    EXPECT_EQ(alert->msgLabel->text(), textBefore);
}

TEST_F(CustomAlertTest, NoHostViewMeansTheRootControllersView) {
    ASSERT_TRUE(CustomAlert::alertTitle("", "x", 2, nullptr, nullptr));
    // With a null host the alert attaches to the view of the fixture window's root controller.
    EXPECT_EQ(CustomAlert::current()->superview(), window->rootViewController()->view());
}

TEST_F(CustomAlertTest, KindDecidesIconsAndButtons) {
    struct Case {
        int type;
        bool info, question, error;  // shown
        bool cancelShown;
        bool okCentred;
    } cases[] = {
        {CustomAlert::kALERT_INFO, true, false, false, false, true},
        {CustomAlert::kALERT_QUESTION, false, true, false, true, false},
        {CustomAlert::kALERT_ERROR, false, false, true, false, true},
        {7, true, true, true, true, false},  // stored only: the nib's state
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(show("x", c.type));
        auto alert = CustomAlert::current();
        EXPECT_EQ(alert->type(), c.type);
        EXPECT_EQ(!alert->iconInfo->isHidden(), c.info);
        EXPECT_EQ(!alert->iconQuestion->isHidden(), c.question);
        EXPECT_EQ(!alert->iconError->isHidden(), c.error);
        EXPECT_EQ(!alert->btnCancel->isHidden(), c.cancelShown);
        double half = alert->alertContainer->frame().width() / 2;
        // OK counts as centred only when its x equals exactly half the box width.
        EXPECT_EQ(alert->btnOK->center().x == half, c.okCentred);
        CustomAlert::removeAlert();
    }
}

// Every outlet of the alert connected, and OK wired to the alert.
const std::string kOutlets =
    R"("alertContainer": "box", "iconContainer": "icons", "iconInfo": "info",
       "iconQuestion": "question", "iconError": "error", "msgLabel": "msg",
       "btnOK": "ok", "btnCancel": "cancel")";
// The OK button's action as the good nib has it: btnOKClicked: sent to the alert itself.
const std::string kOkAction = R"({"selector": "btnOKClicked:", "target": "alert"})";

// A damaged bundle must never leave a modal that nobody can dismiss: an alert whose OK button
// cannot be tapped, or sends nothing, is not shown, and the next good alert still is.
TEST_F(CustomAlertTest, AnAlertWithNoWayOutIsNotShown) {
    namespace fs = std::filesystem;
    // The copied Resources form a private bundle, so each case can overwrite the alert's nib
    // without touching the source tree.
    const fs::path bundle = fs::path(home.path()) / "bundle";
    fs::copy(VELLIMOR_SOURCE_DIR "/Resources", bundle, fs::copy_options::recursive);
    ASSERT_TRUE(foundation::Bundle::main().load(bundle.string()));

    struct Case {
        const char* name;
        // The defaults describe the good nib; each case overrides only the fields it names.
        std::string box = "[94, 60, 380, 200]";
        std::string ok = "[210, 150, 110, 36]";
        std::string okProperties = "";
        std::string okActions = kOkAction;
        std::string outlets = kOutlets;
        std::string others = "";  // top-level objects after the alert
        int type = CustomAlert::kALERT_ERROR;
        std::string frame = "[0, 0, 568, 320]";  // the alert's own, in the nib
        ui::Size hostSize{568, 320};
        // The reason is a substring that the log must contain when the alert is refused.
        const char* why = nullptr;  // null: shown
    } cases[] = {
        {.name = "as the product has it"},
        // The alert covers its host: it is judged at the host's size, not the nib's frame.
        {.name = "nib frame smaller than the host", .frame = "[0, 0, 100, 60]"},
        {.name = "host smaller than the nib frame",
         .hostSize = {200, 100},
         .why = "the OK button cannot be tapped"},
        {.name = "a question", .type = CustomAlert::kALERT_QUESTION},
        {.name = "negative box", .box = "[0, 0, -5, -5]", .why = "\"frame\" must be"},
        {.name = "huge box", .box = "[0, 0, 1e308, 1e308]", .why = "\"frame\" must be"},
        {.name = "empty box", .box = "[94, 60, 0, 0]", .why = "the OK button cannot be tapped"},
        {.name = "box beyond the host",
         .box = "[0, 0, 5000, 5000]",
         .why = "the OK button cannot be tapped"},
        {.name = "OK below the box",
         .ok = "[210, 250, 110, 36]",
         .why = "the OK button cannot be tapped"},
        {.name = "OK hidden",
         .okProperties = R"("hidden": true)",
         .why = "the OK button cannot be tapped"},
        {.name = "OK disabled",
         .okProperties = R"("enabled": 0)",
         .why = "the OK button sends no action"},
        {.name = "OK action missing", .okActions = "", .why = "the OK button sends no action"},
        {.name = "OK action aimed at the absent owner",
         .okActions = R"({"selector": "btnOKClicked:", "target": "owner"})",
         .why = "the OK button sends no action"},
        {.name = "OK sends the cancel action",
         .okActions = R"({"selector": "btnCancelClicked:", "target": "alert"})"},
        {.name = "OK aimed at another alert of the nib",
         .okActions = R"({"selector": "btnOKClicked:", "target": "other"})",
         .others = R"(, {"class": "CustomAlert", "id": "other"})",
         .why = "the OK button does not end the alert"},
        {.name = "OK aimed at another class's action",
         .okActions = R"({"selector": "btnRecommendClicked:", "target": "other"})",
         .others = R"(, {"class": "OtherContentRecommend", "id": "other"})",
         .why = "the OK button does not end the alert"},
        {.name = "OK not connected",
         .outlets = R"("alertContainer": "box", "msgLabel": "msg", "btnCancel": "cancel")",
         .why = "no OK button"},
        {.name = "box is the alert",
         .outlets = kOutlets + R"(, "alertContainer": "alert")",
         .why = "outlet \"alertContainer\" points at its own object"},
        {.name = "icons are the alert",
         .outlets = kOutlets + R"(, "iconContainer": "alert")",
         .why = "outlet \"iconContainer\" points at its own object"},
    };
    // Each case rewrites the nib, so the next show loads it anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // JSON keeps the last of a repeated key, so an outlet can be overridden at the end.
        const std::string nib = R"({"objects": [{"class": "CustomAlert", "id": "alert",
            "frame": )" + c.frame +
                                R"(, "outlets": {)" + c.outlets + R"(}, "subviews": [
            {"class": "View", "id": "box", "frame": )" +
                                c.box + R"(, "subviews": [
              {"class": "View", "id": "icons", "frame": [24, 60, 32, 32], "subviews": [
                {"class": "ImageView", "id": "info"}, {"class": "ImageView", "id": "question"},
                {"class": "ImageView", "id": "error"}]},
              {"class": "Label", "id": "msg", "frame": [66, 40, 290, 80]},
              {"class": "Button", "id": "cancel", "frame": [60, 150, 110, 36],
               "actions": [{"selector": "btnCancelClicked:", "target": "alert"}]},
              {"class": "Button", "id": "ok", "frame": )" +
                                c.ok + R"(,
               "properties": {)" +
                                c.okProperties + R"(}, "actions": [)" + c.okActions + R"(]}
            ]}]})" + c.others + "]}";
        // trunc replaces the whole previous nib rather than appending to it.
        std::ofstream(bundle / "nibs" / "CustomAlert.json", std::ios::trunc) << nib;
        foundation::Log::clearCapture();
        host->setFrame({{0, 0}, c.hostSize});
        // Counted so a refused alert can be shown to have added no view to the host.
        const size_t before = host->subviews().size();

        const bool shown = show("支付出错。", c.type);
        if (!c.why) {
            ASSERT_TRUE(shown);
            advance(0.2);
            // The simulator finds the button by its nib id; OK must end the alert.
            EXPECT_TRUE(simulator.tap("ok")) << "OK takes a tap";
            advance(0.2);
            EXPECT_FALSE(CustomAlert::current());
            continue;
        }
        EXPECT_FALSE(shown);
        EXPECT_FALSE(CustomAlert::current());
        // A refused alert leaves the host unchanged and logs both the generic message and its
        // reason.
        EXPECT_EQ(host->subviews().size(), before);
        EXPECT_TRUE(foundation::Log::contains("CustomAlert: no alert to show"));
        EXPECT_TRUE(foundation::Log::contains(c.why))
            << testing::PrintToString(foundation::Log::captured());
    }
}

}  // namespace
