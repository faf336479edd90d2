/*
 * Checks the card type list on its own. The list is built from a list of type values and shows one
 * 42-point row per value, titled with the name from the card tables. A tap tells a registered
 * target which type was picked, passing the type value; a selection made in code only recolours.
 * Picker records what it is told, and the fixture's helpers build a laid-out list and read cells
 * through the base table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "payment/screens/PurchaseTypeCell.h"
#include "payment/screens/PurchaseTypeList.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

using foundation::Value;
using foundation::ValueList;

class Picker : public ui::Responder {
public:
    // Appends each type value the list passes, in the order received.
    void picked(const Value& type) { types.push_back(type); }
    std::vector<Value> types;
};

class CardTypeList : public payuitest::PayUiFixture {
protected:
    // Sized 188 by 300 with layout forced, so visible cells exist when the test reads them.
    std::shared_ptr<PurchaseTypeList> shown(ValueList types) {
        auto list = PurchaseTypeList::list(std::move(types));
        list->setFrame({0, 0, 188, 300});
        list->layoutIfNeeded();
        return list;
    }
    static std::shared_ptr<PurchaseTypeCell> cell(PurchaseTypeList& list, int row) {
        return std::dynamic_pointer_cast<PurchaseTypeCell>(
            list.ui::TableView::cellForRowAtIndexPath(ui::IndexPath::forRow(row)));
    }
};

TEST_F(CardTypeList, RowsShowTheCardNamesFortyTwoPointsHigh) {
    auto list = shown({6, 3, 12, 0});
    ASSERT_EQ(list->ui::TableView::numberOfRowsInSection(0), 4);
    // Type 0 has an empty name in the card tables, so the fourth row's title is empty.
    const char* names[] = {"联通卡", "移动卡", "电信卡", ""};
    for (int row = 0; row < 4; ++row) {
        auto c = cell(*list, row);
        ASSERT_TRUE(c) << row;
        EXPECT_EQ(c->title(), names[row]);
        EXPECT_EQ(c->labelTitle->text(), names[row]);
        // Row r starts at 42 times r, so row 3 spans y 126 to 168.
        EXPECT_EQ(list->rectForRowAtIndexPath(ui::IndexPath::forRow(row)),
                  (ui::Rect{0, 42.0 * row, 188, 42}));
    }
    EXPECT_EQ(list->separatorColor(), ui::Color::clear());
    EXPECT_EQ(list->backgroundColor(), ui::Color::clear());
    EXPECT_TRUE(list->clipsToBounds());
    EXPECT_EQ(shown({})->ui::TableView::numberOfRowsInSection(0), 0);
}

TEST_F(CardTypeList, CodeSelectionIsSilentAndAPickTellsTheTargetAndRecolours) {
    auto list = shown({6, 3, 12});
    auto picker = std::make_shared<Picker>();
    list->addTarget(picker, PurchaseTypeList::selectorFor(&Picker::picked));
    // selectCell() leaves the target uninformed but still turns row 0 white.
    list->selectCell(ui::IndexPath::forRow(0));
    EXPECT_TRUE(picker->types.empty());
    EXPECT_EQ(cell(*list, 0)->labelTitle->textColor(), ui::Color::white());

    ASSERT_TRUE(list->selectRowByTap(1));
    ASSERT_EQ(picker->types.size(), 1u);
    EXPECT_EQ(picker->types[0].integerValue(), 3);
    EXPECT_EQ(cell(*list, 1)->labelTitle->textColor(), ui::Color::white());
    EXPECT_EQ(cell(*list, 0)->labelTitle->textColor(), PurchaseTypeCell::kTitleColor);
}

TEST_F(CardTypeList, PicksWithoutAnAnsweringTargetOrOutsideTheListAreIgnored) {
    auto list = shown({6, 3});
    EXPECT_TRUE(list->selectRowByTap(0)) << "no target yet: nothing happens, nothing fails";
    auto picker = std::make_shared<Picker>();
    auto stranger = std::make_shared<ui::Responder>();
    // The stranger is a plain responder with no picked method. A tap while only it is registered
    // reaches no one.
    list->addTarget(stranger, PurchaseTypeList::selectorFor(&Picker::picked));
    list->selectRowByTap(1);
    list->addTarget(picker, PurchaseTypeList::selectorFor(&Picker::picked));
    // Row 5 of a two-row list lies outside the list and is ignored.
    list->didSelectRowAtIndexPath(*list, ui::IndexPath::forRow(5));
    EXPECT_TRUE(picker->types.empty());
    // A row outside the list gets an untitled cell.
    auto outside = std::dynamic_pointer_cast<PurchaseTypeCell>(
        list->cellForRowAtIndexPath(*list, ui::IndexPath::forRow(9)));
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->title(), "");
}

TEST_F(CardTypeList, CellsComeFromTheirNibAndAreReused) {
    auto made = PurchaseTypeCell::cell();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->reuseIdentifier(), "PurchaseTypeCell");
    ASSERT_TRUE(made->labelTitle);
    made->setTitle("x");
    EXPECT_EQ(made->title(), "x");

    ValueList many;
    // Odd rows get type 1 and even rows type 2, so row 20 is a type 2 row.
    for (int i = 0; i < 30; ++i) many.emplace_back(i % 2 ? 1 : 2);
    auto list = shown(many);
    auto first = cell(*list, 0);
    // Scrolling 840 points puts row 20 at the top, which lets row 0's cell be taken for it.
    list->setContentOffset({0, 42 * 20});
    auto reused = cell(*list, 20);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->title(), "盛大卡") << "a reused cell gets the title of its new row";
}

}  // namespace
