/*
 * Holds the single Application object and drives its lifecycle, URL handling, orientation and
 * motion events. becomeActive moves Inactive to Active, resignActive moves Active to Inactive,
 * enterBackground resigns first and then goes to Background, and enterForeground returns to
 * Inactive. Each step calls the delegate before posting the matching notification. rotate sets the
 * device orientation and reshapes the held screen. updateInterfaceOrientation then picks an
 * orientation that the key window's top controller and the window mask allow, and notifies
 * controllers on either side of turnScreen, which resizes full-screen windows. Windows are held
 * weakly.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

std::unique_ptr<Application>& instance() {
    // The application object lives until the process ends, as the platform's does: its window
    // tree is not torn down by static destruction at exit (tests drop it with reset()).
    static auto* app = new std::unique_ptr<Application>;
    return *app;
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme = url.substr(0, colon);
    for (char& ch : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '+' && ch != '-' && ch != '.') {
            return "";
        }
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return scheme;
}

// Every controller that shows or is kept by a shown one: roots, presented and navigation stacks.
// A window's memory warnings and turns start from the controller that speaks for it (its root,
// else the controller of its first view, as before system 6), as its appearance does.
void collectControllers(const std::shared_ptr<ViewController>& c,
                        std::vector<std::shared_ptr<ViewController>>& out) {
    // A null or already-collected controller stops the walk, so each controller appears once.
    // Parents come before navigation children, and those before presented controllers.
    if (!c || std::find(out.begin(), out.end(), c) != out.end()) return;
    out.push_back(c);
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) {
        for (auto& child : nav->viewControllers()) collectControllers(child, out);
    }
    collectControllers(c->presentedViewController(), out);
}

bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

void post(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name, &Application::shared());
}

}  // namespace

Application& Application::shared() {
    auto& app = instance();
    // Created on first use; reset() is what destroys it.
    if (!app) app.reset(new Application());
    return *app;
}

bool Application::exists() { return instance() != nullptr; }

// Clears the first responder, screen and device as well, so the next shared() starts from scratch.
void Application::reset() {
    instance().reset();
    Responder::clearFirstResponder();
    Screen::main().reset();
    Device::current().reset();
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_) {
        if (auto window = w.lock()) out.push_back(window);
    }
    return out;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    // Expired windows are pruned before the duplicate check; a window dropped by its owners
    // disappears from the list.
    windows_.erase(
        std::remove_if(windows_.begin(), windows_.end(), [](auto& w) { return w.expired(); }),
        windows_.end());
    for (auto& w : windows_) {
        if (w.lock() == window) return;
    }
    windows_.push_back(window);
}

// The animated flag is ignored.
void Application::setStatusBarHidden(bool hidden, bool) { statusBarHidden_ = hidden; }

void Application::setStatusBarStyle(StatusBarStyle style, bool) { statusBarStyle_ = style; }

void Application::setStatusBarStyle(int style, bool animated) {
    // 1 maps to LightContent; every other number maps to Default.
    setStatusBarStyle(style == 1 ? StatusBarStyle::LightContent : StatusBarStyle::Default,
                      animated);
}

void Application::updateStatusBarAppearance() {
    // Only with controllerStatusBar_ set do the key window's top controller's preferences replace
    // the stored values.
    if (!controllerStatusBar_) return;
    auto window = keyWindow();
    if (!window) return;
    auto top = window->topViewController();
    if (!top) return;
    statusBarHidden_ = top->prefersStatusBarHidden();
    statusBarStyle_ = top->preferredStatusBarStyle();
}

void Application::addOpenableScheme(const std::string& scheme) {
    std::string lower = scheme;
    // Lowercased so that matching against schemeOf's lowercase result ignores case.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    openableSchemes_.insert(lower);
}

bool Application::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    return !scheme.empty() && openableSchemes_.count(scheme) > 0;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    // Only records the URL; the delegate is reached through deliverOpenURL.
    openedURLs_.add(url);
    return true;
}

bool Application::finishLaunching(const foundation::ValueDict& options) {
    // Without a delegate the launch answer is true. becomeActive below takes effect only from
    // Inactive.
    bool answer = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
    post("UIApplicationDidFinishLaunchingNotification");
    becomeActive();
    return answer;
}

void Application::resignActive() {
    // Repeated calls do nothing outside Active.
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->willResignActive(*this);
    post("UIApplicationWillResignActiveNotification");
}

void Application::becomeActive() {
    // Focus comes back only to an application in the foreground: the way back from the
    // background is enterForeground first.
    if (state_ != ApplicationState::Inactive) return;
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->didBecomeActive(*this);
    post("UIApplicationDidBecomeActiveNotification");
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    // An active application passes through Inactive, with its delegate call and notification,
    // before it reaches Background.
    resignActive();
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->didEnterBackground(*this);
    post("UIApplicationDidEnterBackgroundNotification");
}

void Application::enterForeground() {
    // Coming back lands in Inactive; becomeActive is still needed to reach Active.
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->willEnterForeground(*this);
    post("UIApplicationWillEnterForegroundNotification");
}

void Application::receiveMemoryWarning() {
    if (delegate_) delegate_->didReceiveMemoryWarning(*this);
    post("UIApplicationDidReceiveMemoryWarningNotification");
    std::vector<std::shared_ptr<ViewController>> controllers;
    // Controllers are gathered after the delegate and the notification, from each live window's
    // main controller tree.
    for (auto& window : windows()) collectControllers(window->mainViewController(), controllers);
    for (auto& c : controllers) c->didReceiveMemoryWarning();
}

void Application::terminate() {
    if (delegate_) delegate_->willTerminate(*this);
    post("UIApplicationWillTerminateNotification");
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const foundation::Value& annotation) {
    if (!delegate_) return false;
    // The openURL answer wins when given; otherwise handleOpenURL decides; with neither answer the
    // URL is refused.
    if (auto answer = delegate_->openURL(*this, url, sourceApplication, annotation)) return *answer;
    if (auto answer = delegate_->handleOpenURL(*this, url)) return *answer;
    return false;
}

int Application::supportedInterfaceOrientationsForWindow(Window* window) {
    if (delegate_) {
        if (auto answer = delegate_->supportedInterfaceOrientationsForWindow(*this, window)) {
            return *answer;
        }
    }
    // Without a delegate answer, a pad allows every orientation and other devices allow all but
    // upside down.
    if (Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad) {
        return kOrientationMaskAll;
    }
    return kOrientationMaskAllButUpsideDown;
}

bool Application::rotate(InterfaceOrientation orientation) {
    // Unknown is refused, and nothing changes.
    if (orientation == InterfaceOrientation::Unknown) return false;
    Device::current().setOrientation(orientation);
    // The held screen takes the device's shape; the sides stay the same pair.
    Screen& screen = Screen::main();
    const Rect held = screen.heldBounds();
    // Swaps the held width and height when the wanted orientation's landscape-ness differs from
    // the held shape; a square screen is never swapped. Held 320x480 with LandscapeLeft becomes
    // 480x320.
    if (isLandscape(orientation) != (held.width() > held.height()) &&
        held.width() != held.height()) {
        screen.setBounds({held.origin, {held.height(), held.width()}});
    }
    InterfaceOrientation before = interfaceOrientation();
    updateInterfaceOrientation();
    // True only if the interface really moved to the requested orientation; if the controllers
    // refuse it, the answer is false even though the device orientation changed.
    return before != orientation && orientation_ == orientation;
}

InterfaceOrientation Application::interfaceOrientation() const {
    // Until the first update stores an orientation, the device orientation stands in.
    return orientation_ == InterfaceOrientation::Unknown ? deviceOrientation() : orientation_;
}

InterfaceOrientation Application::deviceOrientation() const {
    const Rect held = Screen::main().heldBounds();
    const bool heldLandscape = held.width() > held.height();
    const InterfaceOrientation device = Device::current().orientation();
    // The device orientation is used when it agrees with the held shape or the screen is square.
    // Otherwise the shape decides: landscape gives LandscapeRight, anything else gives Portrait.
    if (device != InterfaceOrientation::Unknown &&
        (held.width() == held.height() || isLandscape(device) == heldLandscape)) {
        return device;
    }
    return heldLandscape ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait;
}

bool Application::updateInterfaceOrientation() {
    auto window = keyWindow();
    std::shared_ptr<ViewController> top = window ? window->topViewController() : nullptr;
    const bool sixOrLater = Device::current().systemVersionNumber() >= 6.0;
    auto topAllows = [&](InterfaceOrientation o) {
        if (!top) return true;
        if (sixOrLater)
            return (top->supportedInterfaceOrientations() & (1 << static_cast<int>(o))) != 0;
        return top->shouldAutorotateToInterfaceOrientation(o);
    };
    const int allOrientations[] = {1, 2, 3, 4};
    int mask = 0;
    for (int o : allOrientations) {
        // Orientation value o is bit 1 << o, for each of the values 1 to 4.
        if (topAllows(static_cast<InterfaceOrientation>(o))) mask |= 1 << o;
    }
    // The window's rules narrow the top controller's; where they leave nothing, the screen on
    // top decides alone, so it stays usable.
    const int windowMask =
        sixOrLater ? supportedInterfaceOrientationsForWindow(window.get()) : kOrientationMaskAll;
    // If the top controller allows only the landscape bits and the window mask excludes upside
    // down, landscape remains. If the masks share no bit, the controller's mask stands unchanged.
    if (mask & windowMask) mask &= windowMask;
    auto allowed = [mask](InterfaceOrientation o) {
        return (mask & (1 << static_cast<int>(o))) != 0;
    };
    const InterfaceOrientation device = deviceOrientation();
    const InterfaceOrientation current = interfaceOrientation();
    InterfaceOrientation to = current;
    // Following the device is the top controller's choice; leaving an orientation it does
    // not support is not.
    bool follows = !sixOrLater || !top || top->shouldAutorotate();
    // The device wins when it is allowed and either the controller follows or the current
    // orientation is not allowed. Otherwise an allowed current orientation stays. Failing both,
    // the first allowed one in the listed order is taken; with an empty mask, the current
    // orientation stays.
    if (allowed(device) && (follows || !allowed(current))) {
        to = device;
    } else if (!allowed(current)) {
        for (auto o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft,
                       InterfaceOrientation::Portrait, InterfaceOrientation::PortraitUpsideDown}) {
            if (allowed(o)) {
                to = o;
                break;
            }
        }
    }

    const InterfaceOrientation from = orientation_;
    // No notices go out on the first setting (from Unknown) or when nothing changes. will… runs
    // before orientation_ changes, and did… after turnScreen has resized the views.
    const bool notify = from != InterfaceOrientation::Unknown && from != to;
    std::vector<std::shared_ptr<ViewController>> controllers;
    if (notify && window) collectControllers(window->mainViewController(), controllers);
    for (auto& c : controllers) c->willRotateToInterfaceOrientation(to);
    orientation_ = to;
    turnScreen();
    for (auto& c : controllers) c->didRotateFromInterfaceOrientation(from);
    return from != to;
}

void Application::turnScreen() {
    Screen& screen = Screen::main();
    const Rect held = screen.heldBounds();
    const bool heldLandscape = held.width() > held.height();
    // The screen counts as turned when it is not square and the interface's landscape-ness differs
    // from the held shape.
    screen.setTurned(held.width() != held.height() && isLandscape(orientation_) != heldLandscape);
    const Rect now = screen.bounds();
    for (auto& window : windows()) {
        // A window that fills the screen, either way round, takes the interface's shape.
        const Rect f = window->frame();
        // Only windows at the held origin with the held size, either way round, are resized; every
        // other window keeps its frame.
        bool fills = f.origin == held.origin &&
                     ((f.width() == held.width() && f.height() == held.height()) ||
                      (f.width() == held.height() && f.height() == held.width()));
        if (!fills || f == now) continue;
        window->setFrame(now);
        // The controllers' views take the new size before their rotation notice.
        window->layoutIfNeeded();
    }
}

bool Application::sendMotion(MotionType motion) {
    // Motion reaches only an application in the foreground.
    if (state_ == ApplicationState::Background) return false;
    auto responder = Responder::currentFirstResponder();
    if (!responder) return false;
    responder->motionBegan(motion);
    responder->motionEnded(motion);
    return true;
}

}  // namespace ui
