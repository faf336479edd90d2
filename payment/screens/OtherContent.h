#pragma once

#include <memory>
#include <string>

#include "payment/screens/RightContent.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

// The channel panel without the recommended row.
class OtherContent : public RightContent {
public:
    OtherContent();
    std::string className() const override { return "OtherContent"; }

    // Appends "_pad" to the nib name on a pad.
    static std::shared_ptr<OtherContent> viewWithNib(const std::string& nibName);

    void setPayTypes(const foundation::ValueList& payTypes);
    void setFrame(const ui::Rect& frame) override;

    const foundation::ValueList& arrLayout() const { return arrLayout_; }

    // Nib actions.
    void btnAlipayClicked(const ui::Button::Sender&);
    void btnWeixinClicked(const ui::Button::Sender&);
    void btnUnionClicked(const ui::Button::Sender&);
    void btnMo9Clicked(const ui::Button::Sender&);
    void btnMobileClicked(const ui::Button::Sender&);
    void btnGamecradClicked(const ui::Button::Sender&);
    void btnYibaoClicked(const ui::Button::Sender&);

    // Outlets.
    std::shared_ptr<ui::Label> topLabel;
    std::shared_ptr<ui::Button> btnAlipay;
    std::shared_ptr<ui::Button> btnWeixin;
    std::shared_ptr<ui::Button> btnUnion;
    std::shared_ptr<ui::Button> btnMo9;
    std::shared_ptr<ui::Button> btnMobile;
    std::shared_ptr<ui::Button> btnGamecard;
    std::shared_ptr<ui::Button> btnYibao;

private:
    std::shared_ptr<ui::Button> buttonForNumber(int64_t number) const;

    // Number 0 of the button table: a plain button in no view.
    std::shared_ptr<ui::Button> detached_;
    foundation::ValueList arrLayout_;
};
