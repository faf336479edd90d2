/*
 * Launches the shipped demo bundle with its image scrambled as the build does, then checks that
 * the demo script reads the image back, counts shakes and lifecycle events and answers a share
 * callback.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppController.h"
#include "engine-ext/DescrambleKey.h"
#include "engine/Director.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "sdk/crashreport/CrashReporter.h"
#include "tests/app/AppShellFixture.h"
#include "tools/scramble/ImageScrambler.h"

namespace fs = std::filesystem;
using apptest::AppShellFixture;

namespace {

// The demo bundle as the build assembles it: Resources/ with its image scrambled by the
// asset pipeline's step.
class AppShellDemoGame : public AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        std::string resources = std::string(VELLIMOR_SOURCE_DIR) + "/Resources";
        for (const char* name :
             {"main.js", "config.json", "res/tov_Config.json", "res/project.manifest"}) {
            fs::create_directories(fs::path(bundleFile(name)).parent_path());
            fs::copy_file(resources + "/" + name, bundleFile(name),
                          fs::copy_options::overwrite_existing);
        }
        std::string error;
        auto key = engine_ext::DescrambleKey::fromSettingsFile(resources + "/Settings.json", error);
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(key) << error;
        tools::ImageScrambler scrambler(*key);
        ASSERT_TRUE(scrambler.scrambleFile(
            std::string(VELLIMOR_SOURCE_DIR) + "/tools/demo-assets/demo_card.png",
            bundleFile("res/demo_card.png"), error))
            << error;
    }
};

}  // namespace

TEST_F(AppShellDemoGame, LaunchesLoadsItsScrambledImageAndAnswersShakesAndLifecycle) {
    launch();
    // The size is read from the image after descrambling, so 96x64 in the log and in the script
    // shows the scrambled file was read back.
    EXPECT_TRUE(foundation::Log::contains("demo: res/demo_card.png is 96x64"));
    EXPECT_EQ(eval("demo.textureSize"), "96x64");
    EXPECT_EQ(crashreport::CrashReporter::userIdentifier(), "10001");

    auto& app = ui::Application::shared();
    app.sendMotion(ui::MotionType::Shake);
    app.sendMotion(ui::MotionType::Shake);
    EXPECT_EQ(eval("demo.shakes + '/' + demo.bursts"), "1/2");

    // Background, then foreground and active, gives one hide followed by one show.
    app.enterBackground();
    app.enterForeground();
    app.becomeActive();
    EXPECT_EQ(eval("demo.events.join(',')"), "game_on_hide,game_on_show");
    EXPECT_TRUE(foundation::Log::contains("demo: game_on_show, manifest seeded: true"));

    eval("share_callback(2)");
    EXPECT_EQ(eval("demo.shares.join(',')"), "2");
}
