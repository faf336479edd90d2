// The engine's boot script: the small script-side layer over the native modules.
// Runs after the 23 registrations and before the game's entry script.

var cc = cc || {};
var jsb = jsb || {};

cc.sys = cc.sys || {};
cc.sys.isNative = true;
cc.sys.os = "Linux";

cc.game = cc.game || {};
// The VM goes down at the next frame and the application launches again.
cc.game.restart = function () {
    __restartVM();
};

// Runs fn for each event named eventName until the returned listener is removed.
cc.game.on = function (eventName, fn) {
    return cc.eventManager.addCustomListener(eventName, fn);
};
