/*
 * Fills the header of the recommended channel panel. placeHeader places the two labels and the
 * recommended button in units of one grid row and column. setRecommendType stores a channel type
 * and gives the button that channel's images and a fixed size. A tap on the button sends the
 * stored type to callWithType.
 */
#include "payment/screens/OtherContentRecommend.h"

#include "payment/screens/actionNames.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"

// The grid sits below the recommended row; the recommended button is never hidden.
OtherContentRecommend::OtherContentRecommend()
    : ChannelButtonPanel({.phone = {11, 16}, .pad = {7, 9}}, 1) {}

std::shared_ptr<OtherContentRecommend> OtherContentRecommend::viewWithNib(
    const std::string& nibName) {
    return viewWithDeviceNib<OtherContentRecommend>(nibName);
}

void OtherContentRecommend::placeHeader(double row, double col, bool pad) {
    auto placeY = [](const std::shared_ptr<ui::View>& view, double y) {
        if (view) view->setCenter({view->center().x, y});
    };
    placeY(recommendLabel, pad ? row : row * 2);
    // Example with row 20 and col 50 on a phone: the label at y 40, the button centred at (100,
    // 100) and the other label at 160; on a pad the y values are 20, 60 and 100.
    btnRecommend->setCenter({col * 2, pad ? row * 3 : row * 5});
    placeY(otherLabel, pad ? row * 5 : row * 8);
}

void OtherContentRecommend::setRecommendType(int type) {
    recommendType_ = type;
    // The type is stored before the check, so an out-of-range type only skips the images.
    if (type < 0 || type >= static_cast<int>(actionNames.size())) {
        foundation::Log::format("OtherContentRecommend: no channel for recommended type %d", type);
        return;
    }
    if (!btnRecommend) return;
    std::string base = actionNames[type];
    // On a pad the images are looked up as the action name plus _pad.png and _pad_sel.png;
    // elsewhere as the name plus .png and _sel.png.
    if (isPad()) base += "_pad";
    btnRecommend->setImage(ui::Image::named(base + ".png"), ui::ControlStateNormal);
    auto selected = ui::Image::named(base + "_sel.png");
    btnRecommend->setImage(selected, ui::ControlStateHighlighted);
    btnRecommend->setImage(selected, ui::ControlStateSelected);
    ui::Rect frame = btnRecommend->frame();
    frame.size = isPad() ? ui::Size{213, 44} : ui::Size{105, 37};
    btnRecommend->setFrame(frame);
}

void OtherContentRecommend::didMoveToSuperview() {
    ChannelButtonPanel::didMoveToSuperview();
    setClipsToBounds(true);
}

void OtherContentRecommend::btnRecommendClicked(const ui::Button::Sender&) {
    callWithType(recommendType_);
}
