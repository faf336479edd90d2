/*
 * Builds the small application that the end-to-end scenario tests drive. launch resets the shake
 * count, registers HomeController with NibRegistry along with its openButton outlet and
 * openClicked: action, and shows a HomeController as the root of a screen-sized window.
 * openClicked presents a NavigationController holding a DetailController. Detail's Push button
 * pushes a SecondController, and its Close button dismisses the presentation. Second's Back button
 * pops it. Second takes the first responder when it appears and adds its shakes to a file-level
 * count.
 */
#include "tests/ui_core/TestApp.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NibRegistry.h"
#include "platform/ui/Screen.h"

namespace uitest {

namespace {

using namespace ui;

// Lives at file scope so that the static secondScreenShakes can read it without an app instance.
int g_shakes = 0;

// Each button is 120×40 at y 200, and only x differs, so two buttons at x 20 and 160 sit side by
// side.
std::shared_ptr<Button> addButton(View& parent, const std::string& id, const std::string& title,
                                  double x) {
    auto button = Button::create({x, 200, 120, 40});
    button->setIdentifier(id);
    button->setTitle(title);
    parent.addSubview(button);
    return button;
}

void addTitle(View& parent, const std::string& id, const std::string& text) {
    auto label = Label::create({20, 20, 300, 30});
    label->setIdentifier(id);
    label->setText(text);
    parent.addSubview(label);
}

class SecondController : public ViewController {
public:
    std::string className() const override { return "SecondController"; }
    bool canBecomeFirstResponder() const override { return true; }
    void viewDidLoad() override {
        addTitle(*view(), "secondTitle", "Second");
        // self() is cast to the concrete type so that the member function back can be registered
        // as the button's target.
        addButton(*view(), "backButton", "Back", 20)->addTarget(
            std::static_pointer_cast<SecondController>(self()), &SecondController::back);
    }
    void viewDidAppear(bool) override { becomeFirstResponder(); }
    void motionBegan(MotionType) override { ++g_shakes; }
    void back(const Button::Sender&) { navigationController()->popViewControllerAnimated(true); }
};

class DetailController : public ViewController {
public:
    std::string className() const override { return "DetailController"; }
    void viewDidLoad() override {
        auto me = std::static_pointer_cast<DetailController>(self());
        addTitle(*view(), "detailTitle", "Detail");
        addButton(*view(), "pushButton", "Push", 20)->addTarget(me, &DetailController::push);
        addButton(*view(), "closeButton", "Close", 160)->addTarget(me, &DetailController::close);
    }
    void push(const Button::Sender&) {
        navigationController()->pushViewController(std::make_shared<SecondController>(), true);
    }
    void close(const Button::Sender&) { dismissViewControllerAnimated(true); }
};

class HomeController : public ViewController {
public:
    // Hands "TestHome" to the base constructor, which the header names as the nib for the home
    // screen.
    HomeController() : ViewController("TestHome") {}
    std::string className() const override { return "HomeController"; }
    void openClicked(const NibRegistry::Object&) {
        auto nav = NavigationController::create(std::make_shared<DetailController>());
        presentViewController(nav, true);
    }
    std::shared_ptr<Button> openButton;
};

}  // namespace

void TestApp::launch() {
    // Reset at each launch because the count is static and would otherwise carry over between
    // tests.
    g_shakes = 0;
    NibRegistry::shared()
        .registerType<HomeController>("HomeController", "ViewController", false)
        .outlet("openButton", &HomeController::openButton)
        .action("openClicked:", &HomeController::openClicked);
    window_ = Window::create(Screen::main().bounds());
    window_->setRootViewController(std::make_shared<HomeController>());
    window_->makeKeyAndVisible();
}

int TestApp::secondScreenShakes() { return g_shakes; }

}  // namespace uitest
