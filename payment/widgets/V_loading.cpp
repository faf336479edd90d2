/*
 * The overlay's own part: its look, its indicator kept centred, and the end of a loading block;
 * showing and removing overlays is passed to O_loading_mgr's shared instance. doRunBlock runs the
 * stored block, then schedules loadingDidEnd on the main run loop after O_loading_mgr::kDelay
 * seconds, and loadingDidEnd removes the overlay from whatever view still hosts it.
 */
#include "payment/widgets/V_loading.h"

#include "payment/widgets/O_loading_mgr.h"
#include "platform/foundation/RunLoop.h"

V_loading::V_loading() { setBackgroundColor(ui::Color::white(0.0, 0.3)); }

std::shared_ptr<V_loading> V_loading::create() {
    auto overlay = std::make_shared<V_loading>();
    auto indicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::White);
    indicator->startAnimating();
    overlay->addSubview(indicator);
    overlay->setPV_content(indicator);
    return overlay;
}

void V_loading::loadingInView(const std::shared_ptr<ui::View>& view, Block loadingBlock) {
    O_loading_mgr::shared_mgr().loadingInView(view, std::move(loadingBlock));
}

void V_loading::showLoadingView(const std::shared_ptr<ui::View>& view) {
    O_loading_mgr::shared_mgr().showLoadingView(view);
}

void V_loading::removeLoadingInView(const std::shared_ptr<ui::View>& view) {
    O_loading_mgr::shared_mgr().removeLoadingView(view);
}

void V_loading::removeAllLoading() { O_loading_mgr::shared_mgr().removeAllLoading(); }

void V_loading::layoutSubviews() {
    // Refits only when the frame differs from the host's bounds, so a pass that changes nothing
    // does not move the indicator.
    if (auto host = superview(); host && frame() != host->bounds()) {
        setFrame(host->bounds());
        if (pV_content_) pV_content_->setCenter(bounds().center());
    }
    ui::View::layoutSubviews();
}

void V_loading::doRunBlock() {
    if (block_loading_) block_loading_();
    // The overlay must already be owned by a shared_ptr, as create makes it; the closure's strong
    // copy keeps it alive until loadingDidEnd runs.
    auto self = std::static_pointer_cast<V_loading>(shared_from_this());
    foundation::RunLoop::main().schedule(foundation::seconds(O_loading_mgr::kDelay),
                                         [self] { self->loadingDidEnd(); });
}

void V_loading::loadingDidEnd() {
    // Cleared first, so the block and what it captured are released even when no host remains.
    block_loading_ = nullptr;
    // An overlay that was replaced has no host any more and removes nothing.
    if (auto host = superview()) removeLoadingInView(host);
}
