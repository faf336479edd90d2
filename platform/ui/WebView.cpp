#include "platform/ui/WebView.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/TextLayout.h"

namespace ui {

namespace {

constexpr const char* kInterrupted = "Frame load interrupted";
constexpr const char* kUnsupported = "unsupported URL";

// The URL's scheme in lower case; "" when it has none.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool ok =
            std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return "";
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

WebView::WebView() { setBackgroundColor(Color::white()); }

WebView::WebView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

WebView::~WebView() = default;

std::shared_ptr<WebView> WebView::create(const Rect& frame) {
    return std::make_shared<WebView>(frame);
}

void WebView::loadRequest(foundation::HttpRequest request) {
    if (request.url.empty()) return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    foundation::RunLoop::main().post([weak, request = std::move(request)]() mutable {
        if (auto self = weak.lock())
            self->navigate(std::move(request), WebViewNavigationType::Other);
    });
}

void WebView::reload() {
    if (!request_) return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    foundation::RunLoop::main().post([weak, request = *request_]() mutable {
        if (auto self = weak.lock())
            self->navigate(std::move(request), WebViewNavigationType::Reload);
    });
}

void WebView::simulateLinkTap(const std::string& url) {
    if (url.empty()) return;
    foundation::HttpRequest request;
    request.url = url;
    if (request_) {
        request.cachePolicy = request_->cachePolicy;
        request.timeout = request_->timeout;
    }
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    foundation::RunLoop::main().post([weak, request = std::move(request)]() mutable {
        if (auto self = weak.lock())
            self->navigate(std::move(request), WebViewNavigationType::LinkClicked);
    });
}

void WebView::stopLoading() {
    ++generation_;
    loading_ = false;
}

WebView::Decision WebView::decide(const foundation::HttpRequest& request,
                                  WebViewNavigationType type) {
    if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, request, type))
        return Decision::Refused;
    std::string scheme = schemeOf(request.url);
    if (scheme == "http" || scheme == "https") return Decision::Load;
    if (scheme == "tel" || scheme == "telprompt") {
        // The platform offers the call; the page stays as it is.
        Application::shared().openURL(request.url);
        return Decision::HandedOff;
    }
    return Decision::Unsupported;
}

void WebView::navigate(foundation::HttpRequest request, WebViewNavigationType type) {
    auto keep = weak_from_this().lock();
    switch (decide(request, type)) {
        case Decision::Refused:
        case Decision::HandedOff:
            return;
        case Decision::Unsupported:
            fail(kUnsupported);
            return;
        case Decision::Load:
            break;
    }
    request_ = request;
    fetch(std::move(request));
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::fetch(foundation::HttpRequest request) {
    const uint64_t generation = ++generation_;
    loading_ = true;
    stoppedHop_.reset();
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    auto loop = foundation::RunLoop::mainShared();
    const auto wait = std::chrono::duration<double>(request.timeout > 0 ? request.timeout : 60.0);
    const auto policy = request.cachePolicy;
    const double timeout = request.timeout;
    request.maxBodyBytes = foundation::HttpRequest::kPageBodyLimit;
    request.lane = foundation::HttpRequest::Lane::Pages;

    // Runs on the worker: each hop waits for the delegate's answer on the main run loop.
    request.willRedirect = [weak, loop, generation, wait, policy, timeout](const std::string& url) {
        auto answer = std::make_shared<std::promise<bool>>();
        auto future = answer->get_future();
        loop->post([weak, generation, url, policy, timeout, answer] {
            auto self = weak.lock();
            bool follow = false;
            if (self && self->generation_ == generation) {
                foundation::HttpRequest hop;
                hop.url = url;
                hop.cachePolicy = policy;
                hop.timeout = timeout;
                Decision decision = self->decide(hop, WebViewNavigationType::Other);
                follow = decision == Decision::Load;
                if (follow && self->request_)
                    self->request_->url = url;
                else
                    self->stoppedHop_ = decision;
            }
            answer->set_value(follow);
        });
        if (future.wait_for(wait) != std::future_status::ready) return false;
        return future.get();
    };
    foundation::Http::sendAsynchronous(
        std::move(request), [weak, generation](const foundation::HttpResponse& response) {
            if (auto self = weak.lock()) self->finish(generation, response);
        });
}

void WebView::finish(uint64_t generation, const foundation::HttpResponse& response) {
    if (generation != generation_) return;  // stopped or replaced by a newer load
    auto keep = weak_from_this().lock();
    loading_ = false;
    if (response.transportOk) {
        if (request_ && !response.url.empty()) request_->url = response.url;
        pageText_ = textOfHtml(response.body);
        if (auto d = delegate()) d->webViewDidFinishLoad(*this);
        return;
    }
    std::optional<Decision> stopped = stoppedHop_;
    if (!stopped) {
        fail(response.error.empty() ? std::string("The page could not be loaded.")
                                    : response.error);
        return;
    }
    switch (*stopped) {
        case Decision::Refused:
            fail(kInterrupted);
            break;
        case Decision::Unsupported:
            fail(kUnsupported);
            break;
        case Decision::HandedOff:
        case Decision::Load:
            break;
    }
}

void WebView::fail(const std::string& error) {
    loading_ = false;
    if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

std::string WebView::textOfHtml(const std::string& html, size_t limit) {
    std::string source = html;
    std::string low = lower(html);
    if (size_t body = low.find("<body"); body != std::string::npos) {
        size_t open = low.find('>', body);
        size_t close = low.find("</body", body);
        if (open != std::string::npos) {
            source = html.substr(open + 1,
                                 (close == std::string::npos ? html.size() : close) - open - 1);
            low = lower(source);
        }
    }
    std::string text;
    bool space = false;
    auto emit = [&](char c) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !text.empty();
            return;
        }
        if (space) text += ' ';
        space = false;
        text += c;
    };
    for (size_t i = 0; i < source.size();) {
        if (source[i] == '<') {
            for (const char* skip : {"script", "style"}) {
                std::string tag = std::string("<") + skip;
                if (low.compare(i, tag.size(), tag) == 0) {
                    size_t end = low.find(std::string("</") + skip, i);
                    i = end == std::string::npos ? source.size() : end;
                    break;
                }
            }
            size_t close = source.find('>', i);
            i = close == std::string::npos ? source.size() : close + 1;
            emit(' ');
            continue;
        }
        if (source[i] == '&') {
            static const std::pair<const char*, char> entities[] = {
                {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
                {"&quot;", '"'}, {"&nbsp;", ' '}, {"&#39;", '\''}};
            bool matched = false;
            for (const auto& [name, c] : entities) {
                size_t n = std::char_traits<char>::length(name);
                if (low.compare(i, n, name) == 0) {
                    emit(c);
                    i += n;
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        emit(source[i]);
        ++i;
    }
    if (text.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

void WebView::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (pageText_.empty() || bounds.isEmpty()) return;
    Rect area = bounds.insetBy(8, 8);
    if (area.isEmpty()) return;
    TextLayout layout(pageText_, Font::systemFont(14), area.size);
    layout.draw(cr, area.origin, Color::black());
}

void WebView::registerNibClass(NibRegistry& registry) {
    registry.add<WebView, View>()
        .outlet("delegate", [](WebView& w, const NibRegistry::Object& target) {
            auto delegate = std::dynamic_pointer_cast<WebViewDelegate>(target);
            if (!delegate) return false;
            w.setDelegate(delegate);
            return true;
        });
}

}  // namespace ui
