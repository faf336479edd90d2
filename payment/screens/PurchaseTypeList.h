#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

// The card type list on the left of a card screen: one row per card type, titled with the
// card's name, its own data source and delegate. A person's pick of a row tells the target.
class PurchaseTypeList : public ui::TableView,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 42;
    static constexpr const char* kCellIdentifier = "PurchaseTypeCell";

    // An operation of the target taking the picked card type (a number). It answers false,
    // without running, when the target does not implement it.
    using Selector = std::function<bool(const std::shared_ptr<ui::Responder>& target,
                                        const foundation::Value& type)>;

    template <class T>
    static Selector selectorFor(void (T::*method)(const foundation::Value&)) {
        return [method](const std::shared_ptr<ui::Responder>& target, const foundation::Value& type) {
            auto t = std::dynamic_pointer_cast<T>(target);
            if (!t) return false;
            ((*t).*method)(type);
            return true;
        };
    }

    std::string className() const override { return "PurchaseTypeList"; }

    // A new list of the card types (numbers), zero frame, clear, without separator lines.
    static std::shared_ptr<PurchaseTypeList> list(foundation::ValueList types);

    // Replaces the target (not kept alive) and its operation.
    void addTarget(const std::shared_ptr<ui::Responder>& target, Selector selector);
    // Selects the row, animated, scrolled to the top; the target is not told.
    void selectCell(const ui::IndexPath& path);

    const foundation::ValueList& arrayTypes() const { return arrayTypes_; }
    void setArrayTypes(foundation::ValueList types) { arrayTypes_ = std::move(types); }
    std::shared_ptr<ui::Responder> target() const { return target_.lock(); }
    void setTarget(const std::shared_ptr<ui::Responder>& target) { target_ = target; }
    const Selector& selector() const { return selector_; }
    void setSelector(Selector selector) { selector_ = std::move(selector); }

    // Data source and delegate of itself.
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    using ui::TableView::numberOfRowsInSection;
    using ui::TableView::cellForRowAtIndexPath;

private:
    foundation::ValueList arrayTypes_;
    std::weak_ptr<ui::Responder> target_;
    Selector selector_;
};
