#pragma once

#include <memory>
#include <string>

#include "payment/screens/PurchaseViewCtrl.h"
#include "platform/ui/WebViewDelegate.h"

// Shows a web payment service's page in the frame's web view. A web channel sets only `url`
// (setUrl) on getInstance() and pushes it onto the payment navigation controller. Back pops it
// and leaves the payment open; Close ends the payment with kPAYEND_CLOSED.
class PurchaseWeb : public PurchaseViewCtrl, public ui::WebViewDelegate {
public:
    using PurchaseViewCtrl::PurchaseViewCtrl;
    std::string className() const override { return "PurchaseWeb"; }

    static std::shared_ptr<PurchaseWeb> getInstance();
    static bool freeInstance();

    static constexpr double kTimeout = 10.0;

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    bool lastFaile() const { return lastFaile_; }
    void setLastFaile(bool failed) { lastFaile_ = failed; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void back() override;
    void close() override;

    bool shouldStartLoadWithRequest(ui::WebView& webView, const foundation::HttpRequest& request,
                                    ui::WebViewNavigationType type) override;
    void webViewDidStartLoad(ui::WebView&) override {}
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void didFailLoadWithError(ui::WebView& webView, const std::string& error) override;

private:
    void loadUrl();

    bool lastFaile_ = false;
    std::string url_;
};
