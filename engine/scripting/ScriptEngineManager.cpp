#include "engine/scripting/ScriptEngineManager.h"

#include <memory>

#include "engine/scripting/ScriptingCore.h"

namespace cocos2d {

namespace {
std::unique_ptr<ScriptEngineManager> g_manager;
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_manager) g_manager.reset(new ScriptEngineManager());
    return g_manager.get();
}

void ScriptEngineManager::destroyInstance() {
    if (!g_manager) return;
    // The script core is a singleton: the manager's engine is that instance.
    if (g_manager->engine_ && ScriptingCore::hasInstance() && g_manager->engine_ == ScriptingCore::getInstance()) ScriptingCore::destroyInstance();
    g_manager.reset();
}

}  // namespace cocos2d
