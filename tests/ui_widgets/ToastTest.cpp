#include <gtest/gtest.h>

#include "platform/foundation/Budgets.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

class ToastTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        window = Window::create({0, 0, 568, 320});
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        loop->runPending();
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
};

TEST_F(ToastTest, ShownAtTheBottomOfTheTopMostPresentedViewAndGoneAfterItsTime) {
    auto presented = std::make_shared<ViewController>();
    root->presentViewController(presented, false);
    loop->runFor(foundation::seconds(1));
    ASSERT_EQ(window->topViewController(), presented);

    auto toast = Toast::show("支付成功", 2.0);
    ASSERT_TRUE(toast);
    EXPECT_EQ(Toast::current(), toast);
    EXPECT_EQ(toast->superview(), presented->view());
    EXPECT_EQ(toast->displayText(), "支付成功");
    Rect host = presented->view()->bounds();
    EXPECT_NEAR(toast->frame().midX(), host.midX(), 0.5);
    EXPECT_GT(toast->frame().minY(), host.midY());
    EXPECT_LE(toast->frame().maxY(), host.maxY());
    EXPECT_FALSE(toast->isUserInteractionEnabled());

    loop->runFor(foundation::seconds(1.9));
    EXPECT_EQ(Toast::current(), toast);
    loop->runFor(foundation::seconds(0.2));
    EXPECT_FALSE(Toast::current());
    EXPECT_FALSE(toast->superview());
}

// Before system 6 the game's controller view is a plain subview of a window without a root
// controller: the toast still goes to the view of the top-most presented controller, not onto
// the window over whatever is presented next.
TEST_F(ToastTest, WithoutARootControllerTheFirstViewsControllerHostsIt) {
    auto plain = Window::create({0, 0, 568, 320});
    auto game = std::make_shared<ViewController>();
    plain->addSubview(game->view());
    plain->makeKeyAndVisible();
    loop->runPending();
    ASSERT_TRUE(Application::shared().keyWindow() == plain);

    auto toast = Toast::show("OK", 1.0);
    EXPECT_EQ(toast->superview().get(), game->view().get());

    auto presented = std::make_shared<ViewController>();
    game->presentViewController(presented, false);
    loop->runFor(foundation::seconds(1));
    auto over = Toast::show("支付成功", 1.0);
    EXPECT_EQ(over->superview().get(), presented->view().get());
}

TEST_F(ToastTest, ANewToastReplacesTheOneShowingAndTheOldTimerDoesNotEndIt) {
    auto first = Toast::show("第一条", 1.0);
    loop->runFor(foundation::seconds(0.5));
    auto second = Toast::show("第二条", 1.0);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->superview(), root->view());
    loop->runFor(foundation::seconds(0.7));  // the first toast's time is over
    EXPECT_EQ(Toast::current(), second);
    loop->runFor(foundation::seconds(0.4));
    EXPECT_FALSE(Toast::current());
}

TEST_F(ToastTest, IsDrawnOverTheScreen) {
    root->view()->setBackgroundColor(Color::white());
    auto toast = Toast::show("OK", 1.0);
    auto image = Renderer::renderToImage(*window, 1);
    Rect f = toast->frame();
    Color inside = image->pixelAt(static_cast<int>(f.minX() + 3), static_cast<int>(f.midY()));
    EXPECT_LT(inside.r, 0.4);  // the dark box over the white view
    EXPECT_EQ(image->pixelAt(5, 5), Color::white());
}

// However long its text, a toast stays within the screen and its margins (20 points at the sides
// and top, 40 at the bottom); a text that does not fit ends with an ellipsis where it was cut,
// whether the screen or the text budget cut it. A short text shows whole, as it always did.
TEST_F(ToastTest, ALongTextStaysWithinTheScreenAndEndsWithAnEllipsis) {
    struct Case {
        const char* name;
        Size screen;
        std::string text;
        bool whole;
        bool fillsTheRoom;
    };
    const Case cases[] = {
        {"a short message", {568, 320}, "支付成功", true, false},
        {"a 40,960-character card message",
         {480, 320},
         widgettest::repeated("充值卡支付成功，", 40960),
         false,
         true},
        {"the same on a portrait pad",
         {768, 1024},
         widgettest::repeated("充值卡支付成功，", 40960),
         false,
         true},
        // The pad's screen holds more than a text is laid out with: the text budget cuts it.
        {"ten times the text budget of digits on a pad",
         {2048, 1536},
         std::string(10 * foundation::budget::kLaidOutChars, '7'),
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setFrame({{0, 0}, c.screen});
        window->layoutIfNeeded();
        root->view()->setBackgroundColor(Color::white());
        const Rect host = root->view()->bounds();
        ASSERT_EQ(host.size, c.screen);

        auto toast = Toast::show(c.text, 3.0);
        const Rect f = toast->frame();
        EXPECT_NEAR(f.midX(), host.midX(), 0.5);
        EXPECT_GE(f.minX(), host.minX() + 20);
        EXPECT_LE(f.maxX(), host.maxX() - 20);
        EXPECT_GE(f.minY(), host.minY() + 20);
        EXPECT_DOUBLE_EQ(f.maxY(), host.maxY() - 40);
        EXPECT_EQ(toast->showsWholeText(), c.whole);
        if (c.whole) {
            // Unchanged: the measured text and its padding.
            const Size text = measureText(c.text, Toast::font(), {host.width() - 64, 0});
            EXPECT_EQ(f.size, (Size{text.width + 24, text.height + 16}));
        }
        if (c.fillsTheRoom) EXPECT_GT(f.height(), host.height() - 60 - 30);
        // Nothing of it is drawn in the top margin.
        auto image = Renderer::renderToImage(*window, 1);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(static_cast<int>(host.midX()), 10), Color::white());
        EXPECT_LT(image->pixelAt(static_cast<int>(host.midX()), static_cast<int>(f.minY()) + 2).r,
                  0.4);
    }
}

}  // namespace
