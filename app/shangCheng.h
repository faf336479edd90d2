#pragma once
// The mall singleton: the native views the scripts lay over the engine's OpenGL ES view (the
// full-size mall web page with its loading background and back button, and the smaller notice
// page), and the scripts' small services: screenshots into Documents, the record notice to the
// API server, the clipboard, the customer-service call and the share-screenshot requests that
// go on to the application delegate.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/WebViewDelegate.h"

class AppController;
class CCEAGLView;

namespace ui {
class ActivityIndicator;
class ImageView;
class WebView;
}  // namespace ui

class shangCheng : public ui::WebViewDelegate, public std::enable_shared_from_this<shangCheng> {
public:
    static constexpr const char* kCloseAddress = "item:back";
    static constexpr const char* kBackgroundImage = "res/tov/webView/webViewBg_ios.png";
    static constexpr const char* kBackButtonImage = "res/tov/webView/webViewBack_ios.png";
    static constexpr const char* kRecordNoticePath = "/UserInsurerecord/setinsurerecord?";
    // Identifiers of the mall's views, for the simulator and tests.
    static constexpr const char* kMallIdentifier = "mallWebView";
    static constexpr const char* kNoticeIdentifier = "noticeWebView";
    static constexpr const char* kBackgroundIdentifier = "mallBackground";
    static constexpr const char* kBackButtonIdentifier = "mallBackButton";

    // The singleton; the first call creates it around the view, later calls ignore the argument.
    static std::shared_ptr<shangCheng> deDaoEaglView(const std::shared_ptr<CCEAGLView>& view);
    // Drops the singleton and the remembered user id (tests start each launch afresh).
    static void freeInstance();

    // The notice frame: a 668 x 390 rectangle at (236.5, 141.5) of a 1136 x 640 layout, scaled
    // to the engine view's bounds.
    static ui::Rect noticeFrame(const ui::Rect& bounds);

    // Web views. Each answers YES whatever happens to the page.
    static bool CreatGongGaoWebviewWithURL(const std::string& url);
    static bool removeGongGaoWebView();
    static bool CreatShangChengWebViewWithURL(const std::string& url);
    static void webViewBack(const ui::Button::Sender& sender);

    // A PNG of the engine view in Documents under the scripts' file name; answers the file's
    // path even when nothing could be written. A name that would leave Documents (a path
    // separator, ".", "..") writes nothing. Remembers the user id for the record notice.
    static std::string screenShot(const std::optional<std::string>& fileName,
                                  const std::optional<std::string>& userId);
    // Posts the record notice with the remembered user id; the outcome is only logged.
    static void notifyServerThroughWeb(const std::optional<std::string>& typeId);
    static bool iosFuZhiJianTieBan(const std::optional<std::string>& text);
    // Offers a call to the number through a "tel:" page; a number that makes no URL offers none.
    // The page of the newest call replaces the one before on the engine view.
    static void keFuDianHua(const std::optional<std::string>& number);
    static bool weiXinFenXiangJieTu(const std::optional<std::string>& text,
                                    const std::optional<std::string>& imageName);
    static bool qqFenXiangJieTu(const std::optional<std::string>& text,
                                const std::optional<std::string>& imageName);
    static bool weiboFenXiangJieTu(const std::optional<std::string>& text,
                                   const std::optional<std::string>& imageName);

    // The user id of the last screenshot; none before the first.
    static std::optional<std::string> rememberedUserId();
    // The record notice's form body as sent.
    static std::string recordNoticeBody(const std::optional<std::string>& userId,
                                        const std::optional<std::string>& typeId);

    // Puts the script-callable class methods on the reflection bridge as "shangCheng".
    static void registerClassMethods();

    // Properties.
    std::shared_ptr<CCEAGLView> MyEaglView() const { return myEaglView_; }
    void setMyEaglView(std::shared_ptr<CCEAGLView> view) { myEaglView_ = std::move(view); }
    std::shared_ptr<ui::WebView> MyWebView() const { return myWebView_; }
    void setMyWebView(std::shared_ptr<ui::WebView> view) { myWebView_ = std::move(view); }
    std::shared_ptr<ui::WebView> noticeWebView() const { return noticeWebView_; }
    void setNoticeWebView(std::shared_ptr<ui::WebView> view) { noticeWebView_ = std::move(view); }
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<ui::ImageView> view) { imageView_ = std::move(view); }
    std::shared_ptr<AppController> rootController() const { return rootController_; }
    void setRootController(std::shared_ptr<AppController> controller) {
        rootController_ = std::move(controller);
    }
    std::shared_ptr<ui::ActivityIndicator> MyActivity() const { return myActivity_; }
    void setMyActivity(std::shared_ptr<ui::ActivityIndicator> indicator) {
        myActivity_ = std::move(indicator);
    }

    // Web-view delegate; serves the mall and the notice alike.
    bool shouldStartLoadWithRequest(ui::WebView& webView, const foundation::HttpRequest& request,
                                    ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const std::string& error) override;

private:
    // The bounds of the engine view; empty when there is none.
    ui::Rect engineBounds() const;

    std::shared_ptr<CCEAGLView> myEaglView_;
    std::shared_ptr<ui::WebView> myWebView_;
    std::shared_ptr<ui::WebView> noticeWebView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<AppController> rootController_;
    std::shared_ptr<ui::ActivityIndicator> myActivity_;
    std::shared_ptr<ui::WebView> callWebView_;
    // The mall and notice views opened and not yet closed, oldest first.
    std::deque<std::weak_ptr<ui::WebView>> openMalls_;
    std::deque<std::weak_ptr<ui::WebView>> openNotices_;
};
