#pragma once
// Stands for the engine's script engine manager: holds the script engine the engine calls into.

namespace cocos2d {

class ScriptingCore;

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    // Drops the manager together with the script engine it holds (cleaned up and destroyed).
    static void destroyInstance();

    void setScriptEngine(ScriptingCore* engine) { engine_ = engine; }
    ScriptingCore* getScriptEngine() const { return engine_; }
    void removeScriptEngine() { engine_ = nullptr; }

private:
    ScriptingCore* engine_ = nullptr;
};

}  // namespace cocos2d
