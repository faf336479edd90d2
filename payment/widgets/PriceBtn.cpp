/*
 * Draws one selectable amount button for an OPrice. A stretchable background image sits at the
 * bottom, a centred label shows the price's title and a transparent button lies on top. The top
 * button's tap runs btnClicked, which marks this button selected and passes it to the target's
 * selector. The target is held weakly, so the button never keeps its owner alive.
 */
#include "payment/widgets/PriceBtn.h"

#include "platform/ui/Image.h"

namespace {

// Stretches the named image with equal caps on all four sides, or gives null when the image is
// missing.
std::shared_ptr<ui::Image> background(const char* name, double cap) {
    auto image = ui::Image::named(name);
    return image ? image->resizableImage({cap, cap, cap, cap}) : nullptr;
}

}  // namespace

PriceBtn::PriceBtn(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<PriceBtn> PriceBtn::btnWithSize(ui::Size size, std::shared_ptr<OPrice> price) {
    return initWithFrame({{0, 0}, size}, std::move(price));
}

std::shared_ptr<PriceBtn> PriceBtn::initWithFrame(const ui::Rect& frame,
                                                  std::shared_ptr<OPrice> price) {
    // build() calls shared_from_this, so the button must already be owned by a shared_ptr when it
    // runs.
    auto button = std::make_shared<PriceBtn>(frame);
    button->price_ = std::move(price);
    button->build();
    return button;
}

void PriceBtn::build() {
    setBackgroundColor(ui::Color::clear());
    setUserInteractionEnabled(true);

    img_ = ui::ImageView::create(bounds(), background("btn_amount", 8));
    img_->setUserInteractionEnabled(true);
    img_->setContentMode(ui::ContentMode::ScaleToFill);
    // Index 0 places the image beneath the label and the button added after it.
    insertSubview(img_, 0);

    // The title is taken once: later changes of the record do not reach the label.
    lb_ = ui::Label::create(bounds());
    lb_->setText(price_ ? price_->priceTitle() : std::string());
    lb_->setBackgroundColor(ui::Color::clear());
    lb_->setTextColor(ui::Color::black());
    lb_->setFont(ui::Font::systemFont(12));
    lb_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(lb_);

    // The button is added last, so it lies on top and receives the taps.
    btn_ = ui::Button::create(bounds());
    btn_->addTarget(std::static_pointer_cast<PriceBtn>(shared_from_this()), &PriceBtn::btnClicked);
    addSubview(btn_);
}

void PriceBtn::addTarget(const std::shared_ptr<ui::Responder>& target, Selector selector) {
    // Stored weakly; once the target is gone, taps only select the button.
    target_ = target;
    selector_ = std::move(selector);
}

void PriceBtn::setSelected(bool selected) {
    selected_ = selected;
    // A deselected button stretches with 10-point caps, a new one with 8.
    if (img_) img_->setImage(selected ? background("btn_amount_sel", 8) : background("btn_amount", 10));
}

void PriceBtn::btnClicked(const ui::Button::Sender&) {
    // Selection happens even without a target; deselecting other buttons is left to the selector.
    setSelected(true);
    auto target = target_.lock();
    if (!target || !selector_) return;
    selector_(target, std::static_pointer_cast<PriceBtn>(shared_from_this()));
}
