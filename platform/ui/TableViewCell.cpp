/*
 * Draws one table row: a selection fill and a bottom separator line through cairo, under a text
 * label made on first use and kept inset 15 points at left and right. setFrame and layoutSubviews
 * both keep that label sized to the cell. A tap asks the table that is the direct superview for
 * this cell's index path and selects that row as a person's tap. Nib loading maps the reuse
 * identifier, the selection style and the selection colour onto their setters.
 */
#include "platform/ui/TableViewCell.h"

#include <cairo.h>

#include "platform/ui/Label.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/TableView.h"

namespace ui {

TableViewCell::TableViewCell() = default;

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

// The animated flag is unused; only the stored state changes, and drawContent reads it at the next
// draw.
void TableViewCell::setSelected(bool selected, bool) { selected_ = selected; }

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = Label::create(bounds().insetBy(EdgeInsets{0, 15, 0, 15}));
        // A cell not yet owned by a shared_ptr cannot add subviews, so the label stays unattached
        // until layoutSubviews finds it has another superview and adds it there.
        if (!weak_from_this().expired()) addSubview(textLabel_);
    }
    return textLabel_;
}

// The text label follows the cell's size at once, so a freshly tiled cell draws its text
// before the next layout pass.
void TableViewCell::setFrame(const Rect& frame) {
    View::setFrame(frame);
    if (textLabel_) textLabel_->setFrame(bounds().insetBy(EdgeInsets{0, 15, 0, 15}));
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    if (textLabel_) {
        if (textLabel_->superview().get() != this) addSubview(textLabel_);
        textLabel_->setFrame(bounds().insetBy(EdgeInsets{0, 15, 0, 15}));
    }
}

bool TableViewCell::handleTap(Point) {
    // Only a cell whose direct superview is a TableView turns a tap into a selection; anywhere
    // else the tap is not handled.
    auto table = std::dynamic_pointer_cast<TableView>(superview());
    if (!table) return false;
    auto path = table->indexPathForCell(*this);
    return path && table->selectRowByTap(*path);
}

void TableViewCell::drawContent(cairo_t* cr, const Rect& bounds) const {
    // The fill needs all three: selected, a style other than None, and a colour that is not clear.
    if (selected_ && selectionStyle_ != CellSelectionStyle::None &&
        !selectedBackground_.isClear()) {
        const Color& c = selectedBackground_;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width,
                        bounds.size.height);
        cairo_fill(cr);
    }
    if (!separatorColor_.isClear()) {
        const Color& c = separatorColor_;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_rectangle(cr, bounds.origin.x + 15, bounds.maxY() - 0.5, bounds.size.width - 15, 0.5);
        cairo_fill(cr);
    }
}

std::string TableViewCell::displayText() const { return textLabel_ ? textLabel_->text() : ""; }

void TableViewCell::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    registry.add<TableViewCell, View>()
        .property("reuseIdentifier", nib::text<TableViewCell>(&TableViewCell::setReuseIdentifier))
        .property("selectionStyle",
                  [](TableViewCell& c, const Value& v, std::string& e) {
                      CellSelectionStyle s;
                      // On a value that is neither choice the style is left as it was and false is
                      // returned.
                      if (!nib::needChoice<CellSelectionStyle>(
                              v, e, {{"none", CellSelectionStyle::None}, {"default", CellSelectionStyle::Default}}, s))
                          return false;
                      c.setSelectionStyle(s);
                      return true;
                  })
        .property("selectedBackgroundColor", nib::color<TableViewCell>(&TableViewCell::setSelectedBackgroundColor));
}

}  // namespace ui
