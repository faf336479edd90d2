/*
 * Builds the launch's window, OpenGL ES view and root view controller, starts crash reporting,
 * gives the view to the engine's Director and runs the engine application. Script-callable class
 * methods are registered before any of that, so calls the entry script makes during the launch
 * find them. Afterwards the life-cycle callbacks forward pause, resume, background, foreground and
 * memory warnings to the Director or the engine application. Every opened URL reaches both the
 * payment centre and the share client. Share-link requests are moved onto the main run loop when
 * needed and kept in a bounded list of recent requests.
 */
#include "app/AppController.h"

#include <cstring>

#include "app/CCEAGLView.h"
#include "app/RootViewController.h"
#include "app/netWork.h"
#include "app/shangCheng.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLViewImpl.h"
#include "engine/scripting/ReflectionBridge.h"
#include "payment/purchasesdk.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sdk/crashreport/CrashReporter.h"
#include "sdk/share/ShareClient.h"

using cocos2d::Director;

bool AppController::didFinishLaunchingWithOptions(ui::Application& application,
                                                  const foundation::ValueDict&) {
    registerClassMethods();

    // The window takes the main screen's bounds, which AppEnvironment::prepare may have set from
    // the --screen option.
    window_ = ui::Window::create(ui::Screen::main().bounds());

    CCEAGLView::Format format;
    format.pixelFormat = CCEAGLView::kEAGLColorFormatRGBA8;
    format.depthFormat = CCEAGLView::kDepth24Stencil8;
    format.preserveBackbuffer = false;
    format.multiSampling = false;
    format.numberOfSamples = 0;
    // The view's bounds are in points; getWidth and getHeight turn them into pixels with the
    // screen scale.
    eaglView_ = CCEAGLView::viewWithFrame(window_->bounds(), format);
    eaglView_->setMultipleTouchEnabled(true);

    viewController_ = std::make_shared<RootViewController>();
    viewController_->setWantsFullScreenLayout(true);
    viewController_->setView(eaglView_);

    // shared_from_this needs this controller to be owned by a shared_ptr, as
    // ApplicationMain::makeDelegate makes it.
    shangCheng::deDaoEaglView(eaglView_)->setRootController(shared_from_this());

    // A system version below 6.0 (such as --system-version 5.1) adds the controller's view as a
    // subview; 6.0 and above set the controller as the window's root view controller.
    if (ui::Device::current().systemVersionNumber() < 6.0) {
        window_->addSubview(viewController_->view());
    } else {
        window_->setRootViewController(viewController_);
    }
    window_->makeKeyAndVisible();

    application.setStatusBarHidden(true);
    application.setIdleTimerDisabled(true);

    // The launch's crash-report changes (start, breadcrumb, a user id the entry script sets)
    // reach the disk in one write when the launch is done; a crash before that writes at once.
    crashreport::CrashReporter::Batch crashReportBatch;
    // This controller is the delegate, so crashReporterDidCatchCrash receives the crash
    // notification; the app key comes from the settings that prepare loaded before the launch.
    auto config = crashreport::CrashReporterConfig::defaultConfig();
    config->setDelegate(shared_from_this());
    crashreport::CrashReporter::startWithAppId(
        foundation::Settings::instance().string("crashReportAppKey"), kCrashReportChannel, config);
    crashreport::CrashReporter::leaveBreadcrumb(kBreadcrumb);

    // The GL view keeps the view's address, which CCEAGLView::engineView compares to find itself,
    // and its pixel size: 568x320 points at scale 2 gives 1136x640.
    auto glView = cocos2d::GLViewImpl::createWithEAGLView(
        static_cast<void*>(eaglView_.get()),
        cocos2d::Size(static_cast<float>(eaglView_->getWidth()),
                      static_cast<float>(eaglView_->getHeight())));
    Director::getInstance()->setOpenGLView(glView);

    // Without an engine application the launch is still reported as done, with only a log line.
    if (cocos2d::Application* app = cocos2d::Application::getInstance()) {
        app->run();
    } else {
        foundation::Log::line("AppController: there is no engine application to run");
    }
    return true;
}

void AppController::willResignActive(ui::Application&) { Director::getInstance()->pause(); }

void AppController::didBecomeActive(ui::Application&) { Director::getInstance()->resume(); }

void AppController::didEnterBackground(ui::Application&) {
    if (auto* app = cocos2d::Application::getInstance()) app->applicationDidEnterBackground();
}

void AppController::willEnterForeground(ui::Application&) {
    if (auto* app = cocos2d::Application::getInstance()) app->applicationWillEnterForeground();
}

void AppController::didReceiveMemoryWarning(ui::Application&) {
    Director::getInstance()->purgeCachedData();
}

std::optional<bool> AppController::handleOpenURL(ui::Application&, const std::string& url) {
    return routeURL(url);
}

std::optional<bool> AppController::openURL(ui::Application&, const std::string& url,
                                           const std::string&, const foundation::Value&) {
    return routeURL(url);
}

bool AppController::routeURL(const std::string& url) {
    // Every URL reaches both, whatever the payment centre made of it.
    purchasesdk::handleUrlCallback(url);
    // The answer is the share client's, whatever the payment centre did with the URL.
    return share::ShareClient::getInstance().handleOpenURL(url);
}

std::optional<int> AppController::supportedInterfaceOrientationsForWindow(ui::Application&,
                                                                          ui::Window* window) {
    // The payment centre decides from both the controller's own window and the window being asked
    // about.
    return static_cast<int>(
        purchasesdk::supportedInterfaceOrientationsForWindow(window_.get(), window));
}

void AppController::crashReporterDidCatchCrash(const std::string&) {
    foundation::Log::line(kCrashLine);
}

void AppController::setQVRMId(const std::optional<std::string>& userId) {
    // A missing id reads "(null)", as the platform formats a missing object.
    const std::string text = userId.value_or("(null)");
    foundation::Log::format("@@@@@@@@@@@@@@@-------------%s", text.c_str());
    crashreport::CrashReporter::setUserIdentifier(text);
}

void AppController::registerClassMethods() {
    using Result = cocos2d::ReflectionBridge::Result;
    cocos2d::ReflectionBridge::instance().registerClassMethod(
        "AppController", "setQVRMId:", [](const std::vector<foundation::Value>& args) {
            // No argument, or an absent first argument, is treated as no id and logged as
            // "(null)".
            if (args.empty() || args[0].isAbsent())
                setQVRMId(std::nullopt);
            else
                setQVRMId(args[0].stringValue());
            return Result::nothing();
        });
    // The other native classes add their own methods to the same bridge.
    RootViewController::registerClassMethods();
    netWork::registerClassMethods();
    shangCheng::registerClassMethods();
    purchasesdk::registerScriptMethods();
}

void AppController::weiXinSendLinkContent(const std::string& content, const std::string& name) {
    acceptLinkRequest("weixin", content, name);
}

void AppController::qqSendLinkContent(const std::string& content, const std::string& name) {
    acceptLinkRequest("qq", content, name);
}

void AppController::weiboSendLinkContent(const std::string& content, const std::string& name) {
    acceptLinkRequest("weibo", content, name);
}

void AppController::acceptLinkRequest(const char* platform, const std::string& content,
                                      const std::string& name) {
    auto& loop = foundation::RunLoop::main();
    // Off the main thread the request is posted and this call returns at once, so requests are
    // recorded on one thread in the order they arrive.
    if (!loop.isLoopThread()) {
        // The weak pointer lets a controller destroyed before the task runs drop the request; the
        // platform text is copied so the task owns it.
        std::weak_ptr<AppController> weak = weak_from_this();
        std::string p = platform;
        loop.post([weak, p, content, name] {
            if (auto self = weak.lock()) self->acceptLinkRequest(p.c_str(), content, name);
        });
        return;
    }
    foundation::Log::format("AppController: %s link share request, content %s, name %s", platform,
                            content.c_str(), name.c_str());
    // Each record is weighed by the lengths of its three strings: "qq" with a 10-byte content and
    // a 4-byte name counts 16.
    linkRequests_.add({platform, content, name},
                      std::strlen(platform) + content.size() + name.size());
}
