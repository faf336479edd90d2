// The process entry of the vellimor application. There is no autorelease pool on this
// platform: objects are released by their owners.

#include "app/ApplicationMain.h"
#include "frameworks/runtime-src/Classes/AppDelegate.h"

// The engine's application object exists before main and goes at process exit.
static AppDelegate s_sharedApplication;

int main(int argc, char* argv[]) { return UIApplicationMain(argc, argv, nullptr, "AppController"); }
