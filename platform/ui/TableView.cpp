/*
 * Shows rows as a list of Row records (index path, y, height), built by reloadData from the data
 * source's counts and the delegate's heights. tileCells keeps cells only for rows that cross the
 * bounds and returns the others to a per-identifier reuse pool. Changing the data source, delegate
 * or row height marks the table unloaded and asks for layout. Queries then rebuild the rows on
 * demand through reloadDataIfNeeded. Scrolling and layout re-tile, and the single selected index
 * path is copied onto cells as they appear.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <set>

#include "platform/foundation/Log.h"
#include "platform/ui/NibProperties.h"

namespace ui {

TableView::TableView() { setBackgroundColor(Color::white()); }

TableView::TableView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

std::shared_ptr<TableView> TableView::create(const Rect& frame) {
    return std::make_shared<TableView>(frame);
}

// The rows are rebuilt on the next layout or query, not here.
void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& source) {
    dataSource_ = source;
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    delegate_ = delegate;
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    loaded_ = false;
    setNeedsLayout();
}

// Cells already shown change now; later cells get the colour in tileCells.
void TableView::setSeparatorColor(Color color) {
    separatorColor_ = color;
    for (const auto& [path, cell] : visible_) cell->setSeparatorColor(color);
}

// Inserted at index 0, below every cell. Its frame follows the bounds in layoutSubviews and
// didScroll.
void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        insertSubview(backgroundView_, 0);
    }
}

void TableView::reloadDataIfNeeded() {
    if (!loaded_) reloadData();
}

void TableView::reloadData() {
    // Holds the table alive across the data source calls below, in case one of them drops the last
    // other owner.
    auto keep = weak_from_this().lock();
    for (const auto& [path, cell] : visible_) recycle(cell);
    visible_.clear();
    rows_.clear();
    // Selection does not survive a reload.
    selected_.reset();
    loaded_ = true;

    double y = 0;
    if (auto source = dataSource()) {
        auto delegate = this->delegate();
        // Negative counts become zero.
        int sections = std::max(0, source->numberOfSectionsInTableView(*this));
        for (int s = 0; s < sections; ++s) {
            int count = std::max(0, source->numberOfRowsInSection(*this, s));
            for (int r = 0; r < count; ++r) {
                // No delegate, or a negative height, falls back to rowHeight_. Example: rowHeight
                // 44, delegate gives −1 then 60. The rows are (y 0, h 44) and (y 44, h 60), and
                // the content height is 104.
                double h = delegate ? delegate->heightForRowAtIndexPath(*this, {s, r}) : -1;
                if (h < 0) h = rowHeight_;
                rows_.push_back({{s, r}, y, h});
                y += h;
            }
        }
    }
    setContentSize({bounds().size.width, y});
    tileCells();
}

int TableView::numberOfSections() {
    reloadDataIfNeeded();
    // Taken from the last row's section, so trailing sections without rows don't count. Rows only
    // in sections 0 and 2 of four give 3.
    return rows_.empty() ? 0 : rows_.back().path.section + 1;
}

int TableView::numberOfRowsInSection(int section) {
    reloadDataIfNeeded();
    return static_cast<int>(std::count_if(
        rows_.begin(), rows_.end(), [section](const Row& r) { return r.path.section == section; }));
}

const TableView::Row* TableView::findRow(const IndexPath& path) const {
    for (const Row& row : rows_)
        if (row.path == path) return &row;
    return nullptr;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) {
    reloadDataIfNeeded();
    const Row* row = findRow(path);
    // An unknown path gives an empty rect. Rows always span x 0 to the bounds width.
    return row ? Rect{0, row->y, bounds().size.width, row->height} : Rect{};
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [path, shown] : visible_)
        if (shown.get() == &cell) return path;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    reloadDataIfNeeded();
    // The point is in content coordinates, the same as row y. Intervals are half-open, so
    // zero-height rows never match.
    if (point.x < 0 || point.x >= bounds().size.width) return std::nullopt;
    for (const Row& row : rows_)
        if (point.y >= row.y && point.y < row.y + row.height) return row.path;
    return std::nullopt;
}

// Only rows currently shown have a cell; this never reloads.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) const {
    auto it = visible_.find(path);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    // Returns null when the pool is empty, so the data source must then make its own cell. The
    // last recycled cell is reused first.
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // Cells without a reuse identifier are dropped rather than pooled.
    if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::tileCells() {
    // Before the first reload rows_ is stale, so nothing is tiled.
    if (!loaded_) return;
    auto keep = weak_from_this().lock();
    const Rect visible = bounds();
    std::set<IndexPath> shown;
    // Strict overlap with the bounds. With bounds y 100, height 200, a row at y 80, h 30 is shown
    // (80 < 300, 110 > 100), but a row at y 300 is not.
    for (const Row& row : rows_)
        if (row.height > 0 && row.y < visible.maxY() && row.y + row.height > visible.minY())
            shown.insert(row.path);

    // Rows that left the screen give their cells back first, so the new rows can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (shown.count(it->first)) {
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    auto source = dataSource();
    for (const IndexPath& path : shown) {
        // Rows already shown keep their cells; the data source is asked only for newly visible
        // rows.
        if (visible_.count(path) || !source) continue;
        auto cell = source->cellForRowAtIndexPath(*this, path);
        if (!cell) {
            foundation::Log::format("TableView: the data source gave no cell for row %d", path.row);
            continue;
        }
        visible_[path] = cell;
    }
    for (const auto& [path, cell] : visible_) {
        const Row* row = findRow(path);
        if (!row) continue;
        // Frame, separator, parent and selection are refreshed for every visible cell on each
        // pass.
        cell->setFrame({0, row->y, visible.size.width, row->height});
        cell->setSeparatorColor(separatorColor_);
        if (cell->superview().get() != this) addSubview(cell);
        bool selected = selected_ && *selected_ == path;
        // Not animated, and only when the state differs.
        if (cell->isSelected() != selected) cell->setSelected(selected, false);
    }
}

void TableView::applySelection(const std::optional<IndexPath>& path, bool animated) {
    auto old = selected_;
    selected_ = path;
    // The old cell is cleared only when the selection moves to another row. Off-screen rows pick
    // up the state in tileCells.
    if (old && old != path)
        if (auto cell = cellForRowAtIndexPath(*old)) cell->setSelected(false, animated);
    if (path)
        if (auto cell = cellForRowAtIndexPath(*path)) cell->setSelected(true, animated);
}

// Example: bounds height 200, offset 0, content 1000, row y 300, h 50. None gives 350−200 = 150,
// Middle gives 325−100 = 225, and Top gives 300. Each is clamped to [0, 800].
void TableView::scrollToRect(double y, double height, TableViewScrollPosition position) {
    const Rect b = bounds();
    double maxOffset = std::max(0.0, contentSize().height - b.size.height);
    double target = b.origin.y;
    switch (position) {
        case TableViewScrollPosition::Top:
            target = y;
            break;
        case TableViewScrollPosition::Middle:
            target = y + height / 2 - b.size.height / 2;
            break;
        case TableViewScrollPosition::Bottom:
            target = y + height - b.size.height;
            break;
        case TableViewScrollPosition::None:
            if (y < b.origin.y)
                target = y;
            else if (y + height > b.maxY())
                target = y + height - b.size.height;
            break;
    }
    target = std::clamp(target, 0.0, maxOffset);
    // An actual change reaches didScroll, which re-tiles.
    if (target != b.origin.y) setContentOffset({b.origin.x, target});
}

// The animated flag is ignored.
void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position,
                                       bool) {
    reloadDataIfNeeded();
    if (const Row* row = findRow(path)) scrollToRect(row->y, row->height, position);
}

void TableView::selectRowAtIndexPath(const IndexPath& path, bool animated,
                                     TableViewScrollPosition position) {
    reloadDataIfNeeded();
    const Row* row = findRow(path);
    if (!row) return;
    auto keep = weak_from_this().lock();
    // Copied out because the calls below reach back into the table and could rebuild rows_.
    double y = row->y, h = row->height;
    applySelection(path, animated);
    scrollToRect(y, h, position);
    // Re-tiles even when the offset didn't move, so a newly shown selected row gets its state.
    tileCells();
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    // Does nothing unless the path is the current selection.
    if (selected_ != path) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(false, animated);
}

// Row in section 0.
bool TableView::selectRowByTap(int row) { return selectRowByTap(IndexPath{0, row}); }

bool TableView::selectRowByTap(const IndexPath& path) {
    reloadDataIfNeeded();
    const Row* row = findRow(path);
    if (!row) return false;
    auto keep = weak_from_this().lock();
    // Scrolls only as far as needed to show the row, selects it without animation, then tells the
    // delegate.
    scrollToRect(row->y, row->height, TableViewScrollPosition::None);
    applySelection(path, false);
    if (auto delegate = this->delegate()) delegate->didSelectRowAtIndexPath(*this, path);
    return true;
}

// The point is in bounds (content) coordinates; a miss outside any row returns false.
bool TableView::handleTap(Point local) {
    auto path = indexPathForRowAtPoint(local);
    return path && selectRowByTap(*path);
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    reloadDataIfNeeded();
    // The content width follows the bounds, while the height stays from the last reload.
    if (contentSize().width != bounds().size.width)
        setContentSize({bounds().size.width, contentSize().height});
    if (backgroundView_) backgroundView_->setFrame(bounds());
    tileCells();
}

void TableView::didScroll() {
    ScrollView::didScroll();
    if (backgroundView_) backgroundView_->setFrame(bounds());
    tileCells();
}

void TableView::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    // Both outlets fail when the target lacks the needed interface, leaving the table as it was.
    registry.add<TableView, ScrollView>()
        .property("rowHeight", nib::length<TableView>(&TableView::setRowHeight))
        .property("separatorColor", nib::color<TableView>(&TableView::setSeparatorColor))
        .outlet("dataSource",
                [](TableView& t, const NibRegistry::Object& target) {
                    auto source = std::dynamic_pointer_cast<TableViewDataSource>(target);
                    if (!source) return false;
                    t.setDataSource(source);
                    return true;
                })
        .outlet("delegate", [](TableView& t, const NibRegistry::Object& target) {
            auto delegate = std::dynamic_pointer_cast<TableViewDelegate>(target);
            if (!delegate) return false;
            t.setDelegate(delegate);
            return true;
        });
}

}  // namespace ui
