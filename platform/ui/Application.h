#pragma once
// Stands for the platform's shared application: the delegate and its life-cycle callbacks,
// windows, status bar, idle timer, URL opening and event delivery; leaves out background
// tasks, remote notifications and the real event queue (the simulator feeds events in).

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/RecentUrls.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Device.h"
#include "platform/ui/Responder.h"

namespace ui {

class Window;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default = 0, LightContent = 1 };

class Application {
public:
    static Application& shared();
    static bool exists();
    // A fresh application, screen and device for the next test; the first responder is dropped.
    static void reset();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Windows, in the order they were made; key window.
    std::vector<std::shared_ptr<Window>> windows() const;
    void addWindow(const std::shared_ptr<Window>& window);
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    void setStatusBarStyle(int style, bool animated = false);
    // When on, the status bar follows the top controller's preferences instead of the calls
    // above (the bundle's view-controller-based status bar setting).
    bool viewControllerBasedStatusBarAppearance() const { return controllerStatusBar_; }
    void setViewControllerBasedStatusBarAppearance(bool on) { controllerStatusBar_ = on; }
    // Applies the top controller's preferences when controllers decide.
    void updateStatusBarAppearance();

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    // URL schemes this device has an application for (lower case); http, https, tel and
    // telprompt, mailto and sms to begin with.
    void setOpenableSchemes(std::set<std::string> schemes) {
        openableSchemes_ = std::move(schemes);
    }
    void addOpenableScheme(const std::string& scheme);
    bool canOpenURL(const std::string& url) const;
    // Records the URL (the latest ones, within bounds) and answers whether some application
    // could take it.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_.list(); }
    size_t openedBytes() const { return openedURLs_.bytes(); }

    ApplicationState applicationState() const { return state_; }

    // Platform callbacks, delivered to the delegate (the simulator and tests call these).
    // becomeActive does nothing in the background: enterForeground comes first.
    bool finishLaunching(const foundation::ValueDict& options = {});
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    void terminate();
    // Delivered with the newer open-URL form when the delegate has it, else the older one;
    // answers the delegate's answer (false when it has neither).
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication = "",
                        const foundation::Value& annotation = {});
    // The mask a window may take: the delegate's answer, else every orientation but upside
    // down on a phone and all on a pad.
    int supportedInterfaceOrientationsForWindow(Window* window);
    // The device turns to `orientation`; the interface follows when the key window and its top
    // controller allow it. Answers whether the interface turned to it.
    bool rotate(InterfaceOrientation orientation);
    // The interface orientation; until the first decision, the way the device is held.
    InterfaceOrientation interfaceOrientation() const;
    // The way the device is held: the device's orientation when it fits the held screen's
    // shape, else the shape's upright orientation.
    InterfaceOrientation deviceOrientation() const;
    // Picks the interface orientation the key window's top controller and the application's
    // rules allow: the device's when allowed, else the current one, else the first allowed
    // landscape then portrait orientation. A turn of shape turns the screen and every window
    // that fills it, so their contents lay out, hit-test and draw turned; controllers get
    // their rotation notices. Answers whether the orientation changed.
    bool updateInterfaceOrientation();
    // A shake: motionBegan then motionEnded to the first responder. Answers whether there was
    // one to receive it; in the background there is none.
    bool sendMotion(MotionType motion);

    // Touches are ignored while transitions run.
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

private:
    Application() = default;
    // Gives the screen and the windows that fill it the interface orientation's shape.
    void turnScreen();

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool controllerStatusBar_ = false;
    bool idleTimerDisabled_ = false;
    std::set<std::string> openableSchemes_{"http", "https", "tel", "telprompt", "mailto", "sms"};
    foundation::RecentUrls openedURLs_;
    ApplicationState state_ = ApplicationState::Inactive;
    // Unknown until the first decision.
    InterfaceOrientation orientation_ = InterfaceOrientation::Unknown;
    int ignoring_ = 0;
};

}  // namespace ui
