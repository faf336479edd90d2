#include "engine/scripting/EngineBindings.h"
#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;

namespace {

class EventTest : public EngineTestFixture {};

TEST_F(EventTest, NativeListenersByPriorityWithUserDataAndRemovalDuringDispatch) {
    EventDispatcher d;
    std::vector<std::string> seen;
    int payload = 42;
    std::shared_ptr<EventListenerCustom> late;
    auto second = EventListenerCustom::create("e", [&](EventCustom* ev) {
        seen.push_back("second:" + std::to_string(*static_cast<int*>(ev->getUserData())));
        d.removeEventListener(late);  // removed before its turn: not called
    });
    d.addEventListenerWithFixedPriority(second, 1);
    // Lower priority first, whatever the adding order.
    d.addEventListenerWithFixedPriority(
        EventListenerCustom::create("e", [&](EventCustom* ev) { seen.push_back("first:" + ev->getEventName()); }), -1);
    late = d.addCustomEventListener("e", [&](EventCustom*) { seen.push_back("late"); });
    d.addCustomEventListener("other", [&](EventCustom*) { seen.push_back("other"); });
    d.dispatchCustomEvent("e", &payload);
    EXPECT_EQ(seen, (std::vector<std::string>{"first:e", "second:42"}));
    EXPECT_EQ(d.listenerCount("e"), 2u);
    d.removeCustomEventListeners("e");
    seen.clear();
    d.dispatchCustomEvent("e", &payload);
    EXPECT_TRUE(seen.empty());
}

TEST_F(EventTest, CustomEventsReachScriptListeners) {
    startScripts({registerCoreClasses, registerCoreExtras});
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "var got = [];"
        "var l = cc.eventManager.addCustomListener('game_on_hide', function (e) {"
        "  got.push(e.getEventName() + ':' + e.getUserData()); });"
        "cc.eventManager.addCustomListener('game_on_show', function (e) { got.push('show'); });"));
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    int nativeData = 1;
    dispatcher->dispatchCustomEvent("game_on_hide");
    dispatcher->dispatchCustomEvent("game_on_show", &nativeData);  // native data is not shown to scripts
    EXPECT_EQ(eval("got.join(',')"), "game_on_hide:null,show");

    // From script, with data; then removed.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("cc.eventManager.dispatchCustomEvent('game_on_hide', 7);"));
    EXPECT_EQ(eval("got[2]"), "game_on_hide:7");
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("cc.eventManager.removeListener(l);"));
    dispatcher->dispatchCustomEvent("game_on_hide");
    EXPECT_EQ(eval("got.length"), "3");
    EXPECT_EQ(dispatcher->listenerCount("game_on_hide"), 0u);

    // A throwing listener is reported and does not stop the others.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "cc.eventManager.addCustomListener('x', function () { throw new Error('listener broke'); });"
        "cc.eventManager.addCustomListener('x', function () { got.push('after'); });"));
    dispatcher->dispatchCustomEvent("x");
    EXPECT_TRUE(logged("listener broke"));
    EXPECT_EQ(eval("got[got.length - 1]"), "after");
}

TEST_F(EventTest, ScriptListenersOfAnEndedVmAreNotCalled) {
    startScripts({registerCoreClasses, registerCoreExtras});
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "cc.eventManager.addCustomListener('game_on_show', function () { cc.log('old listener'); });"));
    ScriptingCore::getInstance()->cleanup();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_show");
    EXPECT_FALSE(logged("old listener"));
}

}  // namespace
