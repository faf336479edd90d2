/*
 * Drives the shared application through its life cycle, URL handling, windows and status-bar
 * settings, and records what a delegate and the notification center receive. JournalDelegate
 * appends one word per callback, so a whole sequence of transitions can be compared as one list.
 * The URL tests swap delegates and openable schemes on the same shared application between calls
 * to show which handler answers.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

using namespace ui;
using Journal = std::vector<std::string>;

class JournalDelegate : public ApplicationDelegate {
public:
    // Answers true, so the launch is accepted; the test expects finishLaunching to report true.
    bool didFinishLaunchingWithOptions(Application&, const foundation::ValueDict&) override {
        journal.push_back("launch");
        return true;
    }
    void willResignActive(Application&) override { journal.push_back("resign"); }
    void didBecomeActive(Application&) override { journal.push_back("active"); }
    void didEnterBackground(Application&) override { journal.push_back("background"); }
    void willEnterForeground(Application&) override { journal.push_back("foreground"); }
    void didReceiveMemoryWarning(Application&) override { journal.push_back("memory"); }
    void willTerminate(Application&) override { journal.push_back("terminate"); }
    Journal journal;
};

class ApplicationTest : public uitest::UiTest {};

TEST_F(ApplicationTest, LifeCycleCallbacksComeInThePlatformOrder) {
    auto delegate = std::make_shared<JournalDelegate>();
    auto& app = Application::shared();
    app.setDelegate(delegate);
    // Launching is followed at once by becoming active: the journal's first two entries are
    // "launch" and "active".
    EXPECT_TRUE(app.finishLaunching());
    // The first move to the background resigns active before entering it, giving "resign" then
    // "background"; the repeat and the resign that follow add nothing.
    app.enterBackground();
    app.enterBackground();  // already there: nothing again
    app.resignActive();     // focus in the background changes nothing
    // From this becomeActive through the next one, the journal gains only "foreground" and a
    // single "active".
    app.becomeActive();
    app.enterForeground();  // coming back passes through the foreground
    app.becomeActive();
    app.resignActive();
    app.becomeActive();
    app.receiveMemoryWarning();
    app.terminate();
    EXPECT_EQ(delegate->journal,
              (Journal{"launch", "active", "resign", "background", "foreground", "active",
                       "resign", "active", "memory", "terminate"}));
    // Neither the memory warning nor terminate moves the state away from Active.
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
}

TEST_F(ApplicationTest, BackgroundIsAlsoANotification) {
    int seen = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Keyed by this, so removeObserver(this) below drops the block before the counter it captures
    // goes out of scope.
    center.addObserver(this, "UIApplicationDidEnterBackgroundNotification",
                       [&](const foundation::Notification&) { ++seen; });
    Application::shared().finishLaunching();
    Application::shared().enterBackground();
    center.removeObserver(this);
    // Entering the background posted the notification exactly once.
    EXPECT_EQ(seen, 1);
}

TEST_F(ApplicationTest, OpenURLUsesTheNewerFormWhenTheDelegateHasIt) {
    struct Older : ApplicationDelegate {
        std::optional<bool> handleOpenURL(Application&, const std::string& url) override {
            urls.push_back("old " + url);
            return true;
        }
        Journal urls;
    };
    // Both has the newer openURL. When that is present, only it is called: Older's handleOpenURL
    // does not run for this delegate, as both->urls shows.
    struct Both : Older {
        std::optional<bool> openURL(Application&, const std::string& url, const std::string& source,
                                    const foundation::Value&) override {
            urls.push_back("new " + url + " from " + source);
            return false;
        }
    };
    auto& app = Application::shared();
    // With no delegate nothing can handle the URL, so the answer is false.
    EXPECT_FALSE(app.deliverOpenURL("wx123://pay")) << "no delegate";
    auto older = std::make_shared<Older>();
    app.setDelegate(older);
    EXPECT_TRUE(app.deliverOpenURL("wx123://pay"));
    auto both = std::make_shared<Both>();
    app.setDelegate(both);
    // The result is the newer method's own false. The source string passed here reaches it as its
    // third argument.
    EXPECT_FALSE(app.deliverOpenURL("wx123://pay", "com.tencent.xin"));
    EXPECT_EQ(older->urls, (Journal{"old wx123://pay"}));
    EXPECT_EQ(both->urls, (Journal{"new wx123://pay from com.tencent.xin"}));
}

// Schemes are compared regardless of case: the upper-case HTTPS URL passes, and adding a
// mixed-case scheme later admits its lower-case form.
TEST_F(ApplicationTest, OnlyOpenableSchemesAreOpenedAndRecorded) {
    auto& app = Application::shared();
    EXPECT_TRUE(app.canOpenURL("telprompt://4001234567"));
    EXPECT_TRUE(app.canOpenURL("HTTPS://example.com"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));
    // A string with no colon has no scheme, and one that starts with a colon has an empty scheme;
    // both are refused.
    EXPECT_FALSE(app.canOpenURL("no scheme"));
    EXPECT_FALSE(app.canOpenURL(":empty"));
    EXPECT_FALSE(app.openURL("weixin://app"));
    app.addOpenableScheme("WeiXin");
    EXPECT_TRUE(app.openURL("weixin://app"));
    // The empty list replaces every openable scheme, built-in ones such as telprompt included, so
    // the phone URL now fails.
    app.setOpenableSchemes({});
    EXPECT_FALSE(app.openURL("telprompt://4001234567"));
    // Only successful opens are recorded, so just one URL remains.
    EXPECT_EQ(app.openedURLs(), (Journal{"weixin://app"}));
}

TEST_F(ApplicationTest, WindowsRootControllerAndStatusBar) {
    auto& app = Application::shared();
    auto root = std::make_shared<ViewController>();
    auto window = Window::create(Screen::main().bounds());
    window->setRootViewController(root);
    // A new window stays hidden, and its root controller invisible, until makeKeyAndVisible.
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(root->isVisible());
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_TRUE(root->isVisible());
    // The root controller's view is sized to the window's bounds.
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(app.windows().size(), 1u);

    // Systems below 6 add the controller's view as a plain subview instead.
    auto plain = Window::create(Screen::main().bounds());
    auto other = std::make_shared<ViewController>();
    // Adding the view directly places it in the window but does not make its controller the root.
    plain->addSubview(other->view());
    EXPECT_EQ(other->view()->window(), plain);
    EXPECT_EQ(plain->rootViewController(), nullptr);

    app.setStatusBarHidden(true);
    app.setIdleTimerDisabled(true);
    // The raw style value 1 maps to LightContent.
    app.setStatusBarStyle(1);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_TRUE(app.isIdleTimerDisabled());
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
    EXPECT_EQ(Screen::main().bounds(), (Rect{0, 0, 568, 320}));
    EXPECT_EQ(Screen::main().scale(), 2);
}

}  // namespace
