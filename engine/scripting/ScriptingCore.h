#pragma once
// Stands for the engine's script core (ScriptingCore) on SpiderMonkey 102: the register-callback
// list, one context with one global object, running script files and texts, calling script
// functions, and the restart of the VM. Leaves out the debugger, script bytecode caches and
// modules.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <jsapi.h>

#include "engine/scripting/JsBindingRegistry.h"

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
    bool isRunning() const { return cx_ != nullptr; }
    // Drops every script root, the proxies and type map, the global, the context and the
    // register list. JS_Init stays in force for the process.
    void cleanup();
    // The restart of the VM: cleanup, then the application launches again.
    void reset();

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

    JSContext* getGlobalContext() const { return cx_; }
    JSObject* getGlobalObject() const;

    // Writes the pending script exception to the engine log with its file and line, and clears
    // it. Nothing happens when no exception is pending.
    void reportPendingException();

    // Proxies and type map of the current VM (emptied by cleanup).
    JsBindingRegistry& bindings() { return bindings_; }

    // Keeps a script value alive until it is released or the VM is cleaned up; the key finds
    // it again. Native code holding script callbacks uses this rather than its own roots.
    uint64_t keepValue(JS::HandleValue value);
    // Answers false when the key is unknown (released, or the VM was restarted meanwhile).
    bool keptValue(uint64_t key, JS::MutableHandleValue out) const;
    void releaseValue(uint64_t key);
    // Bumped by every cleanup so holders of keys can tell a new VM from the one they knew.
    uint64_t generation() const { return generation_; }

private:
    ScriptingCore() = default;

    std::vector<sc_register_sth> registerCallbacks_;
    JSContext* cx_ = nullptr;
    std::unique_ptr<JS::PersistentRootedObject> global_;
    JsBindingRegistry bindings_;
    std::map<uint64_t, std::unique_ptr<JS::PersistentRootedValue>> kept_;
    uint64_t nextKey_ = 1;
    uint64_t generation_ = 0;
};

}  // namespace cocos2d
