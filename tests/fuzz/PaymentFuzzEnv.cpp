/*
 * Builds the shared fuzz environment once through get(): a main run loop on a manual clock, the
 * product's resources, a sandbox home under the scratch folder, a payment-server peer whose prefix
 * is stored both in settings and in ThirdPartPayMgr, and a key window with a plain root
 * controller. mainLoop and keyWindow are file-level state read by root() and settle(), so both
 * need get() to have run first.
 */
#include "tests/fuzz/PaymentFuzzEnv.h"

#include "payment/ThirdPartPayMgr.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/O_loading_mgr.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/bankcard/BankCardPlugin.h"
#include "sdk/messenger/MessengerApi.h"
#include "sdk/share/ShareClient.h"
#include "sdk/wallet/WalletClient.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/ProductResources.h"

namespace fuzzsupport {

namespace {

std::shared_ptr<foundation::RunLoop> mainLoop;
std::shared_ptr<ui::Window> keyWindow;

}  // namespace

testsupport::Reply replyAsSent(std::string body, unsigned how) {
    testsupport::Reply reply;
    reply.body = std::move(body);
    reply.contentType = "text/html; charset=utf-8";
    // An empty body is returned as it stands whatever `how` says, since doubling it could never
    // reach 4096 bytes.
    if (reply.body.empty()) return reply;
    if (how == 1) {
        // The header claims one byte past the limit while the body itself stays short.
        reply.declaredLength = foundation::HttpRequest::kReplyBodyLimit + 1;
    } else if (how == 2) {
        // Pieces of a few KiB, so the limit is reached in a few hundred of them.
        while (reply.body.size() < 4096) reply.body += reply.body;
        reply.chunked = true;
    }
    return reply;
}

PaymentFuzzEnv& PaymentFuzzEnv::get() {
    // Never destroyed: the peer's threads and the windows live as long as the process.
    static PaymentFuzzEnv& env = *new PaymentFuzzEnv;
    return env;
}

PaymentFuzzEnv::PaymentFuzzEnv() {
    quietLog();
    mainLoop = std::make_shared<foundation::RunLoop>(std::make_shared<foundation::ManualClock>());
    // Made main before the resources, peer and window are set up.
    foundation::RunLoop::setMain(mainLoop);
    ui::Application::reset();
    // With &&, the sandbox is not attempted when the resources fail to load; either failure
    // aborts.
    check(
        testsupport::loadProductResources() && testsupport::useSandboxHome(scratchDir() + "/home"),
        "the product's resources load and the sandbox can be made");
    peer_ = std::make_unique<testsupport::PaymentServerPeer>();
    foundation::Settings::instance().set("defaultHostPrefix", foundation::Value(peer_->prefix()));
    ThirdPartPayMgr::setDefaultHostPrefix(peer_->prefix());
    // A slow loopback reply must not stall the run for the full ten seconds.
    ThirdPartPayMgr::setOrderTimeoutForTesting(2.0);

    keyWindow = ui::Window::create(ui::Screen::main().bounds());
    keyWindow->setRootViewController(std::make_shared<ui::ViewController>());
    keyWindow->makeKeyAndVisible();
}

std::shared_ptr<ui::ViewController> PaymentFuzzEnv::root() const {
    return keyWindow->rootViewController();
}

void PaymentFuzzEnv::settle() {
    // Five seconds of loop time let pending replies, animations and toasts finish before teardown.
    mainLoop->runFor(foundation::seconds(5));
    CustomAlert::removeAlert();
    O_loading_mgr::shared_mgr().removeAllLoading_main();
    ui::Toast::dismissCurrent();
    ThirdPartPayMgr::freeInstance();
    wallet::WalletClient::defaultService().reset();
    messenger::MessengerApi::shared().reset();
    bankcard::BankCardPlugin::shared().reset();
    share::ShareClient::getInstance().reset();
    // A second run lets work queued by the teardown itself finish before the next input.
    mainLoop->runFor(foundation::seconds(1));
    // Empties again the log capture that this input filled.
    quietLog();
}

}  // namespace fuzzsupport
