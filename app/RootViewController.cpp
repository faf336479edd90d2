/*
 * Keeps two process-wide text flags that scripts set through the reflection bridge, and reads them
 * when the device reports a motion. A "YES" run flag makes one call of tqn.yaoYiYao and is then
 * switched to "NO". A "YES" burst flag calls tqn.burstAwardYaoYiYao on every motion until a script
 * changes it. The orientation overrides all follow LaunchConfig's landscape setting, and a
 * finished rotation passes the engine view's new size to the application.
 */
#include "app/RootViewController.h"

#include "app/CCEAGLView.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLViewImpl.h"
#include "engine/scripting/ReflectionBridge.h"
#include "engine/scripting/ScriptingCore.h"
#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "platform/foundation/Log.h"

namespace {

// Process-wide, as the scripts arm them once and shakes read them for the rest of the run.
std::optional<std::string>& runYaoYao() {
    // Function-local, so the optional is built on first use and starts empty; resetFlags empties
    // it again.
    static std::optional<std::string> flag;
    return flag;
}

std::optional<std::string>& burstAwardYaoYao() {
    static std::optional<std::string> flag;
    return flag;
}

// Only the exact text "YES" arms a flag; "yes", "" or an absent flag do not.
bool isYes(const std::optional<std::string>& flag) {
    return flag && *flag == RootViewController::kYes;
}

void evaluate(const char* script) { cocos2d::ScriptingCore::getInstance()->evalString(script); }

// A call without an argument yields an empty string, so setRunYaoYao with no argument disarms the
// flag rather than leaving it unset.
std::string textArgument(const std::vector<foundation::Value>& args) {
    return args.empty() ? std::string() : args[0].stringValue();
}

}  // namespace

void RootViewController::setRunYaoYao(const std::string& text) {
    foundation::Log::format("$$$$$$$$$$$$setRunYaoYao%s", text.c_str());
    auto& flag = runYaoYao();
    if (!flag) flag.emplace();
    *flag = text;
    foundation::Log::format("$$$$$$$$$$$$setRunYaoYao%s", flag->c_str());
}

void RootViewController::setBurstAwardYaoYao(const std::string& text) {
    auto& flag = burstAwardYaoYao();
    if (!flag) flag.emplace();
    *flag = text;
}

void RootViewController::registerClassMethods() {
    using Result = cocos2d::ReflectionBridge::Result;
    auto& bridge = cocos2d::ReflectionBridge::instance();
    // The trailing colon marks the selector's one argument; any extra arguments are ignored.
    bridge.registerClassMethod("RootViewController", "setRunYaoYao:", [](const auto& args) {
        setRunYaoYao(textArgument(args));
        return Result::nothing();
    });
    bridge.registerClassMethod("RootViewController", "setBurstAwardYaoYao:", [](const auto& args) {
        setBurstAwardYaoYao(textArgument(args));
        return Result::nothing();
    });
}

std::optional<std::string> RootViewController::runYaoYaoFlag() { return runYaoYao(); }

std::optional<std::string> RootViewController::burstAwardYaoYaoFlag() { return burstAwardYaoYao(); }

void RootViewController::resetFlags() {
    runYaoYao().reset();
    burstAwardYaoYao().reset();
}

bool RootViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    if (LaunchConfig::getInstance()->isLandscape()) {
        return orientation == ui::InterfaceOrientation::LandscapeRight ||
               orientation == ui::InterfaceOrientation::LandscapeLeft;
    }
    return orientation == ui::InterfaceOrientation::Portrait ||
           orientation == ui::InterfaceOrientation::PortraitUpsideDown;
}

int RootViewController::supportedInterfaceOrientations() const {
    if (LaunchConfig::getInstance()->isLandscape()) return ui::kOrientationMaskLandscape;
    return ui::kOrientationMaskPortrait | ui::kOrientationMaskPortraitUpsideDown;
}

// Portrait games never rotate automatically, whatever shouldAutorotateToInterfaceOrientation
// answers.
bool RootViewController::shouldAutorotate() const {
    return LaunchConfig::getInstance()->isLandscape();
}

void RootViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
    ui::ViewController::didRotateFromInterfaceOrientation(from);
    auto* glView =
        dynamic_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView());
    // Without an engine GL view of this implementation, or before it has its platform view, there
    // is no size to report.
    if (!glView || !glView->getEAGLView()) return;
    auto* platformView = static_cast<CCEAGLView*>(glView->getEAGLView());
    if (auto* app = cocos2d::Application::getInstance()) {
        app->applicationScreenSizeChanged(platformView->getWidth(), platformView->getHeight());
    }
}

void RootViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // canBecomeFirstResponder answers true, so the controller can take first responder and receive
    // the motions handled in motionBegan.
    becomeFirstResponder();
}

void RootViewController::motionBegan(ui::MotionType) {
    auto& run = runYaoYao();
    if (isYes(run)) {
        foundation::Log::format("$$$$$$$$$$$$手机摇一摇!!!!!!!%s", run->c_str());
        evaluate("tqn.yaoYiYao()");
        // After the evaluation: a re-arm made by the script function itself is overwritten.
        *run = kNo;
    }
    // This flag is never reset here, so each shake calls the burst function while the text stays
    // "YES"; on the same shake it runs after the run flag's call.
    if (isYes(burstAwardYaoYao())) evaluate("tqn.burstAwardYaoYiYao()");
}
