/*
 * Shows a web payment page inside the payment flow. When the view loads, url_ goes into the
 * frame's web view, and on each appearance it is loaded again unless the web view already holds
 * that URL. As the web view's delegate, the class shows a loading overlay while a page loads. A
 * failed load sets lastFaile_, so the next appearance on the same URL reloads the page instead of
 * starting a new request.
 */
#include "payment/screens/PurchaseWeb.h"

#include "payment/ThirdPartPayMgr.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<PurchaseWeb> PurchaseWeb::getInstance() { return instanceOf<PurchaseWeb>(); }

bool PurchaseWeb::freeInstance() { return freeInstanceOf<PurchaseWeb>(); }

void PurchaseWeb::loadUrl() {
    if (!webView) return;
    foundation::HttpRequest request;
    request.url = url_;
    // Always fetched from the network and never from the local cache, with a limit of kTimeout (10
    // s).
    request.cachePolicy = foundation::HttpRequest::CachePolicy::ReloadIgnoringLocalCache;
    request.timeout = kTimeout;
    webView->loadRequest(std::move(request));
}

void PurchaseWeb::viewDidLoad() {
    PurchaseViewCtrl::viewDidLoad();
    if (!webView) return;
    webView->setHidden(false);
    // The delegate is set before the first load so that shouldStartLoadWithRequest already sees
    // that load and shows the overlay.
    webView->setDelegate(std::static_pointer_cast<PurchaseWeb>(shared_from_this()));
    loadUrl();
}

void PurchaseWeb::viewDidAppear(bool animated) {
    PurchaseViewCtrl::viewDidAppear(animated);
    if (!webView) return;
    const auto& current = webView->request();
    // The same URL is already loaded or loading: it is left alone unless the last load failed.
    if (current && current->url == url_) {
        if (lastFaile_) webView->reload();
        return;
    }
    loadUrl();
}

void PurchaseWeb::back() {
    auto navigation = navigationController();
    // Pops only when another controller lies beneath this one; as the only controller it stays.
    if (navigation && navigation->viewControllers().size() >= 2)
        navigation->popViewControllerAnimated(true);
}

void PurchaseWeb::close() {
    std::string orderId;
    // Without parameters the order id stays empty, and payEnd still runs with it.
    if (paramInfo()) orderId = (*paramInfo())[kPARAM_ORDERID].stringValue();
    ThirdPartPayMgr::getInstance()->payEnd(orderId, kPAYEND_CLOSED, "");
}

bool PurchaseWeb::shouldStartLoadWithRequest(ui::WebView& webView,
                                             const foundation::HttpRequest& request,
                                             ui::WebViewNavigationType type) {
    foundation::Log::format("%s %ld", request.url.c_str(), static_cast<long>(type));
    V_loading::showLoadingView(webView.self());
    // Every navigation is allowed. The overlay shown here is removed by the finish or failure
    // callback.
    return true;
}

void PurchaseWeb::webViewDidFinishLoad(ui::WebView& webView) {
    V_loading::removeLoadingInView(webView.self());
}

void PurchaseWeb::didFailLoadWithError(ui::WebView& webView, const std::string&) {
    lastFaile_ = true;
    V_loading::removeLoadingInView(webView.self());
}
