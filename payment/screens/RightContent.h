#pragma once

#include <map>
#include <memory>
#include <string>

#include "payment/screens/OAct.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/View.h"

// The right-hand panel of a payment screen: loaded from a nib by name, kept fitted to its
// container, holding a table of named actions (the names are the pay-type table).
class RightContent : public ui::View {
public:
    using Actions = std::map<std::string, std::shared_ptr<OAct>>;

    std::string className() const override { return "RightContent"; }

    // The first top-level object of the nib that is a T (or a subclass), with a new empty
    // actions table; none when the nib has no such object. The nib gets no owner.
    template <class T>
    static std::shared_ptr<T> viewWithNib(const std::string& nibName) {
        auto result = ui::NibLoader::load(nibName, nullptr);
        auto panel = result.template first<T>();
        if (panel) panel->setActions(std::make_shared<Actions>());
        return panel;
    }

    void layoutSubviews() override;

    void addTarget(const std::shared_ptr<ui::Responder>& target, OAct::Selector selector,
                   const std::string& action);
    void addTarget(const std::shared_ptr<ui::Responder>& target, OAct::Selector selector,
                   int actionType);
    bool callWithType(int type);
    bool callWithAction(const std::string& name);

    const std::shared_ptr<Actions>& actions() const { return actions_; }
    void setActions(std::shared_ptr<Actions> actions) { actions_ = std::move(actions); }

private:
    std::shared_ptr<Actions> actions_;
};
