// Rendering a 568 x 320 payment-like screen of about fifty views at scale 2, against a baseline
// that only copies a frame of the same size.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

using namespace ui;

std::shared_ptr<Image> solidImage(Color c, Size size) {
    auto image = Image::blank(size, 2);
    cairo_t* cr = cairo_create(image->surface());
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_paint(cr);
    cairo_destroy(cr);
    return image;
}

struct Rows : TableViewDataSource {
    int numberOfRowsInSection(TableView&, int) override { return 12; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                         const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) cell = std::make_shared<TableViewCell>("Row");
        cell->textLabel()->setText(path.row % 2 ? "骏网一卡通" : "移动卡");
        return cell;
    }
};

// About fifty views: banner, left list, amount grid, fields, buttons, labels.
std::shared_ptr<View> buildScreen(const std::shared_ptr<Rows>& rows) {
    auto root = View::create({0, 0, 568, 320});
    root->setBackgroundColor(Color::white());
    auto frameImage = solidImage(Color::rgb(0xEAB565), {20, 20})->resizableImage({8, 8, 8, 8});

    auto banner = ImageView::create({0, 0, 568, 44}, solidImage(Color::rgb(0x1B5BC6), {4, 44}));
    root->addSubview(banner);
    auto title = Label::create({184, 7, 200, 30});
    title->setText("游戏支付");
    title->setTextAlignment(TextAlignment::Center);
    title->setTextColor(Color::white());
    root->addSubview(title);

    auto table = TableView::create({0, 44, 160, 276});
    table->setRowHeight(42);
    table->setDataSource(rows);
    table->layoutIfNeeded();
    root->addSubview(table);

    auto panel = View::create({170, 54, 388, 256});
    panel->setClipsToBounds(true);
    root->addSubview(panel);
    auto amount = Label::create({20, 4, 348, 24});
    amount->setText("本次支付金额：50元");
    panel->addSubview(amount);
    for (int i = 0; i < 18; ++i) {
        auto price = Button::create({20 + (i % 6) * 59.0, 32 + (i / 6) * 27.0, 54, 22});
        price->setBackgroundImage(frameImage);
        price->setTitle(std::to_string((i + 1) * 10) + " 元");
        price->setTitleColor(Color::black());
        price->setTitleFont(Font::systemFont(12));
        panel->addSubview(price);
    }
    for (int i = 0; i < 2; ++i) {
        auto row = ImageView::create({20, 120 + i * 44.0, 348, 40}, frameImage);
        panel->addSubview(row);
        auto field = TextField::create({30, 125 + i * 44.0, 328, 30});
        field->setPlaceholder(i ? "密码为8位或9位" : "卡号为15位或16位");
        panel->addSubview(field);
    }
    auto buy = Button::create({20, 210, 348, 40});
    buy->setBackgroundImage(frameImage);
    buy->setTitle("确认支付");
    panel->addSubview(buy);
    auto note = Label::create({20, 252, 348, 40});
    note->setNumberOfLines(0);
    note->setText("由于资费调整，当前支付方式比例为1:1，点击确认即为同意此计费标准！");
    panel->addSubview(note);
    auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::Gray);
    spinner->setCenter({284, 160});
    spinner->startAnimating();
    root->addSubview(spinner);
    return root;
}

int countViews(const View& v) {
    int n = 1;
    for (const auto& s : v.subviews()) n += countViews(*s);
    return n;
}

void BM_RenderScreenScale2(benchmark::State& state) {
    auto rows = std::make_shared<Rows>();
    auto screen = buildScreen(rows);
    for (auto _ : state) {
        auto image = Renderer::renderToImage(*screen, 2);
        benchmark::DoNotOptimize(image);
    }
    state.counters["views"] = countViews(*screen);
}
BENCHMARK(BM_RenderScreenScale2)->Unit(benchmark::kMillisecond);

// Baseline: copying one 1136 x 640 ARGB frame.
void BM_BaselineFrameCopy(benchmark::State& state) {
    std::vector<uint32_t> from(1136 * 640, 0xffffffff), to(1136 * 640);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineFrameCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
