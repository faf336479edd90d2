/*
 * Checks that on the card screens the payment-type list and its selected row sit inside the
 * rounded border the left column's background draws, for each system version, phone and pad, and
 * both card buttons. Rectangles are converted into the column's coordinates and tested with
 * insideBorder, then a render of the window is sampled on the border line to confirm its colour.
 * TearDown resets the device and screen that each case changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "payment/ThirdPartPayMgr.h"
#include "payment/screens/PurchaseCardCtrl.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

// The left column's background, list_bg.png stretched over leftListBg: a rounded border 2
// points wide whose outer corners have a radius of 10 points, in this colour.
constexpr double kBorderWidth = 2;
constexpr double kBorderRadius = 10;
// Components on a 0 to 255 scale divided down to the 0 to 1 range that nearColor compares.
const ui::Color kBorderColor{217 / 255.0, 184 / 255.0, 140 / 255.0, 1};

// Whether `r` lies within the inside of the border drawn around `column`: inside its straight
// edges and, near its corners, inside the rounded inner edge.
bool insideBorder(const ui::Rect& r, const ui::Rect& column) {
    // The inner edge is the column inset by the line width, with a corner radius of the outer
    // radius less the width, 10 - 2 = 8.
    const ui::Rect inner = column.insetBy(kBorderWidth, kBorderWidth);
    const double radius = kBorderRadius - kBorderWidth;
    if (r.minX() < inner.minX() || r.minY() < inner.minY() || r.maxX() > inner.maxX() ||
        r.maxY() > inner.maxY())
        return false;
    for (ui::Point p : {ui::Point{r.minX(), r.minY()}, ui::Point{r.maxX(), r.minY()},
                        ui::Point{r.minX(), r.maxY()}, ui::Point{r.maxX(), r.maxY()}}) {
        // Each corner of r is measured to the nearest point of inner shrunk by the radius: along a
        // straight edge that is p itself, distance 0. With inner starting at 2,2, the point 2,2
        // clamps to 10,10, about 11.3 away, over 8, so a square corner fails.
        const double cx = std::clamp(p.x, inner.minX() + radius, inner.maxX() - radius);
        const double cy = std::clamp(p.y, inner.minY() + radius, inner.maxY() - radius);
        if (std::hypot(p.x - cx, p.y - cy) > radius + 1e-9) return false;
    }
    return true;
}

// Red, green and blue must each be within 0.02, about 5 of 255; alpha is not compared.
bool nearColor(const ui::Color& a, const ui::Color& b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
}

class TypeListBorder : public payuitest::PayUiFixture {
protected:
    void TearDown() override {
        PayUiFixture::TearDown();
        ui::Device::current().reset();
        ui::Screen::main().reset();
    }

    // Starts a payment with types 5 and 6, taps the given button and waits out the push, then
    // returns the top controller as a PurchaseCardCtrl, or null when there is no navigation or the
    // top is another class.
    std::shared_ptr<PurchaseCardCtrl> open(const char* button) {
        ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {5, 6}, "");
        advance(0.31);
        // EXPECT because ASSERT cannot be used in a function returning a value; a missed tap shows
        // up in the caller's check of the returned screen.
        EXPECT_TRUE(simulator.tap(button));
        advance(ui::NavigationController::kPushDuration + 0.01);
        layout();
        auto navigation = PurchaseStartCtrl::getInstance()->navigationController();
        return std::dynamic_pointer_cast<PurchaseCardCtrl>(
            navigation ? navigation->topViewController() : nullptr);
    }

    sim::Simulator simulator;
};

// The list and its selected row, on every system and device, stay inside the column's border,
// and a render shows the border's colour where the selected row meets it.
TEST_F(TypeListBorder, ListAndSelectedRowStayInsideTheColumnsBorder) {
    const struct {
        const char* version;
        ui::UserInterfaceIdiom idiom;
        ui::Rect screen;
    } cases[] = {
        {"5.1", ui::UserInterfaceIdiom::Phone, {0, 0, 568, 320}},
        {"5.1", ui::UserInterfaceIdiom::Pad, {0, 0, 1024, 768}},
        {"6.1", ui::UserInterfaceIdiom::Phone, {0, 0, 568, 320}},
        {"6.1", ui::UserInterfaceIdiom::Pad, {0, 0, 1024, 768}},
        {"7.0", ui::UserInterfaceIdiom::Phone, {0, 0, 568, 320}},
        {"7.0", ui::UserInterfaceIdiom::Pad, {0, 0, 1024, 768}},
    };
    for (const auto& c : cases) {
        for (const char* button : {"btnGamecard", "btnMobile"}) {
            SCOPED_TRACE(std::string(c.version) + " " + c.screen.description() + " " + button);
            ui::Device::current().setSystemVersion(c.version);
            ui::Device::current().setUserInterfaceIdiom(c.idiom);
            ui::Screen::main().setBounds(c.screen);
            auto root = showRoot();
            auto screen = open(button);
            ASSERT_TRUE(screen && screen->gameCardList && screen->leftListBg);

            const ui::View* column = screen->leftListBg.get();
            const ui::Rect border = column->bounds();
            auto& list = *screen->gameCardList;
            // Both rectangles are converted into the column's coordinates, where border is its
            // bounds, so insideBorder compares them in one space.
            const ui::Rect listFrame = list.convertRectToView(list.bounds(), column);
            EXPECT_TRUE(insideBorder(listFrame, border))
                << listFrame.description() << " in " << border.description();
            auto selected = list.cellForRowAtIndexPath(ui::IndexPath::forRow(0));
            ASSERT_TRUE(selected && selected->isSelected());
            const ui::Rect row = selected->convertRectToView(selected->bounds(), column);
            EXPECT_TRUE(insideBorder(row, border)) << row.description();

            // The border line in a render: its top edge above the selected row, and its left
            // and right edges beside it.
            const double scale = ui::Screen::main().scale();
            auto shot = ui::Renderer::renderToImage(*window, scale);
            ASSERT_TRUE(shot);
            const ui::Rect b = column->convertRectToView(border, window.get());
            const ui::Rect r = selected->convertRectToView(selected->bounds(), window.get());
            // Half the 2-point width, so each sample lands on the middle of the line rather than
            // its edge.
            const double middle = kBorderWidth / 2;
            for (ui::Point p :
                 {ui::Point{r.midX(), b.minY() + middle}, ui::Point{b.minX() + middle, r.midY()},
                  ui::Point{b.maxX() - middle, r.midY()}}) {
                ui::Color seen =
                    shot->pixelAt(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
                EXPECT_TRUE(nearColor(seen, kBorderColor))
                    << "at " << p.x << "," << p.y << ": " << seen.r * 255 << " " << seen.g * 255
                    << " " << seen.b * 255;
            }
            root->dismissViewControllerAnimated(false);
            ThirdPartPayMgr::freeInstance();
        }
    }
}

}  // namespace
