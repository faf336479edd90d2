#pragma once
// Stands for the platform's responder: first-responder status and motion events passed up the
// responder chain; leaves out touch-event methods, input views and the edit menu.

#include <memory>
#include <string>

namespace ui {

enum class MotionType { None, Shake };

class NibRegistry;

// Names a class once: className() answers the name, NibRegistry::add registers the class under
// it, and the class defines registerNibClass in its own file.
#define UI_NIB_CLASS(Name)                                            \
    using NibSelf = Name;                                             \
    static constexpr const char* kClassName = #Name;                  \
    std::string className() const override { return kClassName; }     \
    static void registerNibClass(NibRegistry& registry)

class Responder : public std::enable_shared_from_this<Responder> {
public:
    virtual ~Responder() = default;

    // The class name nibs and tree dumps use; each subclass answers its own.
    virtual std::string className() const { return "Responder"; }
    // Called on every object of a nib once all of its connections are made.
    virtual void awakeFromNib() {}

    // The next object up the chain: a view's controller or superview, a controller's view's
    // superview (or its presenter); none at the top.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Takes first-responder status from the current holder; answers whether it did.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<Responder> currentFirstResponder();
    // Drops the first responder without telling it (a reset between tests).
    static void clearFirstResponder();

    // Default: passed on to the next responder, as the platform does.
    virtual void motionBegan(MotionType motion);
    virtual void motionEnded(MotionType motion);

    // Called when this object gains or loses first-responder status (keyboard hooks).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

}  // namespace ui
