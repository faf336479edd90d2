#pragma once

#include <functional>
#include <memory>
#include <string>

#include "payment/widgets/OPrice.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A small selectable amount button of the card form: the amount's title over a stretchable
// background that shows whether the button is chosen. A tap selects it and tells the target;
// keeping one button of a grid selected is the form's work.
class PriceBtn : public ui::View {
public:
    // An operation of the target taking the tapped button. It answers false, without running,
    // when the target does not implement it (is not of the operation's class).
    using Selector = std::function<bool(const std::shared_ptr<ui::Responder>& target,
                                        const std::shared_ptr<PriceBtn>& button)>;

    // Binds a member operation of T.
    template <class T>
    static Selector selectorFor(void (T::*method)(const std::shared_ptr<PriceBtn>&)) {
        return [method](const std::shared_ptr<ui::Responder>& target,
                        const std::shared_ptr<PriceBtn>& button) {
            auto t = std::dynamic_pointer_cast<T>(target);
            if (!t) return false;
            ((*t).*method)(button);
            return true;
        };
    }

    explicit PriceBtn(const ui::Rect& frame);
    std::string className() const override { return "PriceBtn"; }

    // A button at the origin with the given size for the record.
    static std::shared_ptr<PriceBtn> btnWithSize(ui::Size size, std::shared_ptr<OPrice> price);
    static std::shared_ptr<PriceBtn> initWithFrame(const ui::Rect& frame,
                                                   std::shared_ptr<OPrice> price);

    // Replaces the target (not kept alive) and its operation.
    void addTarget(const std::shared_ptr<ui::Responder>& target, Selector selector);
    // Stores the state and swaps the background image; nothing else.
    void setSelected(bool selected);
    // The tap area's action: selects the button, then tells the target.
    void btnClicked(const ui::Button::Sender& sender);

    bool selected() const { return selected_; }
    const std::shared_ptr<ui::Button>& btn() const { return btn_; }
    void setBtn(std::shared_ptr<ui::Button> btn) { btn_ = std::move(btn); }
    const std::shared_ptr<ui::Label>& lb() const { return lb_; }
    void setLb(std::shared_ptr<ui::Label> lb) { lb_ = std::move(lb); }
    const std::shared_ptr<ui::ImageView>& img() const { return img_; }
    void setImg(std::shared_ptr<ui::ImageView> img) { img_ = std::move(img); }
    const std::shared_ptr<OPrice>& price() const { return price_; }
    void setPrice(std::shared_ptr<OPrice> price) { price_ = std::move(price); }
    std::shared_ptr<ui::Responder> target() const { return target_.lock(); }
    void setTarget(const std::shared_ptr<ui::Responder>& target) { target_ = target; }
    const Selector& selector() const { return selector_; }
    void setSelector(Selector selector) { selector_ = std::move(selector); }


private:
    void build();

    bool selected_ = false;
    std::shared_ptr<ui::Button> btn_;
    std::shared_ptr<ui::Label> lb_;
    std::shared_ptr<ui::ImageView> img_;
    std::shared_ptr<OPrice> price_;
    std::weak_ptr<ui::Responder> target_;
    Selector selector_;
};
