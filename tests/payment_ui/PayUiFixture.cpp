/*
 * Each payment UI test runs between these steps: SetUp adds product resources and a sandbox home
 * to the base application, and TearDown clears alerts, overlays, the payment core and toasts
 * before the window and application go.
 */
#include "tests/payment_ui/PayUiFixture.h"

#include "payment/ThirdPartPayMgr.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/O_loading_mgr.h"
#include "platform/ui/Toast.h"
#include "tests/support/ProductResources.h"

namespace payuitest {

void PayUiFixture::SetUp() {
    UiAppTest::SetUp();
    ASSERT_TRUE(testsupport::loadProductResources());
    ASSERT_TRUE(testsupport::useSandboxHome(home.path()));
}

void PayUiFixture::TearDown() {
    CustomAlert::removeAlert();
    O_loading_mgr::shared_mgr().removeAllLoading_main();
    ThirdPartPayMgr::freeInstance();
    ui::Toast::dismissCurrent();
    // Let timers that still hold views run out before the application goes.
    advance(1);
    // Reset only after the cleanup above, so nothing removed there still needs the window.
    window.reset();
    UiAppTest::TearDown();
}

std::shared_ptr<ui::ViewController> PayUiFixture::showRoot() {
    auto root = std::make_shared<ui::ViewController>();
    // The fixture holds the window, so it stays shown until TearDown resets it.
    window = showWindow(root);
    return root;
}

void PayUiFixture::layout() { ui::View::layoutAllWindows(); }

}  // namespace payuitest
