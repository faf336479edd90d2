#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "payment/PayParams.h"
#include "payment/screens/RightContent.h"
#include "payment/widgets/LabelAttr.h"
#include "payment/widgets/OPrice.h"
#include "payment/widgets/PriceBtn.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

// The card payment form, the right-hand panel of both card screens: the amount to pay, a grid
// of amounts, card number and password rows, the pay button and the tariff note, all for the
// current card type. The pay button checks only the lengths and hands a copy of the bag with
// the card data to the core behind the loading overlay.
class GamecardContent : public RightContent, public ui::TextFieldDelegate {
public:
    std::string className() const override { return "GamecardContent"; }

    // The form from its nib (the first GamecardContent in it); none when it does not load.
    static std::shared_ptr<GamecardContent> viewWithNib(const std::string& nibName);

    // Rebuilds the form for the current type; nothing while the type is 0.
    void reloadContent();
    // Rebuilds the amount grid from `top`, selects the first amount; answers the top of the
    // last row (`top` itself when there are no amounts).
    double setupPrices(double top);
    void btnPriceClicked(const std::shared_ptr<PriceBtn>& sender);
    void btnBuyClicked(const ui::Button::Sender& sender);
    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);

    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // Every frame change rebuilds the form, changed or not.
    void setFrame(const ui::Rect& frame) override;
    void didMoveToSuperview() override;

    int actType() const { return actType_; }
    void setActType(int type) { actType_ = type; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    const PayBag& paramInfo() const { return paramInfo_; }
    void setParamInfo(PayBag bag) { paramInfo_ = std::move(bag); }
    const std::vector<std::shared_ptr<OPrice>>& array_prices() const { return array_prices_; }
    const std::vector<std::shared_ptr<PriceBtn>>& array_price_btns() const {
        return array_price_btns_;
    }
    uint64_t selected_num() const { return selected_num_; }

    // Outlets, from the nib.
    std::shared_ptr<ui::ScrollView> contentScroll;
    std::shared_ptr<LabelAttr> topLabel;
    std::shared_ptr<ui::TextField> cardNumField, cardSecField;
    std::shared_ptr<ui::Button> btnBuy;
    std::shared_ptr<ui::View> bottomLabel, bottomLabel_pad;  // the phone's footer and the pad's
    std::shared_ptr<ui::View> viewCardNum, viewCardPass;     // the rows behind the two fields
    std::shared_ptr<ui::ImageView> imgCardNum, imgCardPass;
    std::shared_ptr<ui::Label> zifeiLabel;

    // The number of UTF-16 code units of a UTF-8 text: the length the checks compare.
    static size_t utf16Length(const std::string& text);

private:
    void showAmount(uint64_t amount);

    int actType_ = 0;
    int type_ = 0;
    PayBag paramInfo_;
    std::vector<std::shared_ptr<OPrice>> array_prices_;
    std::vector<std::shared_ptr<PriceBtn>> array_price_btns_;
    uint64_t selected_num_ = 0;
};
