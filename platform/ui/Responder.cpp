#include "platform/ui/Responder.h"

namespace ui {

namespace {
// The application's single first responder (the key window's, as only one window takes keys).
std::weak_ptr<Responder> g_firstResponder;
}  // namespace

std::shared_ptr<Responder> Responder::currentFirstResponder() { return g_firstResponder.lock(); }

void Responder::clearFirstResponder() { g_firstResponder.reset(); }

bool Responder::becomeFirstResponder() {
    auto current = g_firstResponder.lock();
    if (current.get() == this) return true;
    if (!canBecomeFirstResponder()) return false;
    auto me = weak_from_this().lock();
    if (!me) return false;  // only shared objects take part in the chain
    if (current && !current->resignFirstResponder()) return false;
    g_firstResponder = me;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    if (g_firstResponder.lock().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    g_firstResponder.reset();
    didResignFirstResponder();
    return true;
}

bool Responder::isFirstResponder() const { return g_firstResponder.lock().get() == this; }

void Responder::motionBegan(MotionType motion) {
    if (auto next = nextResponder()) next->motionBegan(motion);
}

void Responder::motionEnded(MotionType motion) {
    if (auto next = nextResponder()) next->motionEnded(motion);
}

}  // namespace ui
