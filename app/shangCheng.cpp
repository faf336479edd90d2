/*
 * Backs the script-callable class methods of a lazily made singleton. It holds the engine's view,
 * the current mall, notice and call pages, one shared activity indicator and the application
 * controller. Each method fetches the singleton with deDaoEaglView(nullptr), so the engine view
 * must be given on the very first call; otherwise every page gets empty bounds and is attached to
 * nothing. The singleton is also each page's delegate: an allowed load spins the indicator, a
 * finished one stops it and hides the mall background, and the close address removes the mall
 * page. Screenshots remember a user id that the later record notice posts.
 */
#include "app/shangCheng.h"

#include <cairo.h>

#include "app/AppController.h"
#include "app/CCEAGLView.h"
#include "engine/scripting/ReflectionBridge.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Url.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"

namespace {

// Each opened view stays until it is closed, as the platform would keep it; a script that opens
// view after view without closing them gets at most the budget of them, the oldest closed first.
void keepOpenWithinBudget(std::deque<std::weak_ptr<ui::WebView>>& open,
                          const std::shared_ptr<ui::WebView>& opened, const char* kind) {
    // Entries whose view has died or left its parent are dropped first, so a page closed by the
    // back button or the close address no longer counts.
    std::erase_if(open, [](const std::weak_ptr<ui::WebView>& view) {
        auto alive = view.lock();
        return !alive || !alive->superview();
    });
    // The new view is added after the sweep, so it counts even when no engine view was there to
    // take it.
    open.push_back(opened);
    // Example with a budget of 3 and three pages still shown: the fourth push makes four, so the
    // oldest is stopped, removed and popped, leaving three.
    while (open.size() > foundation::budget::kOpenWebViewsOfAKind) {
        if (auto oldest = open.front().lock()) {
            oldest->stopLoading();
            oldest->removeFromSuperview();
        }
        open.pop_front();
        foundation::Log::format("shangCheng: more than %zu %s views are open; the oldest is closed",
                                foundation::budget::kOpenWebViewsOfAKind, kind);
    }
}

std::shared_ptr<shangCheng>& instance() {
    // Empty until deDaoEaglView fills it; freeInstance empties it so the next call builds a new
    // one.
    static std::shared_ptr<shangCheng> singleton;
    return singleton;
}

// Process-wide, as the class keeps it: set by each screenshot, read by the record notice.
std::optional<std::string>& userIdSlot() {
    static std::optional<std::string> userId;
    return userId;
}

// The text as a format's "%@" shows it.
std::string shown(const std::optional<std::string>& text) { return text ? *text : "(null)"; }

// A request for the URL the text makes; without a URL when the text makes none.
foundation::HttpRequest requestFor(const std::string& text) {
    foundation::HttpRequest request;
    // Text that parses to no URL leaves the request's URL unset; callers still load the request.
    if (auto url = foundation::Url::parse(text)) request.url = url->absoluteString();
    return request;
}

// A form value that cannot add, end or change a field: everything but letters, digits and
// "-._~" is percent-escaped. The absent id keeps its "(null)" text.
std::string formValue(const std::optional<std::string>& text) {
    return text ? foundation::Url::escapeForSignature(*text) : "(null)";
}

// The name's path components; empty ones (from "//" or a trailing "/") are dropped.
std::vector<std::string> pathComponents(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The "<=" lets the piece after the last slash be taken. Example: "a//b/" yields "a", skips
    // the empty pieces between and after the slashes, and ends as {"a", "b"}; "" yields none.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        if (slash > start) parts.push_back(name.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// A file in Documents or in a folder under it: relative, no ".." component, no NUL, and some
// component that names a file rather than the folder itself.
bool staysInDocuments(const std::string& name, const std::vector<std::string>& parts) {
    // A leading "/" or an embedded NUL is refused before the components are looked at.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    bool namesFile = false;
    for (const auto& part : parts) {
        if (part == "..") return false;
        // "." alone or "./." names only the folder and is refused; "./shot.png" passes with one
        // file component.
        if (part != ".") namesFile = true;
    }
    return namesFile;
}

std::optional<std::string> textArgument(const std::vector<foundation::Value>& args, size_t i) {
    // Missing and absent arguments become nullopt; a non-string such as a number is passed on as
    // its description text.
    if (i >= args.size() || args[i].isAbsent()) return std::nullopt;
    return args[i].isString() ? args[i].string() : args[i].description();
}

}  // namespace

std::shared_ptr<shangCheng> shangCheng::deDaoEaglView(const std::shared_ptr<CCEAGLView>& view) {
    auto& singleton = instance();
    // Later calls return the existing singleton and ignore the view they pass.
    if (singleton) return singleton;
    singleton = std::make_shared<shangCheng>();
    singleton->myEaglView_ = view;
    // One indicator is made for the singleton and reused by both the notice and the mall pages.
    auto activity = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Gray);
    activity->setColor(ui::Color::red());
    singleton->myActivity_ = activity;
    return singleton;
}

void shangCheng::freeInstance() {
    instance().reset();
    userIdSlot().reset();
}

ui::Rect shangCheng::noticeFrame(const ui::Rect& bounds) {
    const double w = bounds.width();
    const double h = bounds.height();
    // Example: bounds of 568 x 320 give the frame (118.25, 70.75, 334, 195).
    return {w * 0.20818661971830985, h * 0.22109375, w * 0.5880281690140845, h * 0.609375};
}

ui::Rect shangCheng::engineBounds() const {
    return myEaglView_ ? myEaglView_->bounds() : ui::Rect{};
}

bool shangCheng::CreatGongGaoWebviewWithURL(const std::string& url) {
    auto self = deDaoEaglView(nullptr);
    // Drops the hold on the mall background, so no later finished load hides it through this
    // singleton.
    self->imageView_.reset();
    ui::Rect bounds = self->engineBounds();
    ui::Rect frame = noticeFrame(bounds);
    foundation::Log::format("egvl.bounds = %f,%f,%f,%f", bounds.origin.x, bounds.origin.y,
                            bounds.width(), bounds.height());
    auto notice = ui::WebView::create(frame);
    notice->setIdentifier(kNoticeIdentifier);
    self->noticeWebView_ = notice;
    notice->setDelegate(self);
    // Without an engine view, the page is made and loaded but shown nowhere.
    if (self->myEaglView_) self->myEaglView_->addSubview(notice);
    keepOpenWithinBudget(self->openNotices_, notice, "notice");
    notice->loadRequest(requestFor(url));
    // Centered in the page's own coordinates, as the indicator becomes its subview.
    self->myActivity_->setCenter({frame.width() / 2, frame.height() / 2});
    notice->addSubview(self->myActivity_);
    return true;
}

bool shangCheng::removeGongGaoWebView() {
    auto self = deDaoEaglView(nullptr);
    if (self->noticeWebView_) self->noticeWebView_->removeFromSuperview();
    return true;
}

bool shangCheng::CreatShangChengWebViewWithURL(const std::string& url) {
    foundation::Log::format("ios%s", url.c_str());
    auto self = deDaoEaglView(nullptr);
    ui::Rect bounds = self->engineBounds();
    auto mall = ui::WebView::create(bounds);
    mall->setIdentifier(kMallIdentifier);
    // myWebView_ tracks only the newest mall, so the back button and the close address remove that
    // one.
    self->myWebView_ = mall;
    mall->setDelegate(self);
    if (self->myEaglView_) self->myEaglView_->addSubview(mall);
    keepOpenWithinBudget(self->openMalls_, mall, "mall");
    mall->loadRequest(requestFor(url));

    // Covers the whole page until webViewDidFinishLoad hides it.
    auto background = ui::ImageView::create(bounds, ui::Image::named(kBackgroundImage));
    background->setIdentifier(kBackgroundIdentifier);
    // Takes the touches that fall on it, so that its back button can be pressed.
    background->setUserInteractionEnabled(true);
    mall->addSubview(background);
    self->imageView_ = background;
    foundation::Log::format("%f,%f,%f,%f", bounds.origin.x, bounds.origin.y, bounds.width(),
                            bounds.height());

    // A 40 x 37.5 button at the background's top-left corner, drawn above it with z position 3.
    auto back = ui::Button::create({0, 0, 40, 37.5});
    back->setIdentifier(kBackButtonIdentifier);
    back->setBackgroundImage(ui::Image::named(kBackButtonImage), ui::ControlStateNormal);
    back->setZPosition(3);
    back->addAction([](const ui::Button::Sender& sender) { webViewBack(sender); },
                    ui::ControlEvent::TouchUpInside);
    background->addSubview(back);

    ui::Rect screen = ui::Screen::main().bounds();
    // Centered on the main screen's bounds, not on the engine view's as the notice is.
    self->myActivity_->setCenter({screen.width() / 2, screen.height() / 2});
    mall->addSubview(self->myActivity_);
    return true;
}

void shangCheng::webViewBack(const ui::Button::Sender&) {
    foundation::Log::line("1234567890-");
    auto self = deDaoEaglView(nullptr);
    if (self->myWebView_) self->myWebView_->removeFromSuperview();
}

bool shangCheng::shouldStartLoadWithRequest(ui::WebView&, const foundation::HttpRequest& request,
                                            ui::WebViewNavigationType) {
    // Exact string match; a navigation to it is refused and closes the mall page, even when the
    // notice asked for it.
    if (request.url == kCloseAddress) {
        if (myWebView_) myWebView_->removeFromSuperview();
        return false;
    }
    // The spinner starts on each allowed load; only a finished load stops it.
    myActivity_->startAnimating();
    return true;
}

void shangCheng::webViewDidStartLoad(ui::WebView&) {}

void shangCheng::webViewDidFinishLoad(ui::WebView&) {
    myActivity_->stopAnimating();
    // Acts only while imageView_ still holds a mall background.
    if (imageView_) imageView_->setHidden(true);
}

void shangCheng::didFailLoadWithError(ui::WebView&, const std::string& error) {
    foundation::Log::format("webView错误信息%s", error.c_str());
}

std::optional<std::string> shangCheng::rememberedUserId() { return userIdSlot(); }

std::string shangCheng::screenShot(const std::optional<std::string>& fileName,
                                   const std::optional<std::string>& userId) {
    // Stored before any check, so the id is remembered even when no file is written.
    userIdSlot() = userId;
    auto self = deDaoEaglView(nullptr);

    // An absent name becomes "", which yields no parts and is refused below.
    const std::string name = fileName.value_or("");
    const auto parts = pathComponents(name);
    // The name is appended as a path component: no doubled or trailing separator.
    std::string path = foundation::Sandbox::current().documents();
    // Example: "shots//a.png" appends "/shots/a.png" to the Documents path.
    for (const auto& part : parts) path += "/" + part;
    foundation::Log::line(path);
    if (!staysInDocuments(name, parts)) {
        foundation::Log::format("screenShot: the file name \"%s\" leaves Documents; not written",
                                name.c_str());
        // The computed path is still returned, so the script always gets an answer.
        return path;
    }

    auto view = self->myEaglView_;
    // Without an engine view, or with zero-size bounds, there is nothing to draw; only the path is
    // returned.
    if (!view || view->bounds().isEmpty()) return path;
    // Pads capture at 0.4 of the view's size, other devices at 0.9.
    const double scale =
        ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? 0.4 : 0.9;
    // Pending layout first, so that the frame on screen is the one captured.
    ui::View::layoutAllWindows();
    auto image = ui::Image::blank(view->bounds().size, scale);
    if (!image) return path;
    cairo_t* cr = cairo_create(image->surface());
    // Scaling comes before translating, so the frame offset is multiplied by the same factor as
    // the drawing.
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, view->frame().origin.x, view->frame().origin.y);
    ui::Renderer::drawView(cr, *view);
    // The context is destroyed and the surface flushed before the PNG is written, so the file
    // holds every drawn pixel.
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    // A folder of Documents may be a link: the file must still land inside Documents.
    foundation::Sandbox::writeFileAtomicallyInside(
        foundation::Sandbox::current().documents(), path,
        [&image](int fd) { return image->writePngTo(fd); }, 0644);
    return path;
}

std::string shangCheng::recordNoticeBody(const std::optional<std::string>& userId,
                                         const std::optional<std::string>& typeId) {
    // Example: user "a b" and no type give "admincode=106&userid=a%20b&typeid=(null)&kindid=203".
    return "admincode=106&userid=" + formValue(userId) + "&typeid=" + formValue(typeId) +
           "&kindid=203";
}

void shangCheng::notifyServerThroughWeb(const std::optional<std::string>& typeId) {
    const auto userId = userIdSlot();
    foundation::Log::format("userid = %s", shown(userId).c_str());
    foundation::HttpRequest request;
    request.method = "POST";
    // The base URL comes from the apiServerBaseUrl setting; the path ends in "?" and the form goes
    // in the body.
    request.url = foundation::Settings::instance().string("apiServerBaseUrl") + kRecordNoticePath;
    request.body = recordNoticeBody(userId, typeId);
    // The body's byte count; after formValue the body is plain ASCII.
    request.setHeader("Content-Length", std::to_string(request.body.size()));
    // The response is not examined; every outcome logs the same line.
    foundation::Http::sendAsynchronous(std::move(request), [](const foundation::HttpResponse&) {
        foundation::Log::line("MMmMMMMMMMMMMMMMMMMMWWWWWWWWWWWWWWWWWWW");
    });
}

bool shangCheng::iosFuZhiJianTieBan(const std::optional<std::string>& text) {
    auto& pasteboard = ui::Pasteboard::general();
    // Setting nil clears the pasteboard's string.
    if (text)
        pasteboard.setString(*text);
    else
        pasteboard.clear();
    foundation::Log::format("#########%s", shown(text).c_str());
    // Reads the pasteboard back, so the log shows what it holds after the write.
    foundation::Log::format("1111111:%s", shown(pasteboard.string()).c_str());
    return true;
}

void shangCheng::keFuDianHua(const std::optional<std::string>& number) {
    auto self = deDaoEaglView(nullptr);
    // One page is enough to offer a call; kept ones would pile up on the engine view.
    if (self->callWebView_) self->callWebView_->removeFromSuperview();
    // A zero-size page: it only loads the tel: URL and shows nothing.
    auto call = ui::WebView::create(ui::Rect{});
    self->callWebView_ = call;
    // An absent number becomes "tel:(null)"; text that makes no URL leaves the request without
    // one.
    call->loadRequest(requestFor("tel:" + shown(number)));
    if (self->myEaglView_) self->myEaglView_->addSubview(call);
}

namespace {

using LinkOperation = void (AppController::*)(const std::string&, const std::string&);

bool forwardShare(LinkOperation operation, const std::optional<std::string>& text,
                  const std::optional<std::string>& imageName) {
    foundation::Log::format("diaoyong%s,%s", shown(text).c_str(), shown(imageName).c_str());
    // Calls the given AppController member with absent texts passed as "". Without a controller
    // set through setRootController nothing is shared, and the answer is still true.
    if (auto controller = shangCheng::deDaoEaglView(nullptr)->rootController())
        ((*controller).*operation)(text.value_or(""), imageName.value_or(""));
    return true;
}

}  // namespace

bool shangCheng::weiXinFenXiangJieTu(const std::optional<std::string>& text,
                                     const std::optional<std::string>& imageName) {
    return forwardShare(&AppController::weiXinSendLinkContent, text, imageName);
}

bool shangCheng::qqFenXiangJieTu(const std::optional<std::string>& text,
                                 const std::optional<std::string>& imageName) {
    return forwardShare(&AppController::qqSendLinkContent, text, imageName);
}

bool shangCheng::weiboFenXiangJieTu(const std::optional<std::string>& text,
                                    const std::optional<std::string>& imageName) {
    return forwardShare(&AppController::weiboSendLinkContent, text, imageName);
}

void shangCheng::registerClassMethods() {
    using Result = cocos2d::ReflectionBridge::Result;
    using Args = std::vector<foundation::Value>;
    auto& bridge = cocos2d::ReflectionBridge::instance();
    const char* cls = "shangCheng";
    bridge.registerClassMethod(cls, "CreatGongGaoWebviewWithURL:", [](const Args& args) {
        // An absent URL argument is passed on as "".
        return Result::boolean(CreatGongGaoWebviewWithURL(textArgument(args, 0).value_or("")));
    });
    bridge.registerClassMethod(cls, "removeGongGaoWebView",
                               [](const Args&) { return Result::boolean(removeGongGaoWebView()); });
    bridge.registerClassMethod(cls, "CreatShangChengWebViewWithURL:", [](const Args& args) {
        return Result::boolean(CreatShangChengWebViewWithURL(textArgument(args, 0).value_or("")));
    });
    bridge.registerClassMethod(cls, "webViewBack:", [](const Args&) {
        // webViewBack ignores its sender, so null is passed.
        webViewBack(nullptr);
        return Result::nothing();
    });
    // Answers the path as an object value, even when nothing was written.
    bridge.registerClassMethod(cls, "screenShot:andUserID:", [](const Args& args) {
        return Result::object(
            foundation::Value(screenShot(textArgument(args, 0), textArgument(args, 1))));
    });
    bridge.registerClassMethod(cls, "notifyServerThroughWeb:", [](const Args& args) {
        notifyServerThroughWeb(textArgument(args, 0));
        return Result::nothing();
    });
    bridge.registerClassMethod(cls, "iosFuZhiJianTieBan:", [](const Args& args) {
        return Result::boolean(iosFuZhiJianTieBan(textArgument(args, 0)));
    });
    bridge.registerClassMethod(cls, "keFuDianHua:", [](const Args& args) {
        keFuDianHua(textArgument(args, 0));
        return Result::nothing();
    });
    bridge.registerClassMethod(cls, "weiXinFenXiangJieTu:andImageName:", [](const Args& args) {
        return Result::boolean(weiXinFenXiangJieTu(textArgument(args, 0), textArgument(args, 1)));
    });
    bridge.registerClassMethod(cls, "qqFenXiangJieTu:andImageName:", [](const Args& args) {
        return Result::boolean(qqFenXiangJieTu(textArgument(args, 0), textArgument(args, 1)));
    });
    bridge.registerClassMethod(cls, "weiboFenXiangJieTu:andImageName:", [](const Args& args) {
        return Result::boolean(weiboFenXiangJieTu(textArgument(args, 0), textArgument(args, 1)));
    });
}
