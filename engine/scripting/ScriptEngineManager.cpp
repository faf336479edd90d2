#include <utility>

#include "engine/scripting/ScriptEngineManager.h"

#include <memory>

#include "engine/scripting/ScriptingCore.h"

namespace cocos2d {

namespace {
// A plain pointer: only destroyInstance deletes it, never static destruction, so objects
// destroyed at process exit (the application's own) can still reach it safely.
ScriptEngineManager* g_manager = nullptr;
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_manager) g_manager = new ScriptEngineManager();
    return g_manager;
}

void ScriptEngineManager::destroyInstance() {
    if (!g_manager) return;
    // The script core is a singleton: the manager's engine is that instance.
    if (g_manager->engine_ && ScriptingCore::hasInstance() && g_manager->engine_ == ScriptingCore::getInstance()) ScriptingCore::destroyInstance();
    delete std::exchange(g_manager, nullptr);
}

}  // namespace cocos2d
