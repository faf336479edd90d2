#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Responder.h"

// One registered action: which object to call with which operation when the control of that
// name is used. The record does not own its target.
class OAct {
public:
    // An operation of the target taking the record. It answers false, without running, when
    // the target does not implement it (is not of the operation's class).
    using Selector = std::function<bool(const std::shared_ptr<ui::Responder>& target,
                                        const std::shared_ptr<OAct>& act)>;

    static std::shared_ptr<OAct> obj() { return std::make_shared<OAct>(); }

    // Binds a member operation of T.
    template <class T>
    static Selector selector(void (T::*method)(const std::shared_ptr<OAct>&)) {
        return [method](const std::shared_ptr<ui::Responder>& target,
                        const std::shared_ptr<OAct>& act) {
            auto t = std::dynamic_pointer_cast<T>(target);
            if (!t) return false;
            ((*t).*method)(act);
            return true;
        };
    }

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    std::shared_ptr<ui::Responder> target() const { return target_.lock(); }
    void setTarget(const std::shared_ptr<ui::Responder>& target) { target_ = target; }
    const Selector& selector() const { return selector_; }
    void setSelector(Selector selector) { selector_ = std::move(selector); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    int type_ = 0;
    std::weak_ptr<ui::Responder> target_;
    Selector selector_;
    std::string name_;
};
