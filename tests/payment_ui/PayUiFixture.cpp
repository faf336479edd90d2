#include "tests/payment_ui/PayUiFixture.h"

#include "payment/ThirdPartPayMgr.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/O_loading_mgr.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace payuitest {

void PayUiFixture::SetUp() {
    foundation::Log::setEcho(false);
    foundation::Log::clearCapture();
    clock = std::make_shared<foundation::ManualClock>();
    loop = std::make_shared<foundation::RunLoop>(clock);
    foundation::RunLoop::setMain(loop);
    ui::Application::reset();
    ASSERT_TRUE(foundation::Bundle::main().load(VELLIMOR_SOURCE_DIR "/Resources"));
    ASSERT_TRUE(foundation::Settings::instance().load(VELLIMOR_SOURCE_DIR "/Resources/Settings.json"));
    ASSERT_TRUE(foundation::Sandbox::current().setHome(home.path()));
    foundation::UserDefaults::standard().reload();
}

void PayUiFixture::TearDown() {
    CustomAlert::removeAlert();
    O_loading_mgr::shared_mgr().removeAllLoading_main();
    ThirdPartPayMgr::freeInstance();
    ui::Toast::dismissCurrent();
    // Let timers that still hold views run out before the application goes.
    loop->runFor(foundation::seconds(1));
    window.reset();
    ui::Application::reset();
}

std::shared_ptr<ui::ViewController> PayUiFixture::showRoot() {
    auto root = std::make_shared<ui::ViewController>();
    window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return root;
}

void PayUiFixture::advance(double seconds) { loop->runFor(foundation::seconds(seconds)); }

void PayUiFixture::layout() { ui::View::layoutAllWindows(); }

}  // namespace payuitest
