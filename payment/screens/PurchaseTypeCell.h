#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the card type list, from the nib "PurchaseTypeCell": the card's name, white while
// the row is selected and blue otherwise.
class PurchaseTypeCell : public ui::TableViewCell {
public:
    static constexpr ui::Color kTitleColor{27 / 255.0, 91 / 255.0, 198 / 255.0, 1.0};

    std::string className() const override { return "PurchaseTypeCell"; }

    // The first PurchaseTypeCell of the nib; none when it holds none or does not load.
    static std::shared_ptr<PurchaseTypeCell> cell();

    void setSelected(bool selected, bool animated) override;

    // Not stored: the label's text.
    std::string title() const;
    void setTitle(const std::string& title);

    std::shared_ptr<ui::Label> labelTitle;
};
