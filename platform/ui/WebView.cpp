/*
 * Shows a web page as plain text. loadRequest, reload and simulateLinkTap post a navigation to the
 * main run loop, and navigate asks the delegate and the URL scheme whether to load. fetch sends
 * the request asynchronously, tagged with a fresh generation number. Redirect hops are decided on
 * the main loop while the worker waits, and a hop that is not followed is kept in stoppedHop_ so
 * finish can report why the transfer ended. finish drops responses whose generation is stale and
 * stores the body's text in pageText_, which drawContent lays out.
 */
#include "platform/ui/WebView.h"

#include <cairo.h>

#include <cctype>
#include <chrono>
#include <future>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/TextLayout.h"

namespace ui {

namespace {

// Error texts passed to the delegate's didFailLoadWithError.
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

// Whether `word` (lower case) stands at `at`, letters in either case.
bool startsIgnoringCase(std::string_view text, size_t at, std::string_view word) {
    // at <= size is tested first, so size - at cannot wrap around.
    return at <= text.size() && text.size() - at >= word.size() &&
           foundation::Strings::equalsIgnoringCase(text.substr(at, word.size()), word);
}

// The first `tag` ("<body", "</script") at or after `from`, letters in either case.
size_t findTag(std::string_view text, std::string_view tag, size_t from) {
    // Only '<' positions are tried, and a prefix match counts, so "<body" finds "<body class=x>".
    for (size_t at = text.find('<', from); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (startsIgnoringCase(text, at, tag)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

WebView::WebView() { setBackgroundColor(Color::white()); }

WebView::WebView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

WebView::~WebView() = default;

std::shared_ptr<WebView> WebView::create(const Rect& frame) {
    return std::make_shared<WebView>(frame);
}

void WebView::loadRequest(foundation::HttpRequest request) {
    // An empty URL is ignored with no delegate call.
    if (request.url.empty()) return;
    // The navigation is posted, so delegate callbacks never run inside loadRequest. The weak
    // pointer drops it if the view is destroyed first.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    foundation::RunLoop::main().post([weak, request = std::move(request)]() mutable {
        if (auto self = weak.lock())
            self->navigate(std::move(request), WebViewNavigationType::Other);
    });
}

void WebView::reload() {
    if (!request_) return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    // Copies the current request, whose URL finish and followed redirects update, so a reload goes
    // to the last URL reached.
    foundation::RunLoop::main().post([weak, request = *request_]() mutable {
        if (auto self = weak.lock())
            self->navigate(std::move(request), WebViewNavigationType::Reload);
    });
}

void WebView::simulateLinkTap(const std::string& url) {
    if (url.empty()) return;
    foundation::HttpRequest request;
    request.url = url;
    // A tapped link keeps the current page's cache policy and timeout; other request fields keep
    // their defaults.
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
    // Bumping the generation makes finish and pending redirect answers ignore the running load; no
    // delegate callback is made.
    ++generation_;
    loading_ = false;
}

WebView::Decision WebView::decide(const foundation::HttpRequest& request,
                                  WebViewNavigationType type) {
    // The delegate's refusal is checked first, so it can refuse even http or https.
    if (auto d = delegate(); d && !d->shouldStartLoadWithRequest(*this, request, type))
        return Decision::Refused;
    std::string scheme = schemeOf(request.url);
    if (scheme == "http" || scheme == "https") return Decision::Load;
    // tel and telprompt are handed to the application, and navigate then returns without any
    // delegate call.
    if (scheme == "tel" || scheme == "telprompt") {
        // The platform offers the call; the page stays as it is.
        Application::shared().openURL(request.url);
        return Decision::HandedOff;
    }
    // Every other scheme, including none, becomes a failure with kUnsupported.
    return Decision::Unsupported;
}

void WebView::navigate(foundation::HttpRequest request, WebViewNavigationType type) {
    // Keeps the view alive across delegate callbacks that might drop the last reference.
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
    // Recorded only for loads that go ahead, so a refused or handed-off tap leaves reload on the
    // previous page.
    request_ = request;
    fetch(std::move(request));
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::fetch(foundation::HttpRequest request) {
    // Each fetch takes a new generation; the redirect hook and response callback capture it to
    // spot staleness.
    const uint64_t generation = ++generation_;
    loading_ = true;
    // Clears the previous load's stopped hop so finish cannot report it again.
    stoppedHop_.reset();
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(weak_from_this().lock());
    auto loop = foundation::RunLoop::mainShared();
    // A timeout of zero or less waits 60 seconds for each redirect answer.
    const auto wait = std::chrono::duration<double>(request.timeout > 0 ? request.timeout : 60.0);
    const auto policy = request.cachePolicy;
    const double timeout = request.timeout;
    request.maxBodyBytes = foundation::HttpRequest::kPageBodyLimit;
    request.lane = foundation::HttpRequest::Lane::Pages;

    // Runs on the worker: each hop waits for the delegate's answer on the main run loop.
    request.willRedirect = [weak, loop, generation, wait, policy, timeout](const std::string& url) {
        // The shared_ptr keeps the promise alive for the posted block even after the worker stops
        // waiting.
        auto answer = std::make_shared<std::promise<bool>>();
        auto future = answer->get_future();
        loop->post([weak, generation, url, policy, timeout, answer] {
            auto self = weak.lock();
            bool follow = false;
            // A destroyed view or a stale generation never follows the hop.
            if (self && self->generation_ == generation) {
                foundation::HttpRequest hop;
                hop.url = url;
                hop.cachePolicy = policy;
                hop.timeout = timeout;
                // Each hop goes through decide, so the delegate sees it, and a tel redirect is
                // handed to the application.
                Decision decision = self->decide(hop, WebViewNavigationType::Other);
                follow = decision == Decision::Load;
                // A followed hop moves request_ to the new URL; otherwise the decision is kept for
                // finish.
                if (follow && self->request_)
                    self->request_->url = url;
                else
                    self->stoppedHop_ = decision;
            }
            answer->set_value(follow);
        });
        // No answer within the wait means the hop is not followed.
        if (future.wait_for(wait) != std::future_status::ready) return false;
        return future.get();
    };
    foundation::Http::sendAsynchronous(
        std::move(request), [weak, generation](const foundation::HttpResponse& response) {
            // The response reaches finish only while the view still exists.
            if (auto self = weak.lock()) self->finish(generation, response);
        });
}

void WebView::finish(uint64_t generation, const foundation::HttpResponse& response) {
    if (generation != generation_) return;  // stopped or replaced by a newer load
    auto keep = weak_from_this().lock();
    // Cleared before callbacks so the delegate sees the load as over.
    loading_ = false;
    if (response.transportOk) {
        // The URL reported by the response replaces the requested one.
        if (request_ && !response.url.empty()) request_->url = response.url;
        pageText_ = textOfHtml(response.body);
        if (auto d = delegate()) d->webViewDidFinishLoad(*this);
        return;
    }
    // A transport failure with no stopped hop reports the response's error, or a generic message
    // when it is empty.
    std::optional<Decision> stopped = stoppedHop_;
    if (!stopped) {
        fail(response.error.empty() ? std::string("The page could not be loaded.")
                                    : response.error);
        return;
    }
    // Refused reports kInterrupted and Unsupported reports kUnsupported. HandedOff and Load report
    // nothing and leave the page as it was.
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

std::string WebView::textOfHtml(std::string_view html, size_t limitChars) {
    // Read in place: the page may be megabytes, and only its first screens of text are kept.
    std::string_view source = html;
    // Narrows to the text between the body tag's '>' and "</body", or to the end when there is no
    // closing tag. Example: "<html><body class=a>Hi &amp; bye</body>" gives "Hi & bye".
    if (size_t body = findTag(html, "<body", 0); body != std::string_view::npos) {
        size_t open = html.find('>', body);
        size_t close = findTag(html, "</body", body);
        if (open != std::string_view::npos)
            source = html.substr(
                open + 1, (close == std::string_view::npos ? html.size() : close) - open - 1);
    }
    std::string text;
    size_t chars = 0;
    // run counts continuation bytes since the last lead byte, and space marks a pending separator.
    size_t run = 0;  // continuation bytes of the last character
    bool space = false;
    // False once the text holds limitChars characters and another one begins.
    auto emit = [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Whitespace only marks a space as pending, and only once text exists. Leading whitespace
        // is dropped, runs collapse to one space, and a trailing space is never written.
        if (std::isspace(byte)) {
            space = !text.empty();
            return true;
        }
        // A character has at most three continuation bytes; a longer run counts as characters.
        const bool continues = (byte & 0xC0) == 0x80 && run < 3;
        run = continues ? run + 1 : 0;
        if (!continues) {
            // The pending space counts as a character and is written only while below the limit.
            if (space && chars < limitChars) {
                text += ' ';
                ++chars;
            }
            space = false;
            // Trace with limit 3 on "ab cd": a→1, b→2; at 'c' the space is added (3), then chars
            // equals the limit and emit returns false, giving "ab ".
            if (chars == limitChars) return false;
            ++chars;
        }
        text += c;
        return true;
    };
    for (size_t i = 0; i < source.size();) {
        if (source[i] == '<') {
            // Script and style contents are skipped up to their closing tag, or to the end if none
            // follows; the '>' search below then skips the closing tag itself.
            for (std::string_view skip : {"script", "style"}) {
                if (startsIgnoringCase(source, i + 1, skip)) {
                    const std::string end = "</" + std::string(skip);
                    size_t at = findTag(source, end, i);
                    i = at == std::string_view::npos ? source.size() : at;
                    break;
                }
            }
            // Every other tag is removed up to its '>' and becomes a space, so "a<br>b" gives "a
            // b".
            size_t close = source.find('>', i);
            i = close == std::string_view::npos ? source.size() : close + 1;
            emit(' ');
            continue;
        }
        if (source[i] == '&') {
            // Entities match in either case. An unknown entity or a bare '&' falls through and is
            // emitted as written, so "&copy;" stays as it is.
            static const std::pair<std::string_view, char> entities[] = {
                {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
                {"&quot;", '"'}, {"&nbsp;", ' '}, {"&#39;", '\''}};
            bool matched = false;
            for (const auto& [name, c] : entities) {
                // "&nbsp;" yields a space, which emit handles like any whitespace and collapses.
                if (startsIgnoringCase(source, i, name)) {
                    if (!emit(c)) return text;
                    i += name.size();
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        if (!emit(source[i])) return text;
        ++i;
    }
    return text;
}

void WebView::drawContent(cairo_t* cr, const Rect& bounds) const {
    // Draws nothing without text or with empty bounds.
    if (pageText_.empty() || bounds.isEmpty()) return;
    // Keeps an 8-point margin and returns when the inset leaves no area.
    Rect area = bounds.insetBy(8, 8);
    if (area.isEmpty()) return;
    TextLayout layout(pageText_, Font::systemFont(14), area.size);
    layout.draw(cr, area.origin, Color::black());
}

void WebView::registerNibClass(NibRegistry& registry) {
    // Registered with View as its base. The "delegate" outlet accepts only a WebViewDelegate and
    // rejects other targets by returning false.
    registry.add<WebView, View>().outlet(
        "delegate", [](WebView& w, const NibRegistry::Object& target) {
            auto delegate = std::dynamic_pointer_cast<WebViewDelegate>(target);
            if (!delegate) return false;
            w.setDelegate(delegate);
            return true;
        });
}

}  // namespace ui
