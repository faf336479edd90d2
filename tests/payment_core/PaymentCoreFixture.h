#pragma once
// Shared set-up for the payment core tests: a manual clock on the main run loop, a fresh
// application with a key window, a sandbox in a temporary folder, the product's bundle and a
// payment-server peer whose address is the stored prefix.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "payment/PayParams.h"
#include "payment/ThirdPartPayMgr.h"
#include "payment/widgets/CustomAlert.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/PaymentServerPeer.h"
#include "tests/support/ProductResources.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiAppTest.h"

namespace paytest {

inline constexpr const char* kOrderFailed = "获取订单失败，请稍后重试。";

class PaymentCoreTest : public testsupport::UiAppTest {
protected:
    void SetUp() override {
        UiAppTest::SetUp();
        ui::Device::current().reset();
        ASSERT_TRUE(testsupport::useSandboxHome(home.path()));
        ASSERT_TRUE(testsupport::loadProductResources());
        foundation::Settings::instance().set("defaultHostPrefix", foundation::Value(peer.prefix()));
        foundation::Settings::instance().set("messengerAppId", foundation::Value("wxabc123"));

        root = std::make_shared<ui::ViewController>();
        window = showWindow(root);
    }

    void TearDown() override {
        CustomAlert::removeAlert();
        ui::Toast::dismissCurrent();
        ThirdPartPayMgr::freeInstance();
        ThirdPartPayMgr::setOrderTimeoutForTesting(std::nullopt);
        window.reset();
        root.reset();
        UiAppTest::TearDown();
    }

    // A navigation controller presented over the root, standing in for the payment centre.
    std::shared_ptr<ui::NavigationController> presentCentre() {
        auto first = std::make_shared<ui::ViewController>();
        auto navigation = ui::NavigationController::create(first);
        root->presentViewController(navigation, false);
        advance(0.1);
        return navigation;
    }

    // A bag as the start screen hands it over.
    PayBag bag(const std::shared_ptr<ui::ViewController>& host, const std::string& price = "6",
               const std::string& extra = "") {
        auto b = makePayBag();
        (*b)[kPARAM_PAYTYPES] = foundation::Value(foundation::ValueList{1, 4, 7});
        (*b)[kPARAM_PRODUCTNAME] = foundation::Value("元宝礼包");
        (*b)[kPARAM_PRICE] = foundation::Value(price);
        (*b)[kPARAM_USERID] = foundation::Value("u1");
        (*b)[kPARAM_ORDER_PARAM] = foundation::Value(extra);
        if (host) (*b)[kPARAM_VIEWCTRL] = controllerValue(host);
        return b;
    }

    void storePeerPrefix() { ThirdPartPayMgr::setDefaultHostPrefix(peer.prefix()); }

    // The alert's text without the indentation its layout puts in front.
    std::string alertMessage() const {
        auto alert = CustomAlert::current();
        return alert ? foundation::Strings::trim(alert->message()) : std::string();
    }
    std::string toastText() const {
        auto toast = ui::Toast::current();
        return toast ? toast->text() : std::string();
    }

    testsupport::TempDir home;
    testsupport::PaymentServerPeer peer;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
};

}  // namespace paytest
