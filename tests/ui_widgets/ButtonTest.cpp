/*
 * Tests buttons: how a tap runs the registered actions and targets in order, how the title and
 * images chosen for each state fall back to the normal state, and that drawing uses the current
 * state's background. Taps and rendering go through the widget fixture and the Renderer, so the
 * tests see the button as it is shown.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

// Gives the button tests the widget fixture's showView and tap helpers.
class ButtonTest : public widgettest::WidgetFixture {};

// A target object for addTarget, writing "target:" and the sender's class name into the shared
// log, or "none" when there is no sender.
struct Recorder : Responder {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void clicked(const Button::Sender& sender) {
        log->push_back(std::string("target:") + (sender ? sender->className() : "none"));
    }
};

TEST_F(ButtonTest, TapRunsTouchUpInsideActionsInOrderWithTheButtonAsSender) {
    auto button = Button::create({0, 0, 100, 40});
    showView(button);
    std::vector<std::string> log;
    Button::Sender seenSender;
    // Registered with no event, so it is taken as a TouchUpInside action, as actionCount shows
    // below.
    button->addAction([&](const Button::Sender& s) { log.push_back("first"), seenSender = s; });
    button->addAction([&](const Button::Sender&) { log.push_back("down"); },
                      ControlEvent::TouchDown);
    auto target = std::make_shared<Recorder>(&log);
    // Registered between the first and last actions, so its log line must come between theirs.
    button->addTarget(target, &Recorder::clicked);
    button->addAction([&](const Button::Sender&) { log.push_back("last"); });

    // Three TouchUpInside entries: the two untyped actions and the target; the TouchDown action is
    // not counted.
    EXPECT_EQ(button->actionCount(ControlEvent::TouchUpInside), 3u);
    EXPECT_EQ(tap(*button), button);
    // The TouchDown action runs first, then the TouchUpInside entries in the order they were
    // added.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "first", "target:Button", "last"}));
    EXPECT_EQ(seenSender.get(), button.get());
    // The highlight set during the touch must be cleared once the tap ends.
    EXPECT_FALSE(button->isHighlighted());

    // A target that is gone is skipped; the other actions still run.
    log.clear();
    // Drops the test's only reference; if the button kept the target alive it would still log.
    target.reset();
    tap(*button);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "first", "last"}));

    // A disabled button takes no tap and runs nothing.
    log.clear();
    button->setEnabled(false);
    // A disabled button is not found by the tap at all, so nothing takes it.
    EXPECT_EQ(tap(*button), nullptr);
    EXPECT_TRUE(log.empty());

    button->setEnabled(true);
    button->removeAllActions();
    // With no actions left the button still takes the tap; it just runs nothing.
    EXPECT_EQ(tap(*button), button);
    EXPECT_TRUE(log.empty());
}

// Only normal and selected titles and backgrounds are set, plus a highlighted background, so most
// states must fall back. Selected wins over highlighted, and a disabled button with nothing set
// for that state shows the normal values.
TEST_F(ButtonTest, StateValuesFallBackToNormal) {
    auto normal = Image::blank({4, 4});
    auto selected = Image::blank({4, 4});
    auto highlighted = Image::blank({4, 4});
    auto button = Button::create({0, 0, 100, 40});
    button->setTitle("支付");
    button->setTitle("已选", ControlStateSelected);
    button->setBackgroundImage(normal);
    button->setBackgroundImage(selected, ControlStateSelected);
    button->setBackgroundImage(highlighted, ControlStateHighlighted);
    button->setImage(normal);

    struct Case {
        bool selected, highlighted, enabled;
        std::string title;
        std::shared_ptr<Image> background;
    } cases[] = {
        {false, false, true, "支付", normal},     {true, false, true, "已选", selected},
        {false, true, true, "支付", highlighted}, {true, true, true, "已选", selected},
        {false, false, false, "支付", normal},
    };
    for (const auto& c : cases) {
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        button->setEnabled(c.enabled);
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->displayText(), c.title);
        EXPECT_EQ(button->currentBackgroundImage(), c.background);
        EXPECT_EQ(button->currentImage(), normal);  // only the normal image was set
    }
    // The per-state getter does no fallback: with no highlighted title set it returns empty.
    EXPECT_EQ(button->title(ControlStateHighlighted), "");
    button->setBackgroundImage(nullptr, ControlStateSelected);
    button->setSelected(true);
    button->setHighlighted(false);
    // Clearing the selected background makes the selected state fall back to the normal image.
    EXPECT_EQ(button->currentBackgroundImage(), normal);
}

TEST_F(ButtonTest, DrawsTheBackgroundImageOfTheCurrentState) {
    // Builds a 4 x 4 image filled with one colour by painting over the whole cairo surface.
    auto solid = [](Color c) {
        auto image = Image::blank({4, 4});
        cairo_t* cr = cairo_create(image->surface());
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_paint(cr);
        cairo_destroy(cr);
        return image;
    };
    auto button = Button::create({0, 0, 40, 20});
    button->setBackgroundImage(solid(Color::blue()));
    button->setBackgroundImage(solid(Color::red()), ControlStateSelected);
    // Pixel (20, 10) is the centre of the 40 x 20 button; blue has almost no red.
    EXPECT_LT(Renderer::renderToImage(*button, 1)->pixelAt(20, 10).r, 0.1);
    button->setSelected(true);
    // Once selected, the red selected background is drawn instead.
    EXPECT_GT(Renderer::renderToImage(*button, 1)->pixelAt(20, 10).r, 0.9);
}

}  // namespace
