/*
 * Lays out a payment panel's channel buttons. A list of pay-type numbers picks the button for each
 * of six slots, three per row, and decides which buttons from firstHidden to 7 are shown. setFrame
 * reruns the layout with the stored list, filling in 1 to 6 when none is set. Each button action
 * passes its fixed type to callWithType.
 */
#include "payment/screens/ChannelButtonPanel.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"

namespace {

constexpr int kLastPayType = 7;
constexpr size_t kGridSlots = 6;

}  // namespace

ChannelButtonPanel::ChannelButtonPanel(GridRows rows, int firstHidden)
    : rows_(rows), firstHidden_(firstHidden) {}

bool ChannelButtonPanel::isPad() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

std::shared_ptr<ui::Button> ChannelButtonPanel::buttonForNumber(int64_t number) const {
    switch (number) {
        case 0:
            return buttonZero();
        case 1:
            return btnAlipay;
        case 2:
            return btnWeixin;
        case 3:
            return btnUnion;
        case 4:
            return btnMo9;
        case 5:
            return btnMobile;
        case 6:
            return btnGamecard;
        case 7:
            return btnYibao;
        default:
            return nullptr;
    }
}

void ChannelButtonPanel::setPayTypes(const foundation::ValueList& payTypes) {
    // An empty list keeps the previous one, which lets setFrame pass the stored list straight back
    // in.
    if (!payTypes.empty()) arrLayout_ = payTypes;
    // Until the nib has connected its outlets nothing is placed, but the list is already stored
    // for the next setFrame.
    if (!readyForLayout()) return;

    const double W = frame().width();
    const double H = frame().height();
    const bool pad = isPad();
    // Positions are fractions of the frame, in 25 rows and 11 columns. A 500-high frame gives a
    // row of 20, and a row step of 15 then puts the grid row's centre at y 300.
    const double row = H / 25;
    const double col = W / 11;
    placeHeader(row, col, pad);

    const double* rowSteps = pad ? rows_.pad : rows_.phone;
    const double rowY[2] = {row * rowSteps[0], row * rowSteps[1]};
    // The three slot columns are centred at 2/11 of the width, the middle and 9/11; a width of
    // 1100 gives x 200, 550 and 900.
    const double slotX[3] = {col * 2, W / 2, col * 9};
    // Slot i goes to column i % 3 and row i / 3, so the fourth entry starts the second row.
    // Entries past the sixth, and numbers with no button, get no position.
    for (size_t i = 0; i < kGridSlots && i < arrLayout_.size(); ++i) {
        if (auto button = buttonForNumber(arrLayout_[i].integerValue()))
            button->setCenter({slotX[i % 3], rowY[i / 3]});
    }

    for (int type = firstHidden_; type <= kLastPayType; ++type) {
        auto button = buttonForNumber(type);
        if (!button) continue;
        // With an empty list every button in the range stays shown. Otherwise a button shows only
        // when its number appears anywhere in the list, even past the sixth entry, which has no
        // slot.
        bool listed = arrLayout_.empty();
        for (const auto& entry : arrLayout_) listed = listed || entry.integerValue() == type;
        button->setHidden(!listed);
    }
}

void ChannelButtonPanel::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    foundation::Log::format("%f", frame.height());
    // The first six channels are the default when no list was set, so the first frame always lays
    // something out; type 7 is then hidden whenever the hiding range reaches it.
    if (arrLayout_.empty()) arrLayout_ = {1, 2, 3, 4, 5, 6};
    setPayTypes(arrLayout_);
}

void ChannelButtonPanel::btnAlipayClicked(const ui::Button::Sender&) { callWithType(1); }
void ChannelButtonPanel::btnWeixinClicked(const ui::Button::Sender&) { callWithType(2); }
void ChannelButtonPanel::btnUnionClicked(const ui::Button::Sender&) { callWithType(3); }
void ChannelButtonPanel::btnMo9Clicked(const ui::Button::Sender&) { callWithType(4); }
void ChannelButtonPanel::btnMobileClicked(const ui::Button::Sender&) { callWithType(5); }
void ChannelButtonPanel::btnGamecradClicked(const ui::Button::Sender&) { callWithType(6); }
void ChannelButtonPanel::btnYibaoClicked(const ui::Button::Sender&) { callWithType(7); }
