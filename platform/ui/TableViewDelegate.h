#pragma once
// Stands for the platform's table delegate role: row heights and the player's selections.

#include "platform/ui/TableViewDataSource.h"

namespace ui {

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Negative: the table's own row height.
    virtual double heightForRowAtIndexPath(TableView& /*table*/, const IndexPath& /*path*/) {
        return -1;
    }
    // A person selected the row (never sent for selections made from code).
    virtual void didSelectRowAtIndexPath(TableView& /*table*/, const IndexPath& /*path*/) {}
};

}  // namespace ui
