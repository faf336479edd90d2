#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WebView.h"
#include "tests/app/AppShellFixture.h"
#include "tests/foundation/AllocationMeter.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PeakMemory.h"

namespace {

using testsupport::recordFigure;

using foundation::budget::kLaidOutChars;
using foundation::budget::kOpenWebViewsOfAKind;
using foundation::budget::kPageBytes;

// One line of a notice: wider than any notice box, so each wraps to at least one full line.
std::string noticeLine(int n) {
    std::string line = "Notice line " + std::to_string(n) + ":";
    while (line.size() < 120) line += " maintenance";
    return line;
}

// A page of exactly `bytes`: the notice's lines, then visible filler text up to the size.
std::string pageOf(size_t bytes) {
    std::string page = "<html><head><title>Notice</title></head><body>";
    for (int n = 1; n <= 30; ++n) page += "<p>" + noticeLine(n) + "</p>\n";
    const std::string end = "</body></html>";
    const std::string filler = "Gold coins on sale. ";
    while (page.size() + filler.size() + end.size() <= bytes) page += filler;
    page.append(bytes - page.size() - end.size(), 'z');
    return page + end;
}

testsupport::Reply htmlReply(std::string body) {
    testsupport::Reply r;
    r.body = std::move(body);
    r.contentType = "text/html";
    return r;
}

// Characters of UTF-8 text.
size_t charsOf(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// Scripts open the mall and notice pages through the bridge, from a local server.
class WebPageBudget : public apptest::AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        launch();
    }
    void TearDown() override {
        server.stop();
        AppShellFixture::TearDown();
    }

    // The web views of the engine view, oldest first.
    static std::vector<std::shared_ptr<ui::WebView>> webViews() {
        std::vector<std::shared_ptr<ui::WebView>> found;
        for (const auto& view : shangCheng::deDaoEaglView(nullptr)->MyEaglView()->subviews())
            if (auto page = std::dynamic_pointer_cast<ui::WebView>(view)) found.push_back(page);
        return found;
    }

    void open(const char* method, const std::string& path, size_t count) {
        EXPECT_EQ(eval("for (var i = 0; i < " + std::to_string(count) +
                       "; ++i) jsb.reflection.callStaticMethod('shangCheng', '" + method + "', '" +
                       server.url(path) + "?n=' + i); 'sent'"),
                  "sent");
    }

    // Every open web view has finished or failed its load.
    static bool allEnded() {
        size_t failed = 0;
        for (const auto& line : foundation::Log::captured())
            failed += line.find("webView错误信息") != std::string::npos;
        size_t finished = 0;
        for (const auto& page : webViews()) finished += !page->pageText().empty();
        return finished + failed >= webViews().size();
    }

    testsupport::HttpTestServer server;
};

// Sixteen views (eight malls, eight notices), each showing a page at the page budget: each keeps
// only the text a box could show, and taking it reads the page in place. A page one byte over
// the budget, or ten times it, fails while it arrives and costs the main thread nothing.
TEST_F(WebPageBudget, SixteenViewsOfPagesAtTheBudgetKeepOnlyTheirText) {
    struct Row {
        const char* name;
        size_t bytes;
        bool loads;
    };
    const Row rows[] = {
        {"at the budget", kPageBytes, true},
        {"one byte over", kPageBytes + 1, false},
        {"ten times the budget", 10 * kPageBytes, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& view : webViews()) view->removeFromSuperview();
        foundation::Log::clearCapture();
        const std::string page = pageOf(row.bytes);
        ASSERT_EQ(page.size(), row.bytes);
        server.route("GET", "/page.html", htmlReply(page));

        size_t built = 0;
        {
            testsupport::AllocationMeter meter;
            open("CreatShangChengWebViewWithURL:", "/page.html", kOpenWebViewsOfAKind);
            open("CreatGongGaoWebviewWithURL:", "/page.html", kOpenWebViewsOfAKind);
            ASSERT_TRUE(loop->runUntil([&] { return allEnded(); }, foundation::seconds(120)));
            built = meter.bytes();
        }
        recordFigure(std::string("built ") + row.name, std::to_string(built));
        const auto views = webViews();
        ASSERT_EQ(views.size(), 2 * kOpenWebViewsOfAKind);
        // What the main thread built for all sixteen (the views, the requests, the texts): less
        // than one page. Copying, lowering or cutting the page whole costs many pages.
        EXPECT_LT(built, kPageBytes) << built << " bytes built";
        for (const auto& view : views) {
            if (!row.loads) {
                EXPECT_TRUE(view->pageText().empty());
                continue;
            }
            EXPECT_EQ(charsOf(view->pageText()), kLaidOutChars) << "as much as a box could show";
            EXPECT_EQ(view->pageText().rfind(noticeLine(1), 0), 0u) << view->pageText();
        }
        if (!row.loads) {
            EXPECT_TRUE(foundation::Log::contains("larger than its limit of " +
                                                  std::to_string(kPageBytes)));
        }
    }
}

// A notice of thirty lines fills the box it is shown in, down to its last line, not only its
// first few lines.
TEST_F(WebPageBudget, AThirtyLineNoticeFillsItsBox) {
    std::string page = "<html><body>";
    for (int n = 1; n <= 30; ++n) page += "<p>" + noticeLine(n) + "</p>\n";
    page += "</body></html>";
    server.route("GET", "/notice.html", htmlReply(page));
    open("CreatGongGaoWebviewWithURL:", "/notice.html", 1);
    ASSERT_TRUE(loop->runUntil([&] { return allEnded(); }, foundation::seconds(60)));
    auto notice = shangCheng::deDaoEaglView(nullptr)->noticeWebView();
    ASSERT_TRUE(notice);
    ASSERT_NE(notice->pageText().find(noticeLine(30)), std::string::npos)
        << "the whole notice is kept: " << notice->pageText();

    // The box's text area, and where ink of the black text lies in it.
    auto image = ui::Renderer::renderToImage(*notice, 1);
    ASSERT_TRUE(image);
    const ui::Rect area = notice->bounds().insetBy(8, 8);
    int top = -1, bottom = -1;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const ui::Color c = image->pixelAt(x, y);
            if (c.a > 0.5 && c.r < 0.4 && c.g < 0.4 && c.b < 0.4) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    ASSERT_GE(top, 0) << "no text drawn";
    EXPECT_LT(top, area.minY() + 14);
    // The last line the box holds is drawn: ink within two lines of 14 pt text of its bottom.
    EXPECT_GT(bottom, area.maxY() - 2 * 14 * 1.5)
        << "text ends at " << bottom << " of " << area.maxY();
    EXPECT_LE(bottom, area.maxY());
}

}  // namespace
