#pragma once

#include <memory>
#include <string>

#include "payment/screens/ChannelButtonPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// The start screen's channel panel: a recommended row and a grid of up to six channel buttons
// for the pay types the script allowed, in the script's order.
class OtherContentRecommend : public ChannelButtonPanel {
public:
    OtherContentRecommend();
    std::string className() const override { return "OtherContentRecommend"; }

    // Appends "_pad" to the nib name on a pad.
    static std::shared_ptr<OtherContentRecommend> viewWithNib(const std::string& nibName);

    void setRecommendType(int type);
    void didMoveToSuperview() override;

    int recommendType() const { return recommendType_; }

    // Nib actions besides the channel buttons'.
    void btnRecommendClicked(const ui::Button::Sender&);

    // Outlets besides the channel buttons.
    std::shared_ptr<ui::Label> recommendLabel;
    std::shared_ptr<ui::Label> otherLabel;
    std::shared_ptr<ui::Button> btnRecommend;

protected:
    bool readyForLayout() const override { return btnRecommend != nullptr; }
    std::shared_ptr<ui::Button> buttonZero() const override { return btnRecommend; }
    void placeHeader(double row, double col, bool pad) override;

private:
    int recommendType_ = 0;
};
