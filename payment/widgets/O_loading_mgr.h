#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class V_loading;

// Keeps the loading overlays that are shown, moves requests onto the main thread and switches
// the idle timer: off while an overlay shows, on again when the last one goes.
class O_loading_mgr {
public:
    using Block = std::function<void()>;

    // A request moving to the main thread: "aView" and "workingBlock", both optional.
    struct Request {
        std::shared_ptr<ui::View> aView;
        Block workingBlock;
    };

    static constexpr double kDelay = 0.1;

    static O_loading_mgr& shared_mgr();

    // Overlay now, work 0.1 s later, removal 0.1 s after the work. From another thread the
    // caller waits until the overlay shows and the work is scheduled.
    void loadingInView(const std::shared_ptr<ui::View>& view, Block block);
    void showLoadingWithDictionaryAndBlock(const Request& request);
    // Overlay now, no work, no automatic removal. From another thread the caller does not wait.
    void showLoadingView(const std::shared_ptr<ui::View>& view);
    void showLoadingWithDictionary(const Request& request);
    std::shared_ptr<V_loading> showLoadingInView(const std::shared_ptr<ui::View>& view);
    // Removes the overlays of that view (none: removes nothing) and switches the idle timer on
    // when no overlay is left anywhere.
    void removeLoadingView(const std::shared_ptr<ui::View>& view);
    // Removes every overlay; from another thread the caller waits.
    void removeAllLoading();
    void removeAllLoading_main();

    static std::shared_ptr<ui::ViewController> getRoot();

    const std::vector<std::shared_ptr<V_loading>>& loadings() const { return loadings_; }
    void setLoadings(std::vector<std::shared_ptr<V_loading>> loadings) {
        loadings_ = std::move(loadings);
    }

private:
    O_loading_mgr() = default;
    std::vector<std::shared_ptr<V_loading>> loadings_;
};
