#include <algorithm>
#include <cmath>
#include <map>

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
        EventListenerCustom::create(
            "e", [&](EventCustom* ev) { seen.push_back("first:" + ev->getEventName()); }),
        -1);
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
    dispatcher->dispatchCustomEvent("game_on_show",
                                    &nativeData);  // native data is not shown to scripts
    EXPECT_EQ(eval("got.join(',')"), "game_on_hide:null,show");

    // From script, with data; then removed.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "cc.eventManager.dispatchCustomEvent('game_on_hide', 7);"));
    EXPECT_EQ(eval("got[2]"), "game_on_hide:7");
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("cc.eventManager.removeListener(l);"));
    dispatcher->dispatchCustomEvent("game_on_hide");
    EXPECT_EQ(eval("got.length"), "3");
    EXPECT_EQ(dispatcher->listenerCount("game_on_hide"), 0u);

    // A throwing listener is reported and does not stop the others.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "cc.eventManager.addCustomListener('x', function () { throw new Error('listener broke'); "
        "});"
        "cc.eventManager.addCustomListener('x', function () { got.push('after'); });"));
    dispatcher->dispatchCustomEvent("x");
    EXPECT_TRUE(logged("listener broke"));
    EXPECT_EQ(eval("got[got.length - 1]"), "after");
}

TEST_F(EventTest, ScriptListenersOfAnEndedVmAreNotCalled) {
    startScripts({registerCoreClasses, registerCoreExtras});
    ASSERT_TRUE(
        ScriptingCore::getInstance()->evalString("cc.eventManager.addCustomListener('game_on_show',"
                                                 " function () { cc.log('old listener'); });"));
    ScriptingCore::getInstance()->cleanup();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_show");
    EXPECT_FALSE(logged("old listener"));
}

// Listeners run by priority, then in adding order; one added by a callback waits for the next
// dispatch, one removed by a callback is not reached, and a stopped event reaches no later one.
TEST_F(EventTest, OrderHoldsThroughAddingRemovingAndStoppingDuringADispatch) {
    EventDispatcher d;
    std::string seen;
    bool stopAtB = false;
    std::map<char, std::shared_ptr<EventListenerCustom>> byName;
    auto add = [&](char name, int priority, std::function<void(EventCustom*)> also = {}) {
        auto l = EventListenerCustom::create("e", [&, name, also](EventCustom* ev) {
            seen += name;
            if (also) also(ev);
        });
        d.addEventListenerWithFixedPriority(l, priority);
        byName[name] = l;
    };
    add('a', 1, [&](EventCustom*) {
        add('f', -5);
        d.removeEventListener(byName['c']);
    });
    add('b', -1, [&](EventCustom* ev) {
        if (stopAtB) ev->stopPropagation();
    });
    add('c', 1);
    add('d', 2);
    add('e', -1);
    add('g', 1);
    d.dispatchCustomEvent("e");
    EXPECT_EQ(seen, "beagd");
    seen.clear();
    byName['a']->setEnabled(false);
    d.dispatchCustomEvent("e");
    EXPECT_EQ(seen, "fbegd");
    seen.clear();
    stopAtB = true;
    d.dispatchCustomEvent("e");
    EXPECT_EQ(seen, "fb");
}

// The listener count table: adding costs a constant, so the work that keeps the listeners in
// order grows with their count; the list is sorted once, by the dispatch that finds it changed.
TEST_F(EventTest, ListenerCountTableAddsInLinearWork) {
    startScripts({registerCoreClasses, registerCoreExtras});
    auto* d = Director::getInstance()->getEventDispatcher();
    for (const int n : {10000, 20000, 40000}) {
        SCOPED_TRACE(n);
        d->removeAllEventListeners();
        // From script, every one at the scripts' priority: in order as added, never sorted.
        uint64_t comparisons = d->comparisons();
        const uint64_t sorts = d->sorts();
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
            "var got = []; for (var i = 0; i < " + std::to_string(n) +
            "; ++i) (function (k) { cc.eventManager.addCustomListener('tick', function () { "
            "got.push(k); }); })(i);"));
        EXPECT_LE(d->comparisons() - comparisons, static_cast<uint64_t>(n));
        d->dispatchCustomEvent("tick");
        EXPECT_EQ(d->sorts(), sorts);
        EXPECT_EQ(eval("got.length"), std::to_string(n));
        EXPECT_EQ(eval("got.every(function (k, i) { return k === i; })"), "true");

        // From native code at mixed priorities: no sort while adding, one at the next dispatch.
        d->removeAllEventListeners();
        comparisons = d->comparisons();
        std::vector<std::pair<int, int>> order;  // priority, adding index
        for (int i = 0; i < n; ++i) {
            const int priority = (i * 7) % 5 - 2;
            d->addEventListenerWithFixedPriority(
                EventListenerCustom::create(
                    "mixed",
                    [&order, priority, i](EventCustom*) { order.emplace_back(priority, i); }),
                priority);
        }
        EXPECT_LE(d->comparisons() - comparisons, static_cast<uint64_t>(n));
        EXPECT_EQ(d->sorts(), sorts);
        comparisons = d->comparisons();
        d->dispatchCustomEvent("mixed");
        d->dispatchCustomEvent("mixed");
        EXPECT_EQ(d->sorts(), sorts + 1);
        EXPECT_LE(d->comparisons() - comparisons, static_cast<uint64_t>(3 * n * std::log2(n)));
        ASSERT_EQ(order.size(), static_cast<size_t>(2 * n));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.begin() + n));
        EXPECT_TRUE(std::equal(order.begin(), order.begin() + n, order.begin() + n));
    }
}

}  // namespace
