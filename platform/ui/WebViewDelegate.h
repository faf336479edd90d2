#pragma once
// Stands for the platform's web-view delegate role: asked before every main-document
// navigation, told of started, finished and failed loads. Default answers are the platform's.

#include <string>

#include "platform/foundation/Http.h"

namespace ui {

class WebView;

// The platform's numbering (the payment pages log it).
enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // `request.url` is the main document's URL.
    virtual bool shouldStartLoadWithRequest(WebView& /*webView*/,
                                            const foundation::HttpRequest& /*request*/,
                                            WebViewNavigationType /*type*/) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void didFailLoadWithError(WebView& /*webView*/, const std::string& /*error*/) {}
};

}  // namespace ui
