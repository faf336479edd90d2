#pragma once
// Stands for the platform's plain-style table view: one column of rows from a data source,
// heights from the delegate, cells reused by identifier, one selected row, a background view
// and separator lines. Leaves out headers, footers, editing, index and grouped style.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace ui {

enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableView : public ScrollView {
public:
    TableView();
    explicit TableView(const Rect& frame);
    static std::shared_ptr<TableView> create(const Rect& frame = {});

    UI_NIB_CLASS(TableView);

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& source);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color color);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Asks the data source afresh; the selection is cleared.
    void reloadData();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    // The shown cell of a row; none when the row is not on screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // Selection from code: the delegate is not told.
    void selectRowAtIndexPath(const IndexPath& path, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position,
                                bool animated);

    // A person's tap on a row of section 0: selects it and tells the delegate. False when the
    // row does not exist.
    bool selectRowByTap(int row);
    bool selectRowByTap(const IndexPath& path);

    void layoutSubviews() override;

protected:
    bool handleTap(Point local) override;
    void didScroll() override;

private:
    struct Row {
        IndexPath path;
        double y = 0;
        double height = 0;
    };
    void reloadDataIfNeeded();
    const Row* findRow(const IndexPath& path) const;
    void tileCells();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void applySelection(const std::optional<IndexPath>& path, bool animated);
    void scrollToRect(double y, double height, TableViewScrollPosition position);

    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    Color separatorColor_ = Color::white(0.78, 1);
    std::shared_ptr<View> backgroundView_;
    bool loaded_ = false;
    std::vector<Row> rows_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::optional<IndexPath> selected_;
};

}  // namespace ui
