/*
 * Tests the recommended-channel payment panel and the action table behind it, using PayUiFixture
 * for a shown root view and laid-out containers. panelIn places a nib-loaded OtherContentRecommend
 * in a container at (216, 52) and lays it out. The tests then feed pay-type lists to setPayTypes
 * and compare button centres with the six-slot grid that slots() computes from the container size.
 * Hidden states, recommended-button images and sizes, and RightContent's name- and type-keyed
 * dispatch to Responder targets are checked too. Each panel test needs SetUp's root view before
 * panelIn attaches a container.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "payment/screens/OtherContent.h"
#include "payment/screens/OtherContentRecommend.h"
#include "payment/screens/RightContent.h"
#include "platform/foundation/Log.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

using foundation::ValueList;

// A target that records the records it is called with.
class Recorder : public ui::Responder {
public:
    // Each call appends the record it was handed, so tests can count calls and compare the exact
    // record object.
    void record(const std::shared_ptr<OAct>& act) { calls.push_back(act); }
    void other(const std::shared_ptr<OAct>& act) { otherCalls.push_back(act); }
    std::vector<std::shared_ptr<OAct>> calls;
    std::vector<std::shared_ptr<OAct>> otherCalls;
};

// Has neither record nor other, so a selector of Recorder cannot run on it.
class NotARecorder : public ui::Responder {};

class ChannelPanel : public payuitest::PayUiFixture {
protected:
    void SetUp() override {
        PayUiFixture::SetUp();
        // The root must exist before panelIn, which attaches the container to root's view.
        root = showRoot();
    }
    // A panel in a container of the phone's right-hand size, laid out.
    std::shared_ptr<OtherContentRecommend> panelIn(ui::Size size, bool layOut = true) {
        // The container, not the panel, carries the size; the panel is expected to take the
        // container's bounds as its frame on layout.
        container = ui::View::create({216, 52, size.width, size.height});
        root->view()->addSubview(container);
        auto panel = OtherContentRecommend::viewWithNib("OtherContentRecommend");
        EXPECT_TRUE(panel);
        // EXPECT rather than ASSERT, because an ASSERT cannot return a value; callers get nullptr
        // and assert on it themselves.
        if (!panel) return nullptr;
        container->addSubview(panel);
        // Skipping layout leaves the panel with its nib frame, so no frame-driven layout has run
        // yet.
        if (layOut) layout();
        return panel;
    }
    std::vector<std::shared_ptr<ui::Button>> channels(const OtherContentRecommend& p) {
        // The order matches pay types 1 to 7, so type t is element t - 1.
        return {p.btnAlipay, p.btnWeixin, p.btnUnion, p.btnMo9, p.btnMobile, p.btnGamecard, p.btnYibao};
    }
    // Grid slot centres of the phone layout.
    static std::vector<ui::Point> slots(ui::Size s, bool pad = false) {
        // Worked example for 344 x 250: row = 10 and col ≈ 31.27, so the x values are ≈ 62.5, 172
        // and ≈ 281.5. The phone rows are at y 110 and 160. The pad rows of 800 x 700 are at y 196
        // and 252 (row = 28).
        double row = s.height / 25, col = s.width / 11;
        double y1 = pad ? row * 7 : row * 11, y2 = pad ? row * 9 : row * 16;
        // Slots 0 to 2 form the upper row left to right and slots 3 to 5 the lower row; there are
        // only six.
        return {{col * 2, y1}, {s.width / 2, y1}, {col * 9, y1},
                {col * 2, y2}, {s.width / 2, y2}, {col * 9, y2}};
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::View> container;
};

struct LayoutCase {
    const char* name;
    std::vector<int> list;
    // pay type (0 = recommended button) -> grid slot
    std::map<int, int> placed;
    // Buttons for types 1 to 7 whose hidden flag is false after setPayTypes.
    std::set<int> shown;  // channel buttons 1..7 left visible
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ChannelPanelLayout : public ChannelPanel, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ChannelPanelLayout, PlacesListedButtonsInOrderAndHidesTheRest) {
    const LayoutCase& c = GetParam();
    const ui::Size size{344, 250};
    auto panel = panelIn(size);
    ASSERT_TRUE(panel);
    std::map<int, ui::Point> nibCentres;
    auto buttons = channels(*panel);
    // A fresh panel shows the nib centres before any layout.
    auto fresh = OtherContentRecommend::viewWithNib("OtherContentRecommend");
    auto freshButtons = channels(*fresh);
    for (int t = 1; t <= 7; ++t) nibCentres[t] = freshButtons[t - 1]->center();

    ValueList list;
    for (int v : c.list) list.push_back(v);
    panel->setPayTypes(list);

    auto grid = slots(size);
    // Type 0 stands for btnRecommend. Types 1 to 7 index the channel buttons.
    for (int t = 0; t <= 7; ++t) {
        auto button = t == 0 ? panel->btnRecommend : buttons[t - 1];
        auto at = c.placed.find(t);
        if (at != c.placed.end()) {
            EXPECT_EQ(button->center(), grid[at->second]) << "type " << t;
        } else if (t == 0) {
            // An unplaced recommended button stays at the default spot: (col*2, row*5) ≈ (62.5,
            // 50) for 344 x 250.
            EXPECT_EQ(button->center(), (ui::Point{size.width / 11 * 2, size.height / 25 * 5}));
        }
        // The grid has six slots, so in AllSeven type 7 is shown but never moved from its nib
        // centre.
        if (t == 7 && !c.placed.count(7)) {
            EXPECT_EQ(button->center(), nibCentres[7]) << "YeePay stays where the nib put it";
        }
        if (t >= 1) {
            EXPECT_EQ(!button->isHidden(), c.shown.count(t) == 1) << "type " << t;
        }
    }
    // The recommended button and its caption stay visible whatever list is given, including the
    // empty and unknown-type lists.
    EXPECT_FALSE(panel->btnRecommend->isHidden());
    EXPECT_FALSE(panel->recommendLabel->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ChannelPanelLayout,
    ::testing::Values(
        LayoutCase{"AllSeven", {1, 2, 3, 4, 5, 6, 7}, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}},
                   {1, 2, 3, 4, 5, 6, 7}},
        LayoutCase{"WeixinAndUnion", {2, 3}, {{2, 0}, {3, 1}}, {2, 3}},
        LayoutCase{"EmptyEntryTextGivesZero", {0}, {{0, 0}}, {}},
        LayoutCase{"UnknownType", {9}, {}, {}},
        LayoutCase{"TwiceTheSame", {1, 1}, {{1, 1}}, {1}},
        LayoutCase{"ScriptOrder", {7, 4}, {{7, 0}, {4, 1}}, {4, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelPanel, CaptionsAndRecommendedButtonFollowTheHeight) {
    const ui::Size size{344, 250};
    auto panel = panelIn(size);
    // At height 250 a row is 10, so the captions sit at y 20 and 80, and the button at (≈62.5,
    // 50).
    double row = size.height / 25;
    ui::Point recommendLabelX = panel->recommendLabel->center();
    EXPECT_DOUBLE_EQ(panel->recommendLabel->center().y, row * 2);
    EXPECT_DOUBLE_EQ(panel->otherLabel->center().y, row * 8);
    EXPECT_EQ(panel->btnRecommend->center(), (ui::Point{size.width / 11 * 2, row * 5}));
    EXPECT_EQ(panel->recommendLabel->center().x, recommendLabelX.x);
    EXPECT_TRUE(panel->clipsToBounds());
}

TEST_F(ChannelPanel, WithoutAListTheFirstSizeBringsTheDefaultChannels) {
    auto panel = panelIn({344, 250});
    // The first layout gives the panel its container's bounds. Without a list, types 1 to 6 fill
    // the six slots and type 7 stays hidden.
    EXPECT_EQ(panel->frame(), container->bounds());
    for (int t = 1; t <= 6; ++t) EXPECT_FALSE(channels(*panel)[t - 1]->isHidden()) << t;
    EXPECT_TRUE(panel->btnYibao->isHidden());
    EXPECT_EQ(panel->btnGamecard->center(), slots({344, 250})[5]);
}

TEST_F(ChannelPanel, AnEmptyListKeepsTheEarlierOne) {
    auto panel = panelIn({344, 250});
    panel->setPayTypes({2, 3});
    panel->setPayTypes({});
    // An empty list is ignored, so arrLayout and the visibility from {2, 3} remain.
    EXPECT_EQ(panel->arrLayout(), (ValueList{2, 3}));
    EXPECT_TRUE(panel->btnAlipay->isHidden());
    EXPECT_FALSE(panel->btnWeixin->isHidden());
}

TEST_F(ChannelPanel, BeforeAnyListAnEmptyLayoutPlacesAndHidesNothing) {
    // Neither panel is attached or sized, so setPayTypes({}) runs with no layout to apply and both
    // match the nib.
    auto panel = OtherContentRecommend::viewWithNib("OtherContentRecommend");
    auto fresh = OtherContentRecommend::viewWithNib("OtherContentRecommend");
    panel->setPayTypes({});
    auto buttons = channels(*panel);
    auto nib = channels(*fresh);
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_FALSE(buttons[i]->isHidden());
        EXPECT_EQ(buttons[i]->center(), nib[i]->center());
    }
}

TEST_F(ChannelPanel, ResizingLaysOutAgainAndLogsTheHeight) {
    auto panel = panelIn({344, 250});
    panel->setPayTypes({5});
    foundation::Log::clearCapture();
    container->setFrame({216, 52, 344, 200});
    panel->setNeedsLayout();
    layout();
    // The new height is logged in six-decimal form. At height 200 a row is 8, so the first slot of
    // type 5 is at y 88.
    EXPECT_TRUE(foundation::Log::contains("200.000000"));
    EXPECT_EQ(panel->btnMobile->center(), slots({344, 200})[0]);

    // A panel whose frame already equals its container's bounds is not given it again.
    foundation::Log::clearCapture();
    panel->setNeedsLayout();
    layout();
    // No log line on the second pass shows that an unchanged frame is not set again.
    EXPECT_FALSE(foundation::Log::contains("200.000000"));
}

TEST_F(ChannelPanel, PadUsesItsNibColumnAndLargeRecommendedImages) {
    // The idiom must be set before panelIn, because the nib variant is chosen when the panel
    // loads.
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    const ui::Size size{800, 700};
    auto panel = panelIn(size);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->btnAlipay->image()->name().find("btn_alipay_pad"), 0u) << "the _pad nib";
    panel->setRecommendType(1);
    panel->setPayTypes({1, 2});
    double row = size.height / 25;
    // At 700 high a row is 28, so the pad captions sit at y 28 and 140, the recommended button at
    // (≈145.5, 84), and pad slot 1 at (400, 196).
    EXPECT_DOUBLE_EQ(panel->recommendLabel->center().y, row);
    EXPECT_DOUBLE_EQ(panel->otherLabel->center().y, row * 5);
    EXPECT_EQ(panel->btnRecommend->center(), (ui::Point{size.width / 11 * 2, row * 3}));
    EXPECT_EQ(panel->btnWeixin->center(), slots(size, true)[1]);
    EXPECT_EQ(panel->btnRecommend->frame().size, (ui::Size{213, 44}));
    ASSERT_TRUE(panel->btnRecommend->image(ui::ControlStateNormal));
    EXPECT_EQ(panel->btnRecommend->image(ui::ControlStateNormal)->name().rfind("btn_alipay_pad", 0), 0u);
    auto selected = panel->btnRecommend->image(ui::ControlStateSelected);
    ASSERT_TRUE(selected);
    EXPECT_NE(selected->name().find("btn_alipay_pad_sel"), std::string::npos);
    // Highlighted and selected share one image object, so the pressed look equals the selected
    // look.
    EXPECT_EQ(panel->btnRecommend->image(ui::ControlStateHighlighted), selected);
}

TEST_F(ChannelPanel, RecommendedTypeSetsPhoneImagesAndSize) {
    auto panel = panelIn({344, 250});
    ui::Point origin = panel->btnRecommend->frame().origin;
    panel->setRecommendType(7);
    EXPECT_EQ(panel->recommendType(), 7);
    // The phone keeps the button's origin and only resizes it to 105 x 37 for type 7.
    EXPECT_EQ(panel->btnRecommend->frame(), (ui::Rect{origin, {105, 37}}));
    EXPECT_EQ(panel->btnRecommend->image(ui::ControlStateNormal)->name().rfind("btn_yibao", 0), 0u);
    EXPECT_NE(panel->btnRecommend->image(ui::ControlStateHighlighted)->name().find("btn_yibao_sel"),
              std::string::npos);
}

TEST_F(ChannelPanel, TapsRunTheActionOfTheButtonsPayType) {
    auto panel = panelIn({344, 250});
    auto recorder = std::make_shared<Recorder>();
    // Targets are registered by action name, and the panel maps each name to its pay type.
    panel->addTarget(recorder, OAct::selector(&Recorder::record), "btn_gamecard");
    panel->addTarget(recorder, OAct::selector(&Recorder::record), "btn_alipay");
    panel->setRecommendType(1);
    sim::Simulator simulator;
    ASSERT_TRUE(simulator.tap("btnGamecard"));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0]->type(), 6);
    // With recommended type 1, the recommended button dispatches the btn_alipay record, type 1,
    // not a record of its own.
    ASSERT_TRUE(simulator.tap("btnRecommend"));
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[1]->type(), 1);
    EXPECT_EQ(recorder->calls[1]->name(), "btn_alipay");
    // Nothing registered under btn_weixin: the tap changes nothing.
    EXPECT_TRUE(simulator.tap("btnWeixin"));
    EXPECT_EQ(recorder->calls.size(), 2u);
}

TEST_F(ChannelPanel, RegisteredActionsCarryTheirTableTypeAndOnlyTheLastTarget) {
    RightContent panel;
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    panel.addTarget(first, OAct::selector(&Recorder::record), "btn_weixin");
    panel.addTarget(first, OAct::selector(&Recorder::record), "btn_custom");
    // actions() maps names to records; a name missing from the table gets type -1.
    ASSERT_TRUE(panel.actions());
    EXPECT_EQ(panel.actions()->at("btn_weixin")->type(), 2);
    EXPECT_EQ(panel.actions()->at("btn_custom")->type(), -1);
    EXPECT_TRUE(panel.callWithAction("btn_custom")) << "a name outside the table is callable by name";

    EXPECT_FALSE(panel.callWithType(0)) << "ActNone is not registered";
    // Registration by integer type 0 gives the record the name ActNone, and only then does
    // callWithType(0) succeed.
    panel.addTarget(second, OAct::selector(&Recorder::other), 0);
    EXPECT_TRUE(panel.callWithType(0));
    EXPECT_EQ(second->otherCalls.at(0)->name(), "ActNone");

    // Registering btn_weixin again replaces the first target; the second target receives the very
    // record stored in actions().
    panel.addTarget(second, OAct::selector(&Recorder::other), "btn_weixin");
    EXPECT_TRUE(panel.callWithType(2));
    ASSERT_EQ(second->otherCalls.size(), 2u);
    EXPECT_EQ(second->otherCalls[1], panel.actions()->at("btn_weixin")) << "the record itself";
    EXPECT_EQ(second->otherCalls[1]->type(), 2);
    EXPECT_EQ(first->calls.size(), 1u) << "only btn_custom reached the first target";
}

TEST_F(ChannelPanel, CallsWithoutNameRecordTargetOrOperationAnswerNo) {
    RightContent panel;
    EXPECT_FALSE(panel.callWithAction(""));
    EXPECT_FALSE(panel.callWithAction("btn_mo9"));
    EXPECT_FALSE(panel.callWithType(8));
    EXPECT_FALSE(panel.callWithType(-1));

    auto wrongClass = std::make_shared<NotARecorder>();
    panel.addTarget(wrongClass, OAct::selector(&Recorder::record), "btn_mo9");
    // Dispatch fails when the target's class lacks the selector's method.
    EXPECT_FALSE(panel.callWithType(4)) << "the target does not implement the operation";

    panel.addTarget(std::make_shared<Recorder>(), OAct::selector(&Recorder::record), "btn_union");
    // The temporary Recorder is destroyed once the statement ends, since the record does not own
    // it, so the call finds no target.
    EXPECT_FALSE(panel.callWithType(3)) << "the record does not keep its target alive";

    // An empty selector gives the record no operation, so the call reports failure.
    panel.addTarget(std::make_shared<Recorder>(), OAct::Selector{}, "btn_yibao");
    EXPECT_FALSE(panel.callWithType(7));
}

TEST_F(ChannelPanel, VariantWithoutRecommendedRowUsesItsOwnRows) {
    // The variant has no nib of its own in the bundle: make one from the panel's own classes.
    auto variant = std::make_shared<OtherContent>();
    variant->topLabel = ui::Label::create({10, 0, 200, 20});
    variant->btnAlipay = ui::Button::create({0, 0, 105, 37});
    variant->btnWeixin = ui::Button::create({0, 0, 105, 37});
    variant->btnYibao = ui::Button::create({0, 0, 105, 37});
    variant->setFrame({0, 0, 344, 250});
    // Before any list, this variant's layout holds types 1 to 6.
    EXPECT_EQ(variant->arrLayout(), (ValueList{1, 2, 3, 4, 5, 6}));
    variant->setPayTypes({2, 0, 1});
    double row = 250.0 / 25;
    // At 344 x 250 the variant's row is y 70. Weixin takes the left slot and Alipay the right, so
    // the 0 entry still holds a middle position.
    EXPECT_EQ(variant->btnWeixin->center(), (ui::Point{344.0 / 11 * 2, row * 7}));
    EXPECT_EQ(variant->btnAlipay->center(), (ui::Point{344.0 / 11 * 9, row * 7}));
    EXPECT_DOUBLE_EQ(variant->topLabel->center().y, row * 2);
    EXPECT_TRUE(variant->btnYibao->isHidden());
    variant->setPayTypes({1, 2, 3, 4});
    // A new list moves Alipay back to the left slot, so each list is placed anew.
    EXPECT_EQ(variant->btnAlipay->center(), (ui::Point{344.0 / 11 * 2, row * 7}));
}

}  // namespace
