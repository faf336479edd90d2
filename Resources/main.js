// The demo game: a small stand-in for the real game's scripts that exercises what the native
// shell offers them (shake callbacks, lifecycle events, the bridge, scrambled images).

var tqn = tqn || {};

var demo = {
    shakes: 0,
    bursts: 0,
    shares: [],
    events: [],
    textureSize: null
};

// Called by the native shake handler once after setRunYaoYao: "YES".
tqn.yaoYiYao = function () {
    demo.shakes += 1;
    cc.log("demo: yaoYiYao " + demo.shakes);
};

// Called by the native shake handler on every shake while setBurstAwardYaoYao: "YES".
tqn.burstAwardYaoYiYao = function () {
    demo.bursts += 1;
    cc.log("demo: burstAwardYaoYiYao " + demo.bursts);
};

// A successful share reports its platform number here.
function share_callback(platform) {
    demo.shares.push(platform);
    cc.log("demo: share_callback " + platform);
}

cc.eventManager.addCustomListener("game_on_hide", function () {
    demo.events.push("game_on_hide");
    cc.log("demo: game_on_hide");
});

cc.eventManager.addCustomListener("game_on_show", function () {
    demo.events.push("game_on_show");
    var files = jsb.fileUtils || cc.fileUtils;
    var manifest = files.getWritablePath() + "project.manifest";
    cc.log("demo: game_on_show, manifest seeded: " + files.isFileExist(manifest));
});

var bridge = jsb.reflection;
bridge.callStaticMethod("RootViewController", "setRunYaoYao:", "YES");
bridge.callStaticMethod("RootViewController", "setBurstAwardYaoYao:", "YES");
bridge.callStaticMethod("AppController", "setQVRMId:", "10001");
cc.log("demo: payment server prefix " + bridge.callStaticMethod("purchasesdk", "getDefaultHostPrefix"));

var card = cc.textureCache.addImage("res/demo_card.png");
if (card) {
    demo.textureSize = card.width + "x" + card.height;
    cc.log("demo: res/demo_card.png is " + demo.textureSize);
} else {
    cc.log("demo: res/demo_card.png could not be loaded");
}
