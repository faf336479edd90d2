#pragma once

#include <memory>
#include <string>

#include "payment/screens/RightContent.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// The start screen's channel panel: a recommended row and a grid of up to six channel buttons
// for the pay types the script allowed, in the script's order.
class OtherContentRecommend : public RightContent {
public:
    std::string className() const override { return "OtherContentRecommend"; }

    // Appends "_pad" to the nib name on a pad.
    static std::shared_ptr<OtherContentRecommend> viewWithNib(const std::string& nibName);

    void setPayTypes(const foundation::ValueList& payTypes);
    void setRecommendType(int type);
    void setFrame(const ui::Rect& frame) override;
    void didMoveToSuperview() override;

    int recommendType() const { return recommendType_; }
    const foundation::ValueList& arrLayout() const { return arrLayout_; }

    // Nib actions.
    void btnRecommendClicked(const ui::Button::Sender&);
    void btnAlipayClicked(const ui::Button::Sender&);
    void btnWeixinClicked(const ui::Button::Sender&);
    void btnUnionClicked(const ui::Button::Sender&);
    void btnMo9Clicked(const ui::Button::Sender&);
    void btnMobileClicked(const ui::Button::Sender&);
    void btnGamecradClicked(const ui::Button::Sender&);
    void btnYibaoClicked(const ui::Button::Sender&);

    // Outlets.
    std::shared_ptr<ui::Label> recommendLabel;
    std::shared_ptr<ui::Label> otherLabel;
    std::shared_ptr<ui::Button> btnRecommend;
    std::shared_ptr<ui::Button> btnAlipay;
    std::shared_ptr<ui::Button> btnWeixin;
    std::shared_ptr<ui::Button> btnUnion;
    std::shared_ptr<ui::Button> btnMo9;
    std::shared_ptr<ui::Button> btnMobile;
    std::shared_ptr<ui::Button> btnGamecard;
    std::shared_ptr<ui::Button> btnYibao;

private:
    std::shared_ptr<ui::Button> buttonForNumber(int64_t number) const;

    int recommendType_ = 0;
    foundation::ValueList arrLayout_;
};
