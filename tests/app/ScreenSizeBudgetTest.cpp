#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/AppController.h"
#include "app/CCEAGLView.h"
#include "app/LaunchOptions.h"
#include "platform/foundation/Budgets.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "tests/app/AppShellFixture.h"
#include "tests/support/PeakMemory.h"

namespace {

constexpr size_t kSide = foundation::budget::kScreenSide;  // pixels
constexpr int kScale = 2;  // the platform's scale, the largest screen drawn at it below
// One ARGB surface of the largest screen allowed.
constexpr size_t kSurfaceBytes = kSide * kSide * 4;

struct ScreenCase {
    const char* name;
    const char* screen;  // --screen, in points
    bool accepted;
    double scale = 0;  // pixels a point it is drawn at, when accepted
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenSizeBudget : public apptest::AppShellFixture,
                         public ::testing::WithParamInterface<ScreenCase> {
protected:
    std::shared_ptr<ui::Image> simulatorScreenshot(const std::string& name) {
        sim::Simulator simulator;
        const std::string path = documentsPath() + "/" + name;
        auto result = simulator.execute("screenshot " + path);
        EXPECT_TRUE(result) << result.message;
        return ui::Image::fromFile(path);
    }
};

// The device table and the edges of the budget, through --screen and a screenshot of the
// launched screen: every real screen passes, the budget passes, one point more is refused.
TEST_P(ScreenSizeBudget, ScreenOptionKeepsTheBudgetAndTheScreenshotHasItsSize) {
    const ScreenCase& c = GetParam();
    std::string error;
    auto parsed = LaunchOptions::parse({"--screen", c.screen}, error);
    if (!c.accepted) {
        EXPECT_FALSE(parsed);
        EXPECT_NE(error.find("--screen must be"), std::string::npos) << error;
        EXPECT_NE(error.find("up to " + std::to_string(kSide) + ","), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->screenScale, c.scale);
    options.screen = parsed->screen;
    options.screenScale = parsed->screenScale;
    launch();
    auto shot = simulatorScreenshot("shot.png");
    ASSERT_TRUE(shot);
    // The landscape game may turn an upright screen: its sides, in either order.
    const auto sides = [](double a, double b) {
        return std::pair<double, double>(std::min(a, b), std::max(a, b));
    };
    EXPECT_EQ(sides(shot->pixelWidth(), shot->pixelHeight()),
              sides(parsed->screen->width * c.scale, parsed->screen->height * c.scale));
    EXPECT_LE(static_cast<size_t>(std::max(shot->pixelWidth(), shot->pixelHeight())), kSide);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenSizeBudget,
    ::testing::Values(ScreenCase{"Phone", "480x320", true, 2},
                      ScreenCase{"WidePhone", "568x320", true, 2},
                      ScreenCase{"WidePhoneHeldUpright", "320x568", true, 2},
                      ScreenCase{"Pad", "1024x768", true, 2},
                      ScreenCase{"PadHeldUpright", "768x1024", true, 2},
                      ScreenCase{"LargestAtTwoPixelsAPoint", "1024x1024", true, 2},
                      ScreenCase{"OnePointMoreAtOnePixel", "1025x1024", true, 1},
                      ScreenCase{"PadInPixels", "2048x1536", true, 1},
                      ScreenCase{"PadInPixelsHeldUpright", "1536x2048", true, 1},
                      ScreenCase{"TheBudget", "2048x2048", true, 1},
                      ScreenCase{"OnePointWider", "2049x2048", false},
                      ScreenCase{"OnePointHigher", "2048x2049", false},
                      ScreenCase{"HalfAPointMore", "2048.5x1536", false},
                      ScreenCase{"TenTimesTheBudget", "20480x20480", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A screenshot of the largest screen allowed costs about one surface of its own size, on each
// road, each in a fresh launch: the simulator's screenshot (at the screen's scale) and the scripts'
// (at 0.9 on a phone). The engine view shows incompressible pixels, so a PNG held whole would
// cost as much as a surface too.
class LargestScreenshot : public apptest::AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        options.screen = ui::Size{kSide / kScale, kSide / kScale};
        launch();
        auto engineView = controller->eaglView();
        ASSERT_TRUE(engineView);
        auto noise = ui::Image::blank(engineView->bounds().size, kScale);
        ASSERT_TRUE(noise);
        cairo_surface_t* surface = noise->surface();
        cairo_surface_flush(surface);
        auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        std::mt19937 random(7);
        for (size_t i = 0; i < kSide * kSide; ++i) pixels[i] = random() | 0xff000000u;
        cairo_surface_mark_dirty(surface);
        auto cover = ui::View::create(engineView->bounds());
        cover->setBackgroundPatternImage(noise);
        engineView->addSubview(cover);
    }

    // `take` writes a screenshot of `surface` bytes of pixels to `path`: it holds less than two
    // surfaces, and the PNG is about as large as a surface.
    static void expectAboutOneSurface(const std::function<void()>& take, const std::string& path,
                                      size_t surface) {
        size_t peak = 0;
        {
            testsupport::PeakMemoryMeter meter;
            take();
            peak = meter.bytes();
        }
        EXPECT_GT(std::filesystem::file_size(path), surface / 2) << "incompressible";
        EXPECT_LT(peak, 2 * surface)
            << peak / (1 << 20) << " MiB, a surface is " << surface / (1 << 20) << " MiB";
    }
};

TEST_F(LargestScreenshot, BySimulatorCostsAboutOneSurface) {
    const std::string path = documentsPath() + "/road.png";
    expectAboutOneSurface(
        [&] {
            sim::Simulator simulator;
            auto result = simulator.execute("screenshot " + path);
            EXPECT_TRUE(result) << result.message;
        },
        path, kSurfaceBytes);
}

TEST_F(LargestScreenshot, ByScriptCostsAboutOneSurface) {
    // 0.9 pixels a point on a phone, whatever the screen's scale.
    const size_t side = static_cast<size_t>(std::ceil(kSide / kScale * 0.9));
    expectAboutOneSurface(
        [&] {
            EXPECT_NE(eval("jsb.reflection.callStaticMethod('shangCheng', "
                           "'screenShot:andUserID:', 'script.png', '1')"),
                      "<error>");
        },
        documentsPath() + "/script.png", side * side * 4);
}

}  // namespace
