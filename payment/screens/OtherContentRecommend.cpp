#include "payment/screens/OtherContentRecommend.h"

#include "payment/screens/PaymentNibClasses.h"
#include "payment/screens/actionNames.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"

namespace {

bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

}  // namespace

std::shared_ptr<OtherContentRecommend> OtherContentRecommend::viewWithNib(const std::string& nibName) {
    registerPaymentNibClasses();
    return RightContent::viewWithNib<OtherContentRecommend>(isPad() ? nibName + "_pad" : nibName);
}

std::shared_ptr<ui::Button> OtherContentRecommend::buttonForNumber(int64_t number) const {
    switch (number) {
        case 0: return btnRecommend;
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

void OtherContentRecommend::setPayTypes(const foundation::ValueList& payTypes) {
    if (!payTypes.empty()) arrLayout_ = payTypes;
    if (!btnRecommend) return;

    const double W = frame().width();
    const double H = frame().height();
    const bool pad = isPad();
    const double row = H / 25;
    const double col = W / 11;
    auto place = [](const std::shared_ptr<ui::View>& view, ui::Point centre) {
        if (view) view->setCenter(centre);
    };
    auto placeY = [](const std::shared_ptr<ui::View>& view, double y) {
        if (view) view->setCenter({view->center().x, y});
    };
    placeY(recommendLabel, pad ? row : row * 2);
    place(btnRecommend, {col * 2, pad ? row * 3 : row * 5});
    placeY(otherLabel, pad ? row * 5 : row * 8);

    const double rowY[2] = {pad ? row * 7 : row * 11, pad ? row * 9 : row * 16};
    const double slotX[3] = {col * 2, W / 2, col * 9};
    for (size_t i = 0; i < 6 && i < arrLayout_.size(); ++i) {
        place(buttonForNumber(arrLayout_[i].integerValue()), {slotX[i % 3], rowY[i / 3]});
    }

    for (int type = 1; type <= 7; ++type) {
        auto button = buttonForNumber(type);
        if (!button) continue;
        bool listed = arrLayout_.empty();
        for (const auto& entry : arrLayout_) listed = listed || entry.integerValue() == type;
        button->setHidden(!listed);
    }
}

void OtherContentRecommend::setRecommendType(int type) {
    recommendType_ = type;
    if (type < 0 || type >= static_cast<int>(actionNames.size())) {
        foundation::Log::format("OtherContentRecommend: no channel for recommended type %d", type);
        return;
    }
    if (!btnRecommend) return;
    std::string base = actionNames[type];
    if (isPad()) base += "_pad";
    btnRecommend->setImage(ui::Image::named(base + ".png"), ui::ControlStateNormal);
    auto selected = ui::Image::named(base + "_sel.png");
    btnRecommend->setImage(selected, ui::ControlStateHighlighted);
    btnRecommend->setImage(selected, ui::ControlStateSelected);
    ui::Rect frame = btnRecommend->frame();
    frame.size = isPad() ? ui::Size{213, 44} : ui::Size{105, 37};
    btnRecommend->setFrame(frame);
}

void OtherContentRecommend::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    foundation::Log::format("%f", frame.height());
    if (arrLayout_.empty()) arrLayout_ = {1, 2, 3, 4, 5, 6};
    setPayTypes(arrLayout_);
}

void OtherContentRecommend::didMoveToSuperview() {
    RightContent::didMoveToSuperview();
    setClipsToBounds(true);
}

void OtherContentRecommend::btnRecommendClicked(const ui::Button::Sender&) {
    callWithType(recommendType_);
}
void OtherContentRecommend::btnAlipayClicked(const ui::Button::Sender&) { callWithType(1); }
void OtherContentRecommend::btnWeixinClicked(const ui::Button::Sender&) { callWithType(2); }
void OtherContentRecommend::btnUnionClicked(const ui::Button::Sender&) { callWithType(3); }
void OtherContentRecommend::btnMo9Clicked(const ui::Button::Sender&) { callWithType(4); }
void OtherContentRecommend::btnMobileClicked(const ui::Button::Sender&) { callWithType(5); }
void OtherContentRecommend::btnGamecradClicked(const ui::Button::Sender&) { callWithType(6); }
void OtherContentRecommend::btnYibaoClicked(const ui::Button::Sender&) { callWithType(7); }
