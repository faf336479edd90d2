#pragma once
// Stands for the platform's application-delegate protocol; every callback is optional (the
// defaults do nothing, and the answering ones say they are not implemented).

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {

class Application;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool didFinishLaunchingWithOptions(Application&, const foundation::ValueDict&) {
        return true;
    }
    virtual void willResignActive(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void didReceiveMemoryWarning(Application&) {}
    virtual void willTerminate(Application&) {}
    // The older open-URL form; used only when the newer one is not implemented.
    virtual std::optional<bool> handleOpenURL(Application&, const std::string& /*url*/) {
        return std::nullopt;
    }
    virtual std::optional<bool> openURL(Application&, const std::string& /*url*/,
                                        const std::string& /*sourceApplication*/,
                                        const foundation::Value& /*annotation*/) {
        return std::nullopt;
    }
    // The orientation mask a window may take; none means the bundle's default.
    virtual std::optional<int> supportedInterfaceOrientationsForWindow(Application&,
                                                                       Window* /*window*/) {
        return std::nullopt;
    }
};

}  // namespace ui
