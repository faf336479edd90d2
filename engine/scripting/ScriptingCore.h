#pragma once
// Stands for the engine's script core (ScriptingCore) on SpiderMonkey 102: the register-callback
// list, one VM (context, global object and its state, see ScriptVm), running script files and
// texts, calling script functions, and the restart of the VM. Leaves out the debugger, script
// bytecode caches and modules.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <jsapi.h>

#include "engine/scripting/JsBindingRegistry.h"
#include "engine/scripting/ScriptVm.h"

namespace cocos2d {

// A registration callback: fills the global object with a module's namespace or classes.
using sc_register_sth = void (*)(JSContext* cx, JS::HandleObject global);

class ScriptingCore {
public:
    static ScriptingCore* getInstance();
    // Cleans the VM up and drops the instance (process exit, tests).
    static void destroyInstance();
    static bool hasInstance();
    ~ScriptingCore();
    ScriptingCore(const ScriptingCore&) = delete;
    ScriptingCore& operator=(const ScriptingCore&) = delete;

    void addRegisterCallback(sc_register_sth callback);
    size_t registerCallbackCount() const { return registerCallbacks_.size(); }

    // Creates the context and the global object, then runs the register callbacks in list
    // order. A second start without cleanup does nothing and answers true.
    bool start();
    bool isRunning() const { return vm_ != nullptr; }
    // Drops the VM with everything it holds (kept values go inert, pending promise jobs are
    // dropped unrun) and the register list. JS_Init stays in force for the process.
    void cleanup();
    // The restart of the VM: cleanup, then the application launches again.
    void reset();

    // Every entry into scripts below runs the promise jobs queued meanwhile before it returns.

    // Runs a script file found through FileUtils and read through its whole-file reader.
    // Compile and run errors go to the engine log with file and line; answers success.
    bool runScript(const std::string& path);
    // Evaluates text in the global object; errors are logged like those of script files.
    bool evalString(const std::string& source);
    bool evalString(const std::string& source, JS::MutableHandleValue outVal,
                    const char* filename = "(eval)");
    // Calls owner[name](args...) when owner is an object with a function under that name.
    // Answers false when there is none, or when the call threw (the error is logged).
    bool executeFunctionWithOwner(JS::HandleValue owner, const char* name, const JS::HandleValueArray& args,
                                  JS::MutableHandleValue retVal);
    bool executeFunctionWithOwner(JS::HandleValue owner, const char* name, const JS::HandleValueArray& args);

    JSContext* getGlobalContext() const { return vm_ ? vm_->context() : nullptr; }
    JSObject* getGlobalObject() const { return vm_ ? vm_->global() : nullptr; }
    // The running VM's state; null when not started.
    ScriptVm* vm() const { return vm_.get(); }

    // Writes the pending script exception to the engine log with its file and line, and clears
    // it. Nothing happens when no exception is pending.
    void reportPendingException();
    // Runs the promise jobs queued since the last entry (the per-frame update); nothing while
    // a script is running.
    void runPendingJobs();

    // Proxies and type map of the current VM (empty while none runs).
    JsBindingRegistry& bindings() { return vm_ ? vm_->bindings() : noBindings_; }

private:
    ScriptingCore() = default;

    std::vector<sc_register_sth> registerCallbacks_;
    std::unique_ptr<ScriptVm> vm_;
    JsBindingRegistry noBindings_;  // stays empty: nothing pairs without a VM
};

}  // namespace cocos2d
