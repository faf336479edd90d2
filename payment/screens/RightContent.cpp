/*
 * The right-hand panel of a payment screen. It keeps its frame equal to its container's bounds and
 * dispatches named actions. addTarget stores an OAct under a pay-type name, creating the table on
 * first use. callWithType turns a pay type into its name through actionNames, and callWithAction
 * then calls the stored selector with the target and the action.
 */
#include "payment/screens/RightContent.h"

#include "payment/screens/actionNames.h"

void RightContent::layoutSubviews() {
    // Resized only when the frame differs, so a layout pass that changes nothing sets no frame.
    if (auto container = superview(); container && frame() != container->bounds()) {
        setFrame(container->bounds());
    }
    ui::View::layoutSubviews();
}

void RightContent::addTarget(const std::shared_ptr<ui::Responder>& target, OAct::Selector selector,
                             const std::string& action) {
    auto act = OAct::obj();
    act->setTarget(target);
    act->setSelector(std::move(selector));
    act->setName(action);
    // A name missing from actionNames is still stored, with type -1.
    act->setType(actionTypeForName(action));
    if (!actions_) actions_ = std::make_shared<Actions>();
    (*actions_)[action] = act;
}

void RightContent::addTarget(const std::shared_ptr<ui::Responder>& target, OAct::Selector selector,
                             int actionType) {
    // Pay types outside the table name no action.
    if (actionType < 0 || actionType >= static_cast<int>(actionNames.size())) return;
    auto act = OAct::obj();
    act->setTarget(target);
    act->setSelector(std::move(selector));
    act->setName(actionNames[actionType]);
    act->setType(actionType);
    if (!actions_) actions_ = std::make_shared<Actions>();
    (*actions_)[act->name()] = act;
}

bool RightContent::callWithType(int type) {
    // Types outside actionNames, such as -1, never match a stored name.
    if (type < 0 || type >= static_cast<int>(actionNames.size())) return false;
    return callWithAction(actionNames[type]);
}

bool RightContent::callWithAction(const std::string& name) {
    if (name.empty() || !actions_) return false;
    auto it = actions_->find(name);
    if (it == actions_->end() || !it->second) return false;
    auto act = it->second;  // the operation may rebuild the panel and its table
    auto target = act->target();
    if (!target || !act->selector()) return false;
    // The selector's own result is returned; false also means no entry, no target or no selector.
    return act->selector()(target, act);
}
