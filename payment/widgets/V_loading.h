#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/View.h"

// A translucent dark overlay with a spinning indicator over a host view; it takes the touches
// that fall on it. The class methods are the entry points; O_loading_mgr does the work.
class V_loading : public ui::View {
public:
    using Block = std::function<void()>;

    V_loading();
    // A new overlay with its indicator started.
    static std::shared_ptr<V_loading> create();
    std::string className() const override { return "V_loading"; }

    static void loadingInView(const std::shared_ptr<ui::View>& view, Block loadingBlock);
    static void showLoadingView(const std::shared_ptr<ui::View>& view);
    static void removeLoadingInView(const std::shared_ptr<ui::View>& view);
    static void removeAllLoading();

    void layoutSubviews() override;
    void doRunBlock();
    void loadingDidEnd();

    const std::shared_ptr<ui::ActivityIndicator>& pV_content() const { return pV_content_; }
    void setPV_content(std::shared_ptr<ui::ActivityIndicator> content) {
        pV_content_ = std::move(content);
    }
    const Block& block_loading() const { return block_loading_; }
    void setBlock_loading(Block block) { block_loading_ = std::move(block); }

private:
    std::shared_ptr<ui::ActivityIndicator> pV_content_;
    Block block_loading_;
};
