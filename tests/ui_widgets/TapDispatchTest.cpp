/*
 * Checks which view takes a tap in a window rebuilt for each case. The window holds a panel with
 * the target button, and each case covers, hides, disables or moves things before tapping where
 * the target is. Every button made by button() appends its identifier to log when its action runs.
 * Comparing log with the expected list therefore shows which actions fired, and in what order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

// A window holding a panel with the button a test aims at; every button's action is logged.
class TapDispatchTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        build();
    }

    // A fresh application and window, for each case of a table.
    void build() {
        Application::reset();
        log.clear();
        panel = View::create({20, 20, 300, 200});
        panel->setIdentifier("panel");
        // The target's frame is in panel coordinates. With the panel at (20, 20), it spans x 30 to
        // 130 and y 30 to 70 in the panel's superview.
        target = button("target", {10, 10, 100, 40});
        panel->addSubview(target);
        window = showView(panel);
    }

    std::shared_ptr<Button> button(const std::string& name, const Rect& frame) {
        auto b = Button::create(frame);
        b->setIdentifier(name);
        // name is captured by value and this by pointer, so the action writes into the fixture's
        // log and must not run after the fixture is gone.
        b->addAction([this, name](const Button::Sender&) { log.push_back(name); });
        return b;
    }

    std::vector<std::string> log;
    std::shared_ptr<View> panel;
    std::shared_ptr<Button> target;
    std::shared_ptr<Window> window;
};

TEST_F(TapDispatchTest, TheFrontMostViewAtThePointGetsTheTap) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string taker;  // "" when nothing takes the tap
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"nothing covers the target", [] {}, "target", {"target"}},
        {"a button covering the target",
         [this] {
             panel->addSubview(button("cover", {0, 0, 300, 200}));
         },
         "cover",
         {"cover"}},
        {"a plain view covering the target swallows the tap",
         [this] {
             panel->addSubview(View::create({0, 0, 300, 200}));
         },
         "",
         {}},
        {"a cover behind the target by z position",
         [this] {
             auto cover = button("cover", {0, 0, 300, 200});
             // The cover is added last, so only its negative z position puts it behind the target.
             cover->setZPosition(-1);
             panel->addSubview(cover);
         },
         "target",
         {"target"}},
        {"a hidden cover",
         [this] {
             auto cover = button("cover", {0, 0, 300, 200});
             cover->setHidden(true);
             panel->addSubview(cover);
         },
         "target",
         {"target"}},
        {"a cover that takes no touches",
         [this] {
             auto cover = View::create({0, 0, 300, 200});
             // Unlike the plain view two cases up, a view with interaction disabled lets the tap
             // through to the target.
             cover->setUserInteractionEnabled(false);
             panel->addSubview(cover);
         },
         "target",
         {"target"}},
        {"a label on the button lets the tap through to it",
         [this] {
             target->addSubview(Label::create({0, 0, 100, 40}));
         },
         "target",
         {"target"}},
        {"a disabled target passes the tap up, and nothing above takes it",
         [this] { target->setEnabled(false); },
         "",
         {}},
        {"a disabled target inside a button passes the tap up to that button",
         [this] {
             auto outer = button("outer", {0, 0, 300, 200});
             panel->addSubview(outer);
             // Adding target to outer takes it out of the panel, so outer becomes its superview;
             // it is disabled only after the move.
             outer->addSubview(target);
             target->setEnabled(false);
         },
         "outer",
         {"outer"}},
        {"a hidden window", [this] { window->setHidden(true); }, "", {}},
        {"touches ignored during a transition",
         [] { Application::shared().beginIgnoringInteractionEvents(); },
         "",
         {}},
    };
    // SetUp already built once; every case rebuilds, so no case's arrangement or log reaches the
    // next.
    for (const auto& c : cases) {
        build();
        c.arrange();
        auto taker = tap(*target);
        EXPECT_EQ(taker ? taker->identifier() : "", c.taker) << c.name;
        EXPECT_EQ(log, c.ran) << c.name;
    }
}

TEST_F(TapDispatchTest, TheTakerOutlivesAnActionThatReleasesIt) {
    // The action takes the button out of the window, dropping the last owner.
    std::weak_ptr<Button> weak = target;
    target->addAction([this](const Button::Sender&) {
        target->removeFromSuperview();
        target.reset();
        log.push_back("removed");
    });
    // The weak pointer adds no owner. The action drops the panel's reference by
    // removeFromSuperview and the fixture's by reset.
    ASSERT_EQ(target.use_count(), 2);  // the fixture and the panel
    auto taker = window->sendTap({75, 55});
    ASSERT_TRUE(taker);
    // The returned taker is still a live button after its action dropped both other owners, so
    // sendTap must hold its own reference through the action.
    EXPECT_EQ(taker->identifier(), "target");
    EXPECT_EQ(log, (std::vector<std::string>{"target", "removed"}));
    EXPECT_FALSE(taker->superview());
    taker.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(TapDispatchTest, APointOutsideEveryViewIsNotTaken) {
    EXPECT_EQ(window->sendTap({1000, 1000}), nullptr);
    // (5, 5) lies above and to the left of the panel's origin at (20, 20), where only the window
    // is.
    EXPECT_EQ(window->sendTap({5, 5}), nullptr) << "the window itself takes no tap";
    EXPECT_TRUE(log.empty());
}

}  // namespace
