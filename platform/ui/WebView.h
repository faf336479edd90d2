#pragma once
// Stands for the platform's web view: loads a main document over HTTP on a worker and shows its
// text. Every navigation and every redirect hop asks the delegate first; "tel:" and
// "telprompt:" go to the application; other non-HTTP schemes fail. Events arrive on the main
// run loop. Leaves out scripts, styles, images, frames, history and the page's own links (the
// simulator taps them with simulateLinkTap).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Http.h"
#include "platform/ui/View.h"
#include "platform/ui/WebViewDelegate.h"

namespace ui {

class WebView : public View {
public:
    WebView();
    explicit WebView(const Rect& frame);
    static std::shared_ptr<WebView> create(const Rect& frame = {});
    ~WebView() override;

    UI_NIB_CLASS(WebView);

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) { delegate_ = delegate; }

    // Starts a navigation on the next run-loop turn (navigation type "other"). A request without
    // a URL does nothing.
    void loadRequest(foundation::HttpRequest request);
    // Loads the current request again (navigation type "reload").
    void reload();
    void stopLoading();
    // The page navigates as if a link to `url` were tapped (navigation type "link clicked").
    void simulateLinkTap(const std::string& url);

    // The main document's request: the one being loaded or shown, after redirects.
    const std::optional<foundation::HttpRequest>& request() const { return request_; }
    bool isLoading() const { return loading_; }
    // The text the view shows: as much of the page's as any box could show, never the page.
    const std::string& pageText() const { return pageText_; }

    void drawContent(cairo_t* cr, const Rect& bounds) const override;
    std::string displayText() const override { return pageText_; }

    // The page's visible text: the body without tags, scripts and styles, white space folded,
    // its first `limitChars` characters. Read in place, so taking it costs no copy of the page;
    // by default as much as any box could show.
    static std::string textOfHtml(std::string_view html,
                                  size_t limitChars = foundation::budget::kLaidOutChars);

private:
    enum class Decision { Load, Refused, HandedOff, Unsupported };

    void navigate(foundation::HttpRequest request, WebViewNavigationType type);
    // Asks the delegate about a main-document URL and sorts it by scheme.
    Decision decide(const foundation::HttpRequest& request, WebViewNavigationType type);
    void fetch(foundation::HttpRequest request);
    void finish(uint64_t generation, const foundation::HttpResponse& response);
    void fail(const std::string& error);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::optional<foundation::HttpRequest> request_;
    bool loading_ = false;
    uint64_t generation_ = 0;
    std::optional<Decision> stoppedHop_;  // why the current load's last redirect was not followed
    std::string pageText_;
};

}  // namespace ui
