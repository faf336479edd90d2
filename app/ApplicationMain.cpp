/*
 * Parses the command line and rejects any principal class other than UIApplication. It makes the
 * delegate by name, then reads and checks any scenario before the environment is prepared. The
 * shared application is then launched and tasks posted during the launch are run. After that the
 * main loop is driven by the scenario, standard-input commands or a timed run, or by loop.run when
 * none of these is given. evaluate lets simulator commands run script text in the scripting core's
 * global context.
 */
#include "app/ApplicationMain.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <jsapi.h>

#include <iostream>

#include "app/AppController.h"
#include "app/AppEnvironment.h"
#include "app/LaunchOptions.h"
#include "engine/scripting/JsBindings.h"
#include "engine/scripting/ScriptingCore.h"
#include "frameworks/runtime-src/Classes/runtime/RuntimeMessages.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Application.h"

namespace {

// Evaluates script text for the simulator and answers the result as text; a script error
// fails the command.
sim::CommandResult evaluate(const std::string& source) {
    using sim::CommandResult;
    auto* core = cocos2d::ScriptingCore::getInstance();
    JSContext* cx = core->getGlobalContext();
    // Before the script engine has a context, evaluation fails instead of running.
    if (!cx) return CommandResult::failure("the script engine is not running");
    JS::RootedValue result(cx);
    if (!core->evalString(source, &result, "(simulator)"))
        return CommandResult::failure("the script failed (see the log)");
    // A failed conversion leaves a pending exception, which is cleared so it does not reach the
    // next script call.
    JS::RootedString text(cx, JS::ToString(cx, result));
    if (!text) {
        JS_ClearPendingException(cx);
        return CommandResult::failure("the result has no text form");
    }
    // A result over the budget of script text is refused by its length, never copied.
    std::string utf8;
    if (!cocos2d::jsb_text_within_budget(cx, text, utf8, "simulator eval")) {
        JS_ClearPendingException(cx);
        return CommandResult::failure("the result has no text form within " +
                                      std::to_string(foundation::budget::kScriptTextChars) +
                                      " characters");
    }
    return CommandResult::success(utf8);
}

int launchError(const std::string& message) {
    std::cerr << "vellimor: " << message << "\n(see vellimor --help)\n";
    return ApplicationMain::kExitLaunchError;
}

}  // namespace

std::shared_ptr<ui::ApplicationDelegate> ApplicationMain::makeDelegate(
    const std::string& className) {
    if (className == "AppController") return std::make_shared<AppController>();
    return nullptr;
}

int ApplicationMain::run(int argc, char* argv[], const char* principalClassName,
                         const char* delegateClassName) {
    std::vector<std::string> args;
    // argv[0], the program name, is skipped.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return run(args, principalClassName, delegateClassName);
}

int ApplicationMain::run(const std::vector<std::string>& args, const char* principalClassName,
                         const char* delegateClassName) {
    // The runtime messages are registered here, so that the program carries them.
    runtime::registerRuntimeMessages();

    std::string error;
    auto options = LaunchOptions::parse(args, error);
    if (!options) return launchError(error);
    if (options->help) {
        std::cout << LaunchOptions::usage();
        return 0;
    }
    // A null or empty principal class name is accepted, just as "UIApplication" is.
    if (principalClassName && *principalClassName &&
        std::string(principalClassName) != "UIApplication") {
        return launchError(std::string("unknown principal class ") + principalClassName);
    }
    auto delegate = makeDelegate(delegateClassName ? delegateClassName : "");
    if (!delegate)
        return launchError(std::string("unknown delegate class ") +
                           (delegateClassName ? delegateClassName : ""));

    std::string scenarioText;
    if (!options->scenario.empty()) {
        // The scenario is read and checked before prepare, so an unreadable or malformed one exits
        // with code 2 before anything launches.
        if (auto read = sim::Simulator::readScriptFile(options->scenario, scenarioText); !read)
            return launchError(read.message);
        // A malformed line is found before the launch, not after a long run.
        if (auto checked = sim::Simulator().checkScript(scenarioText, options->scenario); !checked)
            return launchError(checked.message);
    }
    if (!AppEnvironment::prepare(*options, error)) return launchError(error);

    auto& application = ui::Application::shared();
    application.setDelegate(delegate);
    application.finishLaunching();

    auto& loop = foundation::RunLoop::main();
    // Runs tasks posted during the launch, such as link requests moved to the main thread.
    loop.runPending();

    sim::Simulator simulator;
    simulator.setOutputDirectory(options->screenshots);
    simulator.setEvalHook(evaluate);

    // Sources run in order: scenario, then stdin, then a timed run. Each later one runs only while
    // status is still 0, so a failed scenario command skips the rest and exits with 1.
    int status = 0;
    bool driven = options->exitAfterLaunch;
    if (!options->scenario.empty()) {
        driven = true;
        auto result = simulator.runScript(scenarioText, options->scenario);
        if (!result) {
            std::cerr << "vellimor: " << result.message << "\n";
            status = kExitFailedCommands;
        }
    }
    if (options->commandsFromStdin && status == 0) {
        driven = true;
        if (simulator.runInteractive(std::cin, std::cout) > 0) status = kExitFailedCommands;
    }
    if (options->runSeconds && status == 0) {
        driven = true;
        loop.runFor(foundation::seconds(*options->runSeconds));
    }
    // With --exit-after-launch alone, driven is already true, so nothing runs here and the
    // application terminates straight after the launch.
    if (!driven) loop.run();

    // terminate is called on failure too, before status is returned.
    application.terminate();
    return status;
}
