/*
 * Lays out and runs the card payment form for one card type. The screen sets the type and the
 * parameter bag. reloadContent, which every setFrame also runs, then fills the texts from
 * PrepaidCardTables, rebuilds the amount grid through setupPrices and stacks the card rows, the
 * pay button and the footer, each one placed from the position of the one before. The price
 * buttons and btnPriceClicked share selected_num_. btnBuyClicked writes that amount, the card
 * texts and the type into a copy of the bag and sends it to the live payment core behind the
 * loading overlay. The keyboard and text field callbacks shrink and scroll contentScroll so the
 * edited row stays in view.
 */
#include "payment/screens/GamecardContent.h"

#include <algorithm>

#include "payment/ThirdPartPayMgr.h"
#include "payment/cards/PrepaidCardTables.h"
#include "payment/channels/CardMgr.h"
#include "payment/screens/CardNibClasses.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using foundation::Log;
using foundation::Value;

namespace {

constexpr const char* kAmountMarker = "本次支付金额：";
constexpr const char* kLengthError = "卡号或卡密长度不正确。";
constexpr const char* kCharacterError = "卡号或卡密含有无效字符。";

bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

// Insets of 8 on each edge keep the image's corners unscaled while its middle stretches; a missing
// image yields null.
std::shared_ptr<ui::Image> stretchable(const char* name) {
    auto image = ui::Image::named(name);
    return image ? image->resizableImage({8, 8, 8, 8}) : nullptr;
}

// "卡号为15位或16位": the accepted lengths in order; empty when there are none.
std::string lengthsText(const char* start, const std::vector<int>& lengths) {
    if (lengths.empty()) return {};
    std::string text = start;
    for (size_t i = 0; i < lengths.size(); ++i) {
        text += (i == 0 ? "" : "或") + std::to_string(lengths[i]) + "位";
    }
    return text;
}

bool lengthAccepted(const std::string& text, const std::vector<int>& lengths) {
    const size_t length = GamecardContent::utf16Length(text);
    // A negative entry never matches, and an empty table refuses every text, because any_of over
    // no elements is false.
    return std::any_of(lengths.begin(), lengths.end(),
                       [length](int l) { return l >= 0 && static_cast<size_t>(l) == length; });
}

void moveCentreY(ui::View& view, double y) { view.setCenter({view.center().x, y}); }

// A card row and what it holds: the background and the field keep their left inset on both
// sides, so they fill the row at any width (the nib's are phone widths).
void setRowFrame(ui::View& row, const ui::Rect& frame) {
    row.setFrame(frame);
    for (const auto& part : row.subviews()) {
        ui::Rect f = part->frame();
        // Example: a row 300 wide with a part at x 12 gives that part a width of 300 - 24 = 276; a
        // part inset by more than half the row gets width 0.
        f.size.width = std::max(0.0, frame.width() - 2 * f.minX());
        part->setFrame(f);
    }
}

}  // namespace

std::shared_ptr<GamecardContent> GamecardContent::viewWithNib(const std::string& nibName) {
    registerCardNibClasses();
    auto form = RightContent::viewWithNib<GamecardContent>(nibName);
    if (!form) Log::line("GamecardContent: the nib \"" + nibName + "\" holds no form");
    return form;
}

size_t GamecardContent::utf16Length(const std::string& text) {
    size_t units = 0;
    for (size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        size_t n = foundation::Strings::decodeUtf8(text, pos, c);
        if (n == 0) {
            // A stray byte stands for one replacement character.
            ++units;
            ++pos;
            continue;
        }
        // A code point above 0xFFFF needs a surrogate pair, so a 4-byte emoji counts 2, while a
        // 3-byte CJK character or an ASCII digit counts 1.
        units += c > 0xFFFF ? 2 : 1;
        pos += n;
    }
    return units;
}

void GamecardContent::setFrame(const ui::Rect& frame) {
    RightContent::setFrame(frame);
    // Runs after the base so the layout reads the new frame; it also rebuilds the amount buttons
    // and resets the selection to the first amount.
    reloadContent();
}

void GamecardContent::didMoveToSuperview() {
    if (imgCardNum) imgCardNum->setImage(stretchable("textfield_bg"));
    if (imgCardPass) imgCardPass->setImage(stretchable("textfield_bg"));
    if (btnBuy) {
        btnBuy->setBackgroundImage(stretchable("btn_pay"), ui::ControlStateNormal);
        btnBuy->setBackgroundImage(stretchable("btn_pay_sel"), ui::ControlStateSelected);
        btnBuy->setBackgroundImage(stretchable("btn_pay_sel"), ui::ControlStateHighlighted);
    }
    RightContent::didMoveToSuperview();
    setClipsToBounds(true);
}

void GamecardContent::showAmount(uint64_t amount) {
    if (topLabel) {
        topLabel->setText(LabelAttr::textFromString(
            std::string(kAmountMarker) + std::to_string(amount) + "元", 1));
    }
}

void GamecardContent::reloadContent() {
    if (type_ == 0) return;
    const double W = frame().width();
    const double H = frame().height();
    const bool pad = isPad();

    if (topLabel) {
        Value price;
        // The bag's price shows only as a fallback: setupPrices, run below, replaces it with the
        // first grid amount whenever the type has amounts.
        if (paramInfo_) {
            auto it = paramInfo_->find(kPARAM_PRICE);
            if (it != paramInfo_->end()) price = it->second;
        }
        topLabel->setText(
            LabelAttr::textFromString(std::string(kAmountMarker) + price.description() + "元", 1));
    }
    if (zifeiLabel) {
        zifeiLabel->setText("由于资费调整，当前支付方式比例为" +
                            PrepaidCardTables::cardRateTexts(type_) +
                            "，点击确认即为同意此计费标准！");
    }
    // An empty list leaves the nib's placeholder.
    if (auto text = lengthsText("卡号为", PrepaidCardTables::cardNumberLengths(type_));
        cardNumField && !text.empty()) {
        cardNumField->setPlaceholder(text);
    }
    if (auto text = lengthsText("密码为", PrepaidCardTables::cardPasswordLengths(type_));
        cardSecField && !text.empty()) {
        cardSecField->setPlaceholder(text);
    }

    if (contentScroll) contentScroll->setFrame(bounds());
    Log::format("%f", H);

    // Example: a phone height of 320 puts the top label's centre at 51.2 and the grid at 71.2; a
    // pad height of 768 gives 30.72 and 70.72.
    double y = pad ? H / 25 : H / 25 * 4;
    if (topLabel) moveCentreY(*topLabel, y);
    y += pad ? 40 : 20;
    const double last = setupPrices(y);

    // Example on a phone: a grid top of 100 with 6 amounts returns 127, so the number row starts
    // at 167; with a 30-high field the password row starts at 187 + 21 = 208 and the button at 228
    // + 28 = 256.
    const double numTop = last + (pad ? 60 : 40);
    if (viewCardNum) setRowFrame(*viewCardNum, {20, numTop, W - 40, 40});
    const double numFieldHeight = cardNumField ? cardNumField->frame().height() : 0;
    const double numCentre = viewCardNum ? viewCardNum->center().y : numTop + 20;
    const double passTop = numCentre + 0.7 * numFieldHeight;
    if (viewCardPass) setRowFrame(*viewCardPass, {20, passTop, W - 40, 40});
    const double passCentre = viewCardPass ? viewCardPass->center().y : passTop + 20;
    const double passHeight = viewCardPass ? viewCardPass->frame().height() : 40;
    const double buyTop = passCentre + 0.7 * passHeight;
    if (btnBuy) btnBuy->setFrame({20, buyTop, W - 40, 44});
    const double e = buyTop + 44 + 40;

    if (pad) {
        if (bottomLabel_pad) {
            bottomLabel_pad->setHidden(false);
            // The pad footer centres 30 above the bottom unless e + 80 passes the height; then it
            // centres at e. With H 768, e 500 gives 738 and e 700 gives 700.
            bottomLabel_pad->setCenter({W * 0.5, e + 80 > H ? e : H - 30});
        }
        if (bottomLabel) bottomLabel->setHidden(true);
    } else {
        if (bottomLabel_pad) bottomLabel_pad->setHidden(true);
        if (bottomLabel) {
            bottomLabel->setHidden(false);
            // The phone footer is 60 high and starts 120 above the bottom, or at e when less room
            // is left: H 320 and e 256 give 256.
            bottomLabel->setFrame({20, e + 120 > H ? e : H - 120, W - 40, 60});
        }
    }
    // The tariff note goes with whichever footer shows, so the rate is seen on every device.
    if (auto footer = pad ? bottomLabel_pad : bottomLabel; footer && zifeiLabel) {
        // The note is moved only when it sits elsewhere, then stretched to the footer's width with
        // its own height kept.
        if (zifeiLabel->superview() != footer) footer->addSubview(zifeiLabel);
        zifeiLabel->setFrame({0, 0, footer->bounds().width(), zifeiLabel->frame().height()});
    }
    // The width matches the scroll view, so it scrolls only vertically; the height leaves 120
    // below e for the footer.
    if (contentScroll) contentScroll->setContentSize({contentScroll->frame().width(), e + 120});
}

double GamecardContent::setupPrices(double top) {
    std::vector<std::shared_ptr<OPrice>> prices;
    for (uint64_t amount : PrepaidCardTables::cardAmountGrids(type_)) {
        auto price = OPrice::obj();
        price->setNum(amount);
        price->setPriceTitle(std::to_string(amount) + " 元");
        prices.push_back(std::move(price));
    }
    array_prices_ = std::move(prices);

    // Buttons from an earlier reload are taken out of the view first; without this, each frame
    // change would stack another grid.
    for (auto& old : array_price_btns_) old->removeFromSuperview();
    array_price_btns_.clear();

    const int columns = isPad() ? 5 : 3;
    const double W = frame().width();
    // Column width example: a phone 480 wide gives (480 - 30 - 20) / 3 = 143.3, and each cell
    // steps 148.3 across from x 20 and 27 down.
    const double w = (W - 30 - 5 * (columns + 1)) / columns;
    auto self = std::static_pointer_cast<ui::Responder>(shared_from_this());
    for (size_t n = 0; n < array_prices_.size(); ++n) {
        const int i = static_cast<int>(n);
        auto button = PriceBtn::btnWithSize({w, 22}, array_prices_[n]);
        button->addTarget(self, PriceBtn::selectorFor(&GamecardContent::btnPriceClicked));
        // Scenarios tap an amount by its value.
        button->setIdentifier("price_" + std::to_string(array_prices_[n]->num()));
        button->setFrame({(w + 5) * (i % columns) + 20, top + 27 * (i / columns), w, 22});
        if (contentScroll) contentScroll->addSubview(button);
        array_price_btns_.push_back(std::move(button));
    }
    // With no amounts nothing is selected, selected_num_ keeps its last value and the top label
    // keeps the bag's price.
    if (array_price_btns_.empty()) return top;

    auto& first = array_price_btns_.front();
    first->setSelected(true);
    selected_num_ = first->price() ? first->price()->num() : 0;
    showAmount(selected_num_);
    const int n = static_cast<int>(array_price_btns_.size());
    // This is the top of the last row, not its bottom: 6 amounts in 3 columns give top + 27, and 7
    // give top + 54.
    return top + 27 * ((n - 1) / columns);
}

void GamecardContent::btnPriceClicked(const std::shared_ptr<PriceBtn>& sender) {
    if (!sender || !sender->price()) return;
    const uint64_t chosen = sender->price()->num();
    // By amount, not identity: the amounts of one card type all differ.
    for (auto& button : array_price_btns_) {
        if (button->price() && button->price()->num() == chosen) {
            button->setSelected(true);
            selected_num_ = chosen;
            showAmount(chosen);
        } else {
            button->setSelected(false);
        }
    }
}

void GamecardContent::btnBuyClicked(const ui::Button::Sender&) {
    std::shared_ptr<ui::View> host;
    if (paramInfo_) {
        auto it = paramInfo_->find(kPARAM_VIEWCTRL);
        if (it != paramInfo_->end()) {
            // The controller stored under kPARAM_VIEWCTRL decides where alerts and the overlay
            // appear: its navigation controller's view when it has one, else its own view. Without
            // it, host stays null.
            if (auto controller = controllerFromValue(it->second)) {
                auto navigation = controller->navigationController();
                host = navigation ? navigation->view() : controller->view();
            }
        }
    }

    const std::string number = cardNumField ? cardNumField->text() : std::string();
    const std::string password = cardSecField ? cardSecField->text() : std::string();
    // Both texts are measured with utf16Length and must equal one listed length of the type
    // exactly.
    if (!lengthAccepted(number, PrepaidCardTables::cardNumberLengths(type_)) ||
        !lengthAccepted(password, PrepaidCardTables::cardPasswordLengths(type_))) {
        CustomAlert::alertTitle("", kLengthError, CustomAlert::kALERT_ERROR, host, [](bool) {});
        return;
    }
    // Refused before any request: such a card would rewrite the pairs of the card text.
    if (!CardMgr::fitsCardText(number) || !CardMgr::fitsCardText(password)) {
        CustomAlert::alertTitle("", kCharacterError, CustomAlert::kALERT_ERROR, host, [](bool) {});
        return;
    }

    // The form's bag is copied, not changed, so each tap starts again from the screen's values;
    // without a bag, a fresh one from makePayBag is used.
    auto copy = paramInfo_ ? std::make_shared<foundation::ValueDict>(*paramInfo_) : makePayBag();
    (*copy)[kPARAM_PRICE] = Value(selected_num_);
    (*copy)[kPARAM_CARDNUM] = Value(number);
    (*copy)[kPARAM_CARDPASS] = Value(password);
    (*copy)[kPARAM_CHANNEL] = Value(type_);

    auto self = std::static_pointer_cast<GamecardContent>(shared_from_this());
    // The ticket is taken at the tap. The closure holds self, which keeps the form alive until the
    // closure has run.
    V_loading::loadingInView(host, [self, copy, ticket = ThirdPartPayMgr::ticket()] {
        // An end that came while the overlay showed has closed this payment: no card is sent.
        auto core = ThirdPartPayMgr::liveCore(ticket);
        if (!core) {
            Log::line("payment: the payment ended before the card was sent");
            return;
        }
        core->payWithParam(copy, self->actType());
    });
}

void GamecardContent::keyboardWillShow(const foundation::Notification& notification) {
    const ui::Rect k = ui::TextField::keyboardEndFrame(notification).value_or(ui::Rect{});
    const ui::Rect s = ui::Screen::main().bounds();
    double t = 0;
    // t is the keyboard's thickness. When its height equals a screen side, the frame is in rotated
    // coordinates and its width is the thickness: a 320×480 screen with a keyboard 162 wide and
    // 480 high gives t 162. No match, or no end frame, leaves t at 0.
    if (k.height() == s.width() || k.height() == s.height()) {
        t = k.width();
    } else if (k.width() == s.width() || k.width() == s.height()) {
        t = k.height();
    }
    Log::format("%s", frame().description().c_str());
    Log::format("%s", k.description().c_str());
    // The scroll view now ends above the keyboard; keyboardWillHide gives back the full bounds.
    if (contentScroll) contentScroll->setFrame({0, 0, frame().width(), frame().height() - t});
}

void GamecardContent::keyboardWillHide(const foundation::Notification&) {
    if (contentScroll) contentScroll->setFrame(bounds());
}

void GamecardContent::textFieldDidBeginEditing(ui::TextField& field) {
    if (!contentScroll) return;
    if (&field == cardNumField.get() && viewCardNum) {
        contentScroll->setContentOffset({0, viewCardNum->frame().minY()});
    } else if (&field == cardSecField.get() && viewCardPass) {
        contentScroll->setContentOffset({0, viewCardPass->frame().minY()});
    }
}

bool GamecardContent::textFieldShouldReturn(ui::TextField& field) {
    // Return on the number field moves focus to the password field before the number field
    // resigns; on any other field it only resigns.
    if (&field == cardNumField.get() && cardSecField) cardSecField->becomeFirstResponder();
    field.resignFirstResponder();
    return false;
}
