/*
 * Builds the card type list as its own data source and delegate. Each row is titled with the card
 * name for the type number at that index, and a tap reports that type to the target through the
 * selector. The target is held weakly, so a tap after the target is gone, or with no selector set,
 * does nothing.
 */
#include "payment/screens/PurchaseTypeList.h"

#include "payment/cards/PrepaidCardTables.h"
#include "payment/screens/PurchaseTypeCell.h"

std::shared_ptr<PurchaseTypeList> PurchaseTypeList::list(foundation::ValueList types) {
    auto list = std::make_shared<PurchaseTypeList>();
    list->setFrame({});
    list->setDelegate(list);
    list->setDataSource(list);
    list->setClipsToBounds(true);
    // The clear background, separators and background view leave only the cells' own drawing over
    // the column.
    list->setBackgroundColor(ui::Color::clear());
    list->setSeparatorColor(ui::Color::clear());
    auto background = ui::View::create();
    background->setBackgroundColor(ui::Color::clear());
    list->setBackgroundView(background);
    list->arrayTypes_ = std::move(types);
    return list;
}

void PurchaseTypeList::addTarget(const std::shared_ptr<ui::Responder>& target, Selector selector) {
    target_ = target;
    selector_ = std::move(selector);
}

void PurchaseTypeList::selectCell(const ui::IndexPath& path) {
    selectRowAtIndexPath(path, true, ui::TableViewScrollPosition::Top);
}

int PurchaseTypeList::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(arrayTypes_.size());
}

double PurchaseTypeList::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> PurchaseTypeList::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
    // Cells are reused by kCellIdentifier; a new one comes from the nib and is made clear. If the
    // nib fails, no cell is returned.
    auto cell = std::dynamic_pointer_cast<PurchaseTypeCell>(
        table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = PurchaseTypeCell::cell();
        if (!cell) return nullptr;
        cell->setBackgroundColor(ui::Color::clear());
    }
    // A row outside the type list is returned untitled and keeps whatever title the reused cell
    // already had.
    if (path.row < 0 || path.row >= static_cast<int>(arrayTypes_.size())) return cell;
    // The stored Value is read as an integer. For example, with types {6, 3, 12}, row 1 is titled
    // with the name for type 3.
    const int type = static_cast<int>(arrayTypes_[static_cast<size_t>(path.row)].integerValue());
    cell->setTitle(PrepaidCardTables::cardTypeNames(type));
    return cell;
}

void PurchaseTypeList::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    // An out-of-range row, a dead target or a missing selector makes the tap do nothing. The
    // selector's false, given for a target of the wrong class, is ignored.
    if (path.row < 0 || path.row >= static_cast<int>(arrayTypes_.size())) return;
    const foundation::Value type = arrayTypes_[static_cast<size_t>(path.row)];
    auto target = target_.lock();
    if (!target || !selector_) return;
    selector_(target, type);
}
