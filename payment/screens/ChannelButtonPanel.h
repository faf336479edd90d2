#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "payment/screens/PaymentNibClasses.h"
#include "payment/screens/RightContent.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"

// What the channel panels share: the seven channel buttons and their nib actions, the layout
// list, the grid of up to six slots, the hiding of the channels the list leaves out, and a new
// layout on every change of size. Each panel places its own rows above the grid.
class ChannelButtonPanel : public RightContent {
public:
    void setPayTypes(const foundation::ValueList& payTypes);
    void setFrame(const ui::Rect& frame) override;

    const foundation::ValueList& arrLayout() const { return arrLayout_; }

    // Nib actions: each runs the action of its pay type.
    void btnAlipayClicked(const ui::Button::Sender&);
    void btnWeixinClicked(const ui::Button::Sender&);
    void btnUnionClicked(const ui::Button::Sender&);
    void btnMo9Clicked(const ui::Button::Sender&);
    void btnMobileClicked(const ui::Button::Sender&);
    void btnGamecradClicked(const ui::Button::Sender&);
    void btnYibaoClicked(const ui::Button::Sender&);

    // Outlets: one button for each pay type 1 to 7, in that order.
    std::shared_ptr<ui::Button> btnAlipay, btnWeixin, btnUnion, btnMo9, btnMobile, btnGamecard,
        btnYibao;

protected:
    // Centre y of the two grid rows in steps of H / 25, on the phone and on the pad.
    struct GridRows {
        double phone[2];
        double pad[2];
    };
    // `firstHidden`: the lowest number of the button table that the hiding covers.
    ChannelButtonPanel(GridRows rows, int firstHidden);

    static bool isPad();

    // The first T of the named nib, the pad's nib ("_pad" appended) on a pad.
    template <class T>
    static std::shared_ptr<T> viewWithDeviceNib(const std::string& nibName) {
        registerPaymentNibClasses();
        return RightContent::viewWithNib<T>(isPad() ? nibName + "_pad" : nibName);
    }

    // Whether the nib has connected the outlet the layout waits for.
    virtual bool readyForLayout() const = 0;
    // Number 0 of the button table.
    virtual std::shared_ptr<ui::Button> buttonZero() const = 0;
    // Places the rows above the grid; `row` is H / 25 and `col` W / 11.
    virtual void placeHeader(double row, double col, bool pad) = 0;

    // The button table: 0 to 7, none for any other number.
    std::shared_ptr<ui::Button> buttonForNumber(int64_t number) const;

private:
    GridRows rows_;
    int firstHidden_;
    foundation::ValueList arrLayout_;
};
