#include "payment/screens/OtherContent.h"

#include "payment/screens/PaymentNibClasses.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"

namespace {

bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

}  // namespace

OtherContent::OtherContent() : detached_(ui::Button::create()) {}

std::shared_ptr<OtherContent> OtherContent::viewWithNib(const std::string& nibName) {
    registerPaymentNibClasses();
    return RightContent::viewWithNib<OtherContent>(isPad() ? nibName + "_pad" : nibName);
}

std::shared_ptr<ui::Button> OtherContent::buttonForNumber(int64_t number) const {
    switch (number) {
        case 0: return detached_;
        case 1: return btnAlipay;
        case 2: return btnWeixin;
        case 3: return btnUnion;
        case 4: return btnMo9;
        case 5: return btnMobile;
        case 6: return btnGamecard;
        case 7: return btnYibao;
        default: return nullptr;
    }
}

void OtherContent::setPayTypes(const foundation::ValueList& payTypes) {
    if (!payTypes.empty()) arrLayout_ = payTypes;
    if (!btnAlipay) return;

    const double W = frame().width();
    const double H = frame().height();
    const bool pad = isPad();
    const double row = H / 25;
    const double col = W / 11;
    if (topLabel) topLabel->setCenter({topLabel->center().x, pad ? row : row * 2});

    const double rowY[2] = {pad ? row * 3 : row * 7, pad ? row * 5 : row * 14};
    const double slotX[3] = {col * 2, W / 2, col * 9};
    for (size_t i = 0; i < 6 && i < arrLayout_.size(); ++i) {
        if (auto button = buttonForNumber(arrLayout_[i].integerValue()))
            button->setCenter({slotX[i % 3], rowY[i / 3]});
    }

    for (int type = 0; type <= 7; ++type) {
        auto button = buttonForNumber(type);
        if (!button) continue;
        bool listed = arrLayout_.empty();
        for (const auto& entry : arrLayout_) listed = listed || entry.integerValue() == type;
        button->setHidden(!listed);
    }
}

void OtherContent::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    foundation::Log::format("%f", frame.height());
    if (arrLayout_.empty()) arrLayout_ = {1, 2, 3, 4, 5, 6};
    setPayTypes(arrLayout_);
}

void OtherContent::btnAlipayClicked(const ui::Button::Sender&) { callWithType(1); }
void OtherContent::btnWeixinClicked(const ui::Button::Sender&) { callWithType(2); }
void OtherContent::btnUnionClicked(const ui::Button::Sender&) { callWithType(3); }
void OtherContent::btnMo9Clicked(const ui::Button::Sender&) { callWithType(4); }
void OtherContent::btnMobileClicked(const ui::Button::Sender&) { callWithType(5); }
void OtherContent::btnGamecradClicked(const ui::Button::Sender&) { callWithType(6); }
void OtherContent::btnYibaoClicked(const ui::Button::Sender&) { callWithType(7); }
