/*
 * Provides the frame every payment screen shares: a nib chosen by system version, a singleton slot
 * per class, and outlets wired from the nib. On load, the nib views are pinned to their superviews
 * with constraints so the phone layout stretches, the backgrounds get their images, and the
 * outlets are remembered weakly. An unload or memory warning drops the strong outlets; the next
 * appearance reconnects those whose views are still in the tree. hasWayOut lays a screen out at
 * the size shownSize gives and checks that its exit buttons really lead out.
 */
#include "payment/screens/PurchaseViewCtrl.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "payment/widgets/WayOut.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutConstraint.h"

// The nib is chosen on each call; for example, system 6 gets the plain nib and system 7 gets the
// -7 nib.
std::string PurchaseViewCtrl::frameNibName() {
    return systemVersion() >= 7 ? "PurchaseViewCtrl-7" : "PurchaseViewCtrl";
}

std::shared_ptr<PurchaseViewCtrl> PurchaseViewCtrl::getInstance() {
    return instanceOf<PurchaseViewCtrl>();
}

bool PurchaseViewCtrl::freeInstance() { return freeInstanceOf<PurchaseViewCtrl>(); }

namespace {

// Bit flags that can be combined. Stretch keeps both the leading and trailing distances on an
// axis; trailing keeps only the far one, so the view moves with that edge.
enum Edges { kStretchH = 1, kStretchV = 2, kTrailingH = 4, kTrailingV = 8 };

// Keeps a nib view's distances to its superview's edges as they are in the nib, so the phone
// layout also fills a pad's screen.
void pin(const std::shared_ptr<ui::View>& view, int edges) {
    // A missing view, or one not yet in a superview, is left unconstrained.
    auto parent = view ? view->superview() : nullptr;
    if (!parent) return;
    // Distances are read from the frames as they stand now, so this must run before anything
    // resizes them. For example, a view at x 10 and width 100 in a 480-wide parent keeps 10
    // leading and 370 trailing.
    const ui::Rect f = view->frame();
    const ui::Rect b = parent->bounds();
    std::vector<ui::LayoutConstraint> constraints;
    using Axis = ui::LayoutConstraint::Axis;
    if (edges & kStretchH)
        constraints.push_back({view, Axis::Horizontal, f.minX(), b.width() - f.maxX()});
    if (edges & kTrailingH)
        constraints.push_back({view, Axis::Horizontal, std::nullopt, b.width() - f.maxX()});
    if (edges & kStretchV)
        constraints.push_back({view, Axis::Vertical, f.minY(), b.height() - f.maxY()});
    if (edges & kTrailingV)
        constraints.push_back({view, Axis::Vertical, std::nullopt, b.height() - f.maxY()});
    // Autoresizing is switched off so that only these constraints place the view.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addConstraints(constraints);
}

}  // namespace

void PurchaseViewCtrl::fitFrameToScreen() {
    pin(topBanner, kStretchH);
    pin(topBannerBg, kStretchH);
    pin(labelTitle, kStretchH);
    pin(btnClose, kTrailingH);
    // The phone button has no outlet and is found by its identifier; if it is absent, pin skips
    // it.
    pin(view()->viewWithIdentifier("btnTel"), kTrailingH);
    pin(leftContainer, kStretchV);
    pin(leftListBg, kStretchV);
    // The card list ends above the icon, so the icon stays at the column's bottom.
    pin(leftListIcon, kTrailingV);
    pin(leftTitle, kStretchV);
    pin(rightContainer, kStretchH | kStretchV);
    pin(webView, kStretchH | kStretchV);
}

void PurchaseViewCtrl::viewDidLoad() {
    // The weak copies are taken before any outlet can be released, so reconnectOutlets has the
    // nib's views to go back to.
    nibOutlets_ = {topBanner,    leftContainer, rightContainer, leftTitle, topBannerBg, leftListBg,
                   leftListIcon, labelTitle,    btnBack,        btnClose,  webView};
    // Measured against the nib's own size, before the landscape frame replaces it.
    fitFrameToScreen();
    OrientationViewCtrl::viewDidLoad();
    if (topBannerBg) topBannerBg->setBackgroundPatternImage(ui::Image::named("nav_bar.png"));
    if (leftListBg) {
        if (auto image = ui::Image::named("list_bg.png"))
            leftListBg->setImage(image->resizableImage({20, 20, 20, 20}));
    }
    if (labelTitle) labelTitle->setText("游戏支付");
}

// Calling view() loads the nib if needed. A failed load answers false before any layout is done,
// and a loaded root is resized in place with its origin kept.
bool PurchaseViewCtrl::hasWayOut(ui::Size size) {
    auto root = view();
    if (nibLoadFailed()) {
        foundation::Log::line(className() + ": the screen could not be loaded; it is not shown");
        return false;
    }
    root->setFrame({root->frame().origin, size});
    // The buttons are found by the nib's actions and views: a memory warning clears the outlets
    // while the views and their actions stay and still lead out.
    struct Exit {
        const char* name;
        const char* id;
        std::string_view selector;
    };
    // Back is always checked; Close is checked only where leftByClose is true.
    std::vector<Exit> exits{{"Back", "btnBack", "backBtnClicked:"}};
    if (leftByClose()) exits.push_back({"Close", "btnClose", "closeBtnClicked:"});
    // In the order of WayOut.
    static constexpr const char* kWhy[] = {"", "is missing", "sends no action",
                                           "does not leave the screen", "cannot be tapped"};
    for (const auto& exit : exits) {
        // `named` is null when the identifier is absent or the view is not a Button; wayOutBy also
        // checks the nib's actions, which survive a memory warning.
        auto named = std::dynamic_pointer_cast<ui::Button>(root->viewWithIdentifier(exit.id));
        const WayOut way = wayOutBy(exit.selector, *root, this, nibActions(), named);
        // The first unusable exit ends the check. For example, a Back button that sends no action
        // logs "the Back button sends no action" and answers false.
        if (way == WayOut::Usable) continue;
        foundation::Log::line(className() + ": no way out (the " + exit.name + " button " +
                              kWhy[static_cast<int>(way)] + "); the screen is not shown");
        return false;
    }
    return true;
}

ui::Size PurchaseViewCtrl::shownSize(const std::shared_ptr<ui::NavigationController>& navigation) {
    // Not shown yet: it is presented over a window turned to landscape.
    if (!navigation || !navigation->isViewLoaded() || !navigation->view()->window())
        return landscapeFrame().size;
    // Once the screen is shown, its size is the navigation view's bounds minus the bar height when
    // the bar is visible, floored at zero. A view shorter than the bar therefore gets height 0,
    // not a negative one.
    ui::Size size = navigation->view()->bounds().size;
    if (!navigation->isNavigationBarHidden())
        size.height = std::max(0.0, size.height - ui::NavigationController::kBarHeight);
    return size;
}

void PurchaseViewCtrl::backBtnClicked(const ui::Button::Sender&) { back(); }

void PurchaseViewCtrl::closeBtnClicked(const ui::Button::Sender&) { close(); }

// The number is read from settings under customerServicePhone. Nothing happens when it is empty or
// the system cannot open the telprompt URL.
void PurchaseViewCtrl::telCall(const ui::Button::Sender&) {
    std::string number = foundation::Settings::instance().string("customerServicePhone");
    if (number.empty()) {
        foundation::Log::line("telCall: no customer-service phone number is configured");
        return;
    }
    std::string url = "telprompt://" + number;
    auto& app = ui::Application::shared();
    if (app.canOpenURL(url)) app.openURL(url);
}

// Only the strong outlets are cleared. nibOutlets_ keeps its weak copies, so views still held by
// the tree can be restored.
void PurchaseViewCtrl::releaseOutlets() {
    topBanner.reset();
    leftContainer.reset();
    leftTitle.reset();
    rightContainer.reset();
    topBannerBg.reset();
    leftListBg.reset();
    leftListIcon.reset();
    labelTitle.reset();
    btnBack.reset();
    btnClose.reset();
    webView.reset();
}

void PurchaseViewCtrl::viewWillAppear(bool animated) {
    OrientationViewCtrl::viewWillAppear(animated);
    reconnectOutlets();
}

// Runs on each appearance. Before the view loads there is nothing to reconnect, and an outlet that
// is still set is never replaced.
void PurchaseViewCtrl::reconnectOutlets() {
    if (!isViewLoaded()) return;
    auto& root = *view();
    // Only a view still in this screen's tree: one the screen has let go of stays let go.
    auto again = [&root](auto& outlet, const auto& kept) {
        if (outlet) return;
        if (auto v = kept.lock(); v && (v.get() == &root || v->isDescendantOf(root))) outlet = v;
    };
    again(topBanner, nibOutlets_.topBanner);
    again(leftContainer, nibOutlets_.leftContainer);
    again(leftTitle, nibOutlets_.leftTitle);
    again(rightContainer, nibOutlets_.rightContainer);
    again(topBannerBg, nibOutlets_.topBannerBg);
    again(leftListBg, nibOutlets_.leftListBg);
    again(leftListIcon, nibOutlets_.leftListIcon);
    again(labelTitle, nibOutlets_.labelTitle);
    again(btnBack, nibOutlets_.btnBack);
    again(btnClose, nibOutlets_.btnClose);
    again(webView, nibOutlets_.webView);
}

// The outlets are released before the base class unloads the view.
void PurchaseViewCtrl::viewDidUnload() {
    releaseOutlets();
    OrientationViewCtrl::viewDidUnload();
}

// A memory warning clears the outlets even while the view stays loaded; viewWillAppear restores
// the ones whose views remain.
void PurchaseViewCtrl::didReceiveMemoryWarning() {
    releaseOutlets();
    OrientationViewCtrl::didReceiveMemoryWarning();
}
