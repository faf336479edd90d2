#pragma once
// The platform application delegate: builds the window, the engine's OpenGL ES view and the
// root view controller, starts crash reporting, runs the engine application, and afterwards
// keeps the engine in step with the application's life cycle. Open-URL and orientation
// questions go to the payment centre (URLs also to the social-share client).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/ui/ApplicationDelegate.h"
#include "sdk/crashreport/CrashReporterDelegate.h"

class CCEAGLView;
class RootViewController;

namespace ui {
class Window;
}

class AppController : public ui::ApplicationDelegate,
                      public crashreport::CrashReporterDelegate,
                      public std::enable_shared_from_this<AppController> {
public:
    static constexpr const char* kCrashReportChannel = "razaz_ediz";
    static constexpr const char* kBreadcrumb = "this is crumb log";
    static constexpr const char* kCrashLine = "AppController: the crash reporter caught a crash";

    // Platform callbacks.
    bool didFinishLaunchingWithOptions(ui::Application& application,
                                       const foundation::ValueDict& options) override;
    void willResignActive(ui::Application&) override;
    void didBecomeActive(ui::Application&) override;
    void didEnterBackground(ui::Application&) override;
    void willEnterForeground(ui::Application&) override;
    void didReceiveMemoryWarning(ui::Application&) override;
    void willTerminate(ui::Application&) override {}
    std::optional<bool> handleOpenURL(ui::Application&, const std::string& url) override;
    std::optional<bool> openURL(ui::Application&, const std::string& url,
                                const std::string& sourceApplication,
                                const foundation::Value& annotation) override;
    std::optional<int> supportedInterfaceOrientationsForWindow(ui::Application&,
                                                               ui::Window* window) override;

    // The crash-report client's crash notification: one log line, nothing else.
    void crashReporterDidCatchCrash(const std::string& reason) override;

    // Class method on the reflection bridge: logs the user id and hands it to crash reporting.
    static void setQVRMId(const std::optional<std::string>& userId);
    // Puts the class methods of the launch's native classes on the reflection bridge.
    static void registerClassMethods();

    // Share-link requests from the mall singleton. Taken on the main thread (a call from
    // elsewhere is moved there) and kept in the order they came.
    void weiXinSendLinkContent(const std::string& content, const std::string& name);
    void qqSendLinkContent(const std::string& content, const std::string& name);
    void weiboSendLinkContent(const std::string& content, const std::string& name);

    struct LinkRequest {
        std::string platform;  // "weixin", "qq" or "weibo"
        std::string content;
        std::string name;
    };
    // The latest ones, to look back at; bounded whatever the scripts send.
    static constexpr size_t kKeptLinkRequests = foundation::budget::kKeptLinkRequests;
    static constexpr size_t kKeptLinkRequestBytes = foundation::budget::kKeptLinkRequestBytes;
    const std::vector<LinkRequest>& linkRequests() const { return linkRequests_.list(); }

    std::shared_ptr<ui::Window> window() const { return window_; }
    std::shared_ptr<RootViewController> viewController() const { return viewController_; }
    std::shared_ptr<CCEAGLView> eaglView() const { return eaglView_; }

private:
    bool routeURL(const std::string& url);
    void acceptLinkRequest(const char* platform, const std::string& content,
                           const std::string& name);

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<RootViewController> viewController_;
    std::shared_ptr<CCEAGLView> eaglView_;
    foundation::RecentRecords<LinkRequest> linkRequests_{kKeptLinkRequests, kKeptLinkRequestBytes};
};
