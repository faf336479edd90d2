/*
 * Tests the script side of the netWork and shangCheng services by calling them through
 * jsb.reflection.callStaticMethod after the app shell launches, and checks both what the script
 * gets back and what each call changes natively: the pasteboard, the saved screenshot and user id,
 * the mall web view, and the share requests on the controller.
 */
#include <gtest/gtest.h>

#include "app/AppController.h"
#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "platform/foundation/Settings.h"
#include "platform/security/DeviceIdentifier.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/WebView.h"
#include "tests/app/AppShellFixture.h"

namespace {

// The scripts reach the services through the reflection bridge once the shell has launched.
class NetWorkScript : public apptest::AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        launch();
    }
    std::string call(const std::string& args) {
        // Wrapping the result in String() makes every bridge result text, so booleans come back as
        // "true" and numbers as their digits.
        return eval("String(jsb.reflection.callStaticMethod(" + args + "))");
    }
};

using MallScript = NetWorkScript;

TEST_F(NetWorkScript, StatusAndIdentifierAnswerTheScripts) {
    foundation::Settings::instance().set("reachabilityProbeHost", "localhost");
    EXPECT_EQ(call("'netWork', 'getCurrentNetworkStatus'"), "4");
    foundation::Settings::instance().set("reachabilityProbeHost", "no-such-host.invalid");
    // Both answers depend on the probe host in Settings: a reachable host gives "4" and an
    // unresolvable host gives "0".
    EXPECT_EQ(call("'netWork', 'getCurrentNetworkStatus'"), "0");

    std::string id = call("'netWork', 'AccessToUniqueIdentification'");
    EXPECT_TRUE(security::DeviceIdentifier::isWellFormed(id)) << id;
    // The identifier must stay the same across calls, not be made anew each time.
    EXPECT_EQ(call("'netWork', 'AccessToUniqueIdentification'"), id);
}

TEST_F(MallScript, ClassMethodsAnswerTheScriptsWithTheirBridgeTypes) {
    EXPECT_EQ(call("'shangCheng', 'iosFuZhiJianTieBan:', 'copied'"), "true");
    EXPECT_EQ(ui::Pasteboard::general().string(), "copied");

    std::string path = call("'shangCheng', 'screenShot:andUserID:', 'shot.png', '10001'");
    EXPECT_EQ(path, documentsPath() + "/shot.png");
    EXPECT_EQ(shangCheng::rememberedUserId(), "10001");

    EXPECT_EQ(call("'shangCheng', 'CreatGongGaoWebviewWithURL:', 'http://127.0.0.1:9/n'"), "true");
    EXPECT_EQ(call("'shangCheng', 'removeGongGaoWebView'"), "true");
    EXPECT_EQ(call("'shangCheng', 'CreatShangChengWebViewWithURL:', 'http://127.0.0.1:9/m'"),
              "true");
    auto mall = shangCheng::deDaoEaglView(nullptr);
    ASSERT_TRUE(mall->MyWebView());
    // The mall's web view is added over the engine view that deDaoEaglView returns.
    EXPECT_EQ(mall->MyWebView()->superview().get(), mall->MyEaglView().get());

    EXPECT_EQ(call("'shangCheng', 'weiboFenXiangJieTu:andImageName:', 'look', 'shot.png'"), "true");
    // Sharing only records a link request on the controller, holding the platform, the text and
    // the image name.
    ASSERT_EQ(controller->linkRequests().size(), 1u);
    EXPECT_EQ(controller->linkRequests()[0].platform, "weibo");
    EXPECT_EQ(controller->linkRequests()[0].content, "look");
    EXPECT_EQ(controller->linkRequests()[0].name, "shot.png");
}

}  // namespace
