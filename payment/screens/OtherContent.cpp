#include "payment/screens/OtherContent.h"

// The grid sits right below the caption, and the hiding covers the detached button too.
OtherContent::OtherContent()
    : ChannelButtonPanel({.phone = {7, 14}, .pad = {3, 5}}, 0), detached_(ui::Button::create()) {}

std::shared_ptr<OtherContent> OtherContent::viewWithNib(const std::string& nibName) {
    return viewWithDeviceNib<OtherContent>(nibName);
}

void OtherContent::placeHeader(double row, double, bool pad) {
    if (topLabel) topLabel->setCenter({topLabel->center().x, pad ? row : row * 2});
}
