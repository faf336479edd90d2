/*
 * Coordinates the payment loading overlays on the main thread. Each overlay is created by
 * showLoadingInView, which first removes the overlays on the same host, and is kept in loadings_.
 * The idle timer is switched off while any tracked overlay sits in a view. loadingInView also
 * attaches a block that the overlay runs kDelay seconds later. The removal paths drop overlays
 * from the list and switch the idle timer back on once none remain in a view.
 */
#include "payment/widgets/O_loading_mgr.h"

#include <future>

#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

bool onMainThread() { return foundation::RunLoop::main().isLoopThread(); }

// Runs `task` on the main thread and waits for it; at once when already there.
void performOnMainAndWait(const std::function<void()>& task) {
    if (onMainThread()) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference is sound only because this thread blocks on the future until the task
    // has run.
    foundation::RunLoop::main().post([&] {
        task();
        done.set_value();
    });
    finished.wait();
}

}  // namespace

O_loading_mgr& O_loading_mgr::shared_mgr() {
    // Created on first use and never destroyed.
    static O_loading_mgr* instance = new O_loading_mgr();
    return *instance;
}

void O_loading_mgr::loadingInView(const std::shared_ptr<ui::View>& view, Block block) {
    Request request{view, std::move(block)};
    // The request lives on this stack frame, which the wait keeps alive until the main thread has
    // used it.
    performOnMainAndWait([this, &request] { showLoadingWithDictionaryAndBlock(request); });
}

void O_loading_mgr::showLoadingWithDictionaryAndBlock(const Request& request) {
    auto overlay = showLoadingInView(request.aView);
    overlay->setBlock_loading(request.workingBlock);
    // The overlay is shown first and the block is handed to it kDelay (0.1 s) later, so the
    // overlay can appear before the work starts.
    foundation::RunLoop::main().schedule(foundation::seconds(kDelay),
                                         [overlay] { overlay->doRunBlock(); });
}

void O_loading_mgr::showLoadingView(const std::shared_ptr<ui::View>& view) {
    if (onMainThread()) {
        showLoadingInView(view);
        return;
    }
    Request request{view, nullptr};
    // Captured by value: this caller does not wait, so the request must outlive this call.
    foundation::RunLoop::main().post([this, request] { showLoadingWithDictionary(request); });
}

void O_loading_mgr::showLoadingWithDictionary(const Request& request) {
    showLoadingInView(request.aView);
}

std::shared_ptr<V_loading> O_loading_mgr::showLoadingInView(const std::shared_ptr<ui::View>& view) {
    // Any overlay already on this host is removed first, leaving at most one tracked overlay per
    // host. A null view removes none.
    removeLoadingView(view);
    auto host = view;
    if (!host) {
        // The application's main window: the key window, else the first one made.
        auto window = ui::Application::shared().keyWindow();
        if (!window && !ui::Application::shared().windows().empty())
            window = ui::Application::shared().windows().front();
        if (window && window->rootViewController()) host = window->rootViewController()->view();
    }
    auto overlay = V_loading::create();
    if (host) {
        host->addSubview(overlay);
    } else {
        foundation::Log::line("loading overlay: no host view to show it in");
    }
    // Tracked even when there is no host; the next removeLoadingView drops it because it has no
    // superview.
    loadings_.push_back(overlay);
    ui::Application::shared().setIdleTimerDisabled(true);
    return overlay;
}

void O_loading_mgr::removeLoadingView(const std::shared_ptr<ui::View>& view) {
    int shownElsewhere = 0;
    std::vector<std::shared_ptr<V_loading>> kept;
    for (auto& overlay : loadings_) {
        auto host = overlay->superview();
        // Overlays no longer in any view are dropped from the list here without being counted.
        if (!host) continue;
        if (view && host == view) {
            overlay->removeFromSuperview();
            continue;
        }
        ++shownElsewhere;
        kept.push_back(overlay);
    }
    loadings_ = std::move(kept);
    // The idle timer goes back on only when no tracked overlay remains in a view, including
    // overlays on other hosts.
    if (shownElsewhere == 0) ui::Application::shared().setIdleTimerDisabled(false);
}

void O_loading_mgr::removeAllLoading() {
    performOnMainAndWait([this] { removeAllLoading_main(); });
}

void O_loading_mgr::removeAllLoading_main() {
    for (auto& overlay : loadings_) {
        if (overlay->superview()) overlay->removeFromSuperview();
    }
    loadings_.clear();
    ui::Application::shared().setIdleTimerDisabled(false);
}

std::shared_ptr<ui::ViewController> O_loading_mgr::getRoot() { return CustomAlert::getRoot(); }
