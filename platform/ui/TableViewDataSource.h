/*
 * An IndexPath holds a section and a row; the defaulted comparisons order paths by section first,
 * then by row. A data source gives the number of sections (one unless overridden), the rows in
 * each section and the cell for a path.
 */
#pragma once
// Stands for the platform's table data-source role and its index paths.

#include <memory>

namespace ui {

class TableView;
class TableViewCell;

struct IndexPath {
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath&) const = default;
    auto operator<=>(const IndexPath&) const = default;
    // Takes the row first but stores the section first: forRow(3) gives section 0, row 3.
    static IndexPath forRow(int row, int section = 0) { return {section, row}; }
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& /*table*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                                 const IndexPath& path) = 0;
};

}  // namespace ui
