#pragma once
// Stands for the platform's table cell: a reusable row view with a reuse identifier, a selected
// state with its selection background, and a text label for cells built in code. Leaves out
// accessories, editing controls and the content view.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Label;

enum class CellSelectionStyle { None, Default };

class TableViewCell : public View {
public:
    TableViewCell();
    explicit TableViewCell(std::string reuseIdentifier);

    UI_NIB_CLASS(TableViewCell);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    bool isSelected() const { return selected_; }
    // Told by the table whenever the row's selection changes or is applied to a shown cell.
    virtual void setSelected(bool selected, bool animated);
    // Before a cell leaves the reuse queue.
    virtual void prepareForReuse() {}

    CellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(CellSelectionStyle style) { selectionStyle_ = style; }
    Color selectedBackgroundColor() const { return selectedBackground_; }
    void setSelectedBackgroundColor(Color color) { selectedBackground_ = color; }
    // The table's separator line colour, drawn along the bottom edge.
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color color) { separatorColor_ = color; }

    // A label filling the cell, made on first use.
    std::shared_ptr<Label> textLabel();

    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    void drawContent(cairo_t* cr, const Rect& bounds) const override;
    std::string displayText() const override;

protected:
    // A tap on a cell selects its row as a person's selection.
    bool handleTap(Point local) override;

private:
    std::string reuseIdentifier_;
    bool selected_ = false;
    CellSelectionStyle selectionStyle_ = CellSelectionStyle::Default;
    Color selectedBackground_ = Color::white(0.85, 1);
    Color separatorColor_ = Color::clear();
    std::shared_ptr<Label> textLabel_;
};

}  // namespace ui
