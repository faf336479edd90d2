/*
 * Checks TableView with one section of ten names, a 126-point-high table and 42-point rows, so
 * three rows show at a time. The Source acts as both data source and delegate: it dequeues cells
 * by the "Row" identifier, creating and counting them only when the queue is empty, and records
 * each row the delegate is told was selected. RecordingCell logs setSelected calls and reuse
 * counts. These logs let the tests verify cell reuse on scroll, selection from code versus by tap,
 * reload and separator propagation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

// Records every setSelected call as a (selected, animated) pair after the base class has applied
// it, and counts prepareForReuse calls.
struct RecordingCell : TableViewCell {
    using TableViewCell::TableViewCell;
    std::vector<std::pair<bool, bool>> selections;  // (selected, animated)
    int reuses = 0;
    void setSelected(bool selected, bool animated) override {
        TableViewCell::setSelected(selected, animated);
        selections.emplace_back(selected, animated);
    }
    void prepareForReuse() override { ++reuses; }
};

struct Source : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> names;
    int made = 0;
    std::vector<int> picked;
    double height = 42;

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                         const IndexPath& path) override {
        // A new cell is made only when the table's queue has none, and made counts those; the
        // reuse test relies on this count staying fixed.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = std::make_shared<RecordingCell>("Row");
            ++made;
        }
        // names.at throws for a row past the list, so the table must only ask for rows it
        // reported.
        cell->textLabel()->setText(names.at(path.row));
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return height; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        picked.push_back(path.row);
    }
};

class TableViewTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // 126 / 42 = 3, so exactly rows 0 to 2 are visible at offset 0.
        table = TableView::create({0, 0, 200, 126});  // three rows of 42 show
        source = std::make_shared<Source>();
        for (int i = 0; i < 10; ++i) source->names.push_back("卡" + std::to_string(i));
        table->setDataSource(source);
        table->setDelegate(source);
        // Lays out the visible cells now so each test can read them without a render first.
        table->layoutIfNeeded();
    }
    // Returns the visible cell for a row as a RecordingCell, or null when that row has no cell on
    // screen.
    std::shared_ptr<RecordingCell> cell(int row) {
        return std::dynamic_pointer_cast<RecordingCell>(table->cellForRowAtIndexPath({0, row}));
    }
    std::shared_ptr<TableView> table;
    std::shared_ptr<Source> source;
};

TEST_F(TableViewTest, RowsCellsAndContentSize) {
    EXPECT_EQ(table->numberOfRowsInSection(0), 10);
    // Ten rows of 42 points give content 420 points tall at the table's width.
    EXPECT_EQ(table->contentSize(), (Size{200, 420}));
    ASSERT_EQ(table->visibleCells().size(), 3u);
    EXPECT_EQ(cell(0)->displayText(), "卡0");
    EXPECT_EQ(cell(2)->frame(), (Rect{0, 84, 200, 42}));
    EXPECT_FALSE(cell(3));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 9}), (Rect{0, 378, 200, 42}));
    // y = 100 falls in 84 to 126, row 2; y = 500 is past the 420-point content and gives no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 100}), (IndexPath{0, 2}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 500}));
}

TEST_F(TableViewTest, ScrolledAwayCellsAreReusedWithNewTitles) {
    int madeAtFirst = source->made;
    // 252 / 42 = 6, so the 126-point view shows rows 6 to 8, and the cells of rows 0 to 2 go back
    // to the queue.
    table->setContentOffset({0, 252});  // rows 6 to 8
    ASSERT_TRUE(cell(6));
    EXPECT_EQ(cell(6)->displayText(), "卡6");
    EXPECT_EQ(cell(8)->displayText(), "卡8");
    EXPECT_FALSE(cell(0));
    EXPECT_EQ(source->made, madeAtFirst);  // every new row took a cell from the queue
    // Row 7 got a cell from the queue, so prepareForReuse ran once on it.
    EXPECT_EQ(cell(7)->reuses, 1);
}

TEST_F(TableViewTest, SelectionFromCodeScrollsToTopAndDoesNotTellTheDelegate) {
    table->selectRowAtIndexPath({0, 4}, true, TableViewScrollPosition::Top);
    // Scrolling row 4 to the top puts the offset at 4 x 42 = 168.
    EXPECT_EQ(table->contentOffset().y, 168);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    ASSERT_TRUE(cell(4));
    EXPECT_TRUE(cell(4)->isSelected());
    EXPECT_TRUE(source->picked.empty());

    // The last row cannot reach the top: the offset stops at the end of the content.
    table->selectRowAtIndexPath({0, 9}, false, TableViewScrollPosition::Top);
    // Row 9 starts at 378, but the offset is capped at 420 - 126 = 294, which shows rows 7 to 9.
    EXPECT_EQ(table->contentOffset().y, 420 - 126);
    EXPECT_TRUE(cell(9)->isSelected());
    ASSERT_TRUE(cell(7));
    // Only the newly selected row shows selected; the cell now at row 7 does not.
    EXPECT_FALSE(cell(7)->isSelected());

    // Rows that do not exist change nothing.
    table->selectRowAtIndexPath({0, 10}, false, TableViewScrollPosition::Top);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 9}));
}

TEST_F(TableViewTest, SelectionByTapTellsTheDelegateAndTheCells) {
    table->selectRowAtIndexPath({0, 0}, true, TableViewScrollPosition::Top);
    auto first = cell(0);
    ASSERT_EQ(first->selections.size(), 1u);
    EXPECT_EQ(first->selections.back(), std::make_pair(true, true));

    // Unlike selection from code, a tap tells the delegate and deselects the previous cell without
    // animation.
    EXPECT_TRUE(table->selectRowByTap(1));
    EXPECT_EQ(source->picked, std::vector<int>{1});
    EXPECT_EQ(first->selections.back(), std::make_pair(false, false));
    EXPECT_TRUE(cell(1)->isSelected());

    // A tap on a cell goes the same way.
    showView(table);
    EXPECT_EQ(tap(*cell(2)), cell(2));
    EXPECT_EQ(source->picked, (std::vector<int>{1, 2}));
    // A tap on the table below the last row, or a row that does not exist, is not taken.
    source->names.resize(3);
    // Reload with three rows, then a 300-point frame, leaves space under the 126 points of rows.
    table->reloadData();
    table->setFrame({0, 0, 200, 300});
    table->layoutIfNeeded();
    EXPECT_EQ(tap(*table), nullptr);
    EXPECT_FALSE(table->selectRowByTap(10));
    EXPECT_FALSE(table->selectRowByTap(-1));
    EXPECT_EQ(source->picked, (std::vector<int>{1, 2}));
}

TEST_F(TableViewTest, EmptyListBackgroundViewAndClearSeparators) {
    source->names.clear();
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_FALSE(table->selectRowByTap(0));

    auto background = View::create();
    background->setBackgroundColor(Color::clear());
    // The background view becomes the first subview, behind the cells, and is framed to the
    // table's bounds.
    table->setBackgroundView(background);
    table->setContentOffset({0, 0});
    EXPECT_EQ(background->superview(), table);
    EXPECT_EQ(table->subviews().front(), background);
    EXPECT_EQ(background->frame(), table->bounds());

    source->names = {"a", "b"};
    // The separator colour reaches cells laid out after the reload.
    table->setSeparatorColor(Color::clear());
    table->reloadData();
    ASSERT_TRUE(cell(1));
    EXPECT_TRUE(cell(1)->separatorColor().isClear());
}

TEST_F(TableViewTest, TiledCellsDrawTheirTitlesAtOnce) {
    // At offset 42, row 3 starts at content y 126, which is 84 points down in the rendered image.
    table->setContentOffset({0, 42});  // rows 1 to 3, cells placed by the scroll alone
    auto label = cell(3)->textLabel();
    // The title label is inset 15 points on each side of the 200-point row, leaving 170 points.
    EXPECT_EQ(label->frame(), (Rect{15, 0, 170, 42}));
    label->setTextColor(Color::red());
    auto image = Renderer::renderToImage(*table, 1);
    EXPECT_GT(widgettest::countPixels(*image, {15, 84, 100, 42}, widgettest::isReddish), 20);
}

TEST_F(TableViewTest, ReloadClearsTheSelection) {
    // Selects without scrolling so that only the reload's effect on the selection is tested.
    table->selectRowAtIndexPath({0, 1}, false, TableViewScrollPosition::None);
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

}  // namespace
