/*
 * Loads a card type row from its nib and keeps the title's colour in step with selection: white
 * while selected, kTitleColor otherwise.
 */
#include "payment/screens/PurchaseTypeCell.h"

#include "payment/screens/CardNibClasses.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NibLoader.h"

std::shared_ptr<PurchaseTypeCell> PurchaseTypeCell::cell() {
    registerCardNibClasses();
    // Card nib classes are registered first so the nib's objects load as these classes. A load
    // error is logged and gives no cell.
    auto result = ui::NibLoader::load("PurchaseTypeCell", nullptr);
    if (!result) {
        foundation::Log::line(result.error);
        return nullptr;
    }
    return result.first<PurchaseTypeCell>();
}

void PurchaseTypeCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (labelTitle) labelTitle->setTextColor(selected ? ui::Color::white() : kTitleColor);
}

// Without the label, the title reads as empty and setTitle does nothing.
std::string PurchaseTypeCell::title() const { return labelTitle ? labelTitle->text() : ""; }

void PurchaseTypeCell::setTitle(const std::string& title) {
    if (labelTitle) labelTitle->setText(title);
}
