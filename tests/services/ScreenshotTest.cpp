/*
 * Tests shangCheng::screenShot, which saves a picture of the engine's OpenGL frame and of the
 * views over it under the sandbox's Documents folder, and answers the file's path. The fixture
 * builds on ServicesFixture: it wraps the engine view in a GLViewImpl and gives that to the
 * Director, so each test can clear the frame to a colour, take a screenshot and read the file back
 * through ui::Image. The cases cover the size chosen by device idiom, replacing a file of the same
 * name, leftover temporaries, names with folders, names that would leave Documents, and targets
 * that are not regular files. The path is answered even when nothing is written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "engine/Director.h"
#include "engine/GLViewImpl.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class Screenshot : public servicestest::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The engine draws into the frame buffer of an OpenGL view that wraps the engine view.
        glView = cocos2d::GLViewImpl::createWithEAGLView(
            engineView.get(), cocos2d::Size(static_cast<float>(engineView->getWidth()),
                                            static_cast<float>(engineView->getHeight())));
        // Screenshots read the frame through the Director's view, so it must be set before any
        // test calls screenShot.
        cocos2d::Director::getInstance()->setOpenGLView(glView);
    }
    static std::string documents() { return foundation::Sandbox::current().documents(); }
    static std::shared_ptr<ui::Image> readBack(const std::string& path) {
        return ui::Image::fromFile(path);
    }

    // Kept for the whole test so each case can clear the frame to its own colour before a
    // screenshot.
    std::shared_ptr<cocos2d::GLViewImpl> glView;
};

TEST_F(Screenshot, EngineFrameIsSavedInDocumentsAtThePhoneOrPadScale) {
    const struct {
        ui::UserInterfaceIdiom idiom;
        double screenScale;
        // The expected sizes round up: on a phone, 568 × 0.9 = 511.2 gives 512 and 320 × 0.9 =
        // 288; on a pad, 568 × 0.4 = 227.2 gives 228 and 320 × 0.4 = 128. The screen scale of 1 or
        // 2 changes neither.
        int width, height;  // 568 x 320 points at 0.9 or 0.4, whatever the screen's scale
    } cases[] = {
        {ui::UserInterfaceIdiom::Phone, 2, 512, 288},
        {ui::UserInterfaceIdiom::Phone, 1, 512, 288},
        {ui::UserInterfaceIdiom::Unspecified, 2, 512, 288},
        {ui::UserInterfaceIdiom::Pad, 2, 228, 128},
        {ui::UserInterfaceIdiom::Pad, 1, 228, 128},
    };
    // The colour cleared here is the one the centre pixel must show in every case, so each picture
    // comes from the rendered frame and not from a blank image.
    glView->clear(0xff20c040);
    for (const auto& c : cases) {
        ui::Device::current().setUserInterfaceIdiom(c.idiom);
        ui::Screen::main().setScale(c.screenScale);
        foundation::Log::clearCapture();
        // Every case writes the same name, so each one replaces the file left by the case before.
        std::string path = shangCheng::screenShot("shot.png", "10001");
        EXPECT_EQ(path, documents() + "/shot.png");
        // The log captures exactly one line per screenshot, and that line is the answered path.
        EXPECT_EQ(foundation::Log::captured(), std::vector<std::string>{path});
        auto image = readBack(path);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_EQ(image->pixelAt(c.width / 2, c.height / 2), ui::Color::rgb(0x20c040))
            << "the engine's rendered frame is captured";
    }
    // Each screenshot stores its user id, so only the id of the last call remains.
    EXPECT_EQ(shangCheng::rememberedUserId(), "10001");
}

TEST_F(Screenshot, SameNameTwiceKeepsOnlyTheSecondPicture) {
    glView->clear(0xffff0000);
    std::string first = shangCheng::screenShot("same.png", "1");
    glView->clear(0xff0000ff);
    std::string second = shangCheng::screenShot("same.png", "2");
    EXPECT_EQ(first, second);
    auto image = readBack(second);
    ASSERT_TRUE(image);
    // The picture is the second frame, blue, not the red one saved first under the same name.
    EXPECT_EQ(image->pixelAt(10, 10), ui::Color::blue());
    EXPECT_EQ(shangCheng::rememberedUserId(), "2") << "each screenshot replaces the user id";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(documents())) {
        (void)entry;
        ++files;
    }
    // Writing the same name twice must leave one file, with no temporary copy beside it.
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

// A screenshot killed between naming its temporary file and renaming it (or by a writer that made
// named temporaries) leaves that file; the next run's first screenshot there removes it, whatever
// picture it was for, and keeps every picture.
TEST_F(Screenshot, ATemporaryLeftByAKilledScreenshotIsGoneAfterTheNextRunsFirst) {
    // Temporaries are named after their picture plus ".tmp-" and six characters, and they must be
    // cleared whichever picture they belonged to.
    for (const char* left : {"earlier.png.tmp-Ab12Cd", "other.png.tmp-x1Y2z3"})
        std::ofstream(documents() + "/" + left) << "half a picture";
    std::ofstream(documents() + "/kept.png") << "a picture";
    shangCheng::screenShot("now.png", "3");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(documents()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Both temporaries are gone, while kept.png, which is not a temporary, survives.
    EXPECT_EQ(names, (std::vector<std::string>{"kept.png", "now.png"}));
    EXPECT_TRUE(readBack(documents() + "/now.png"));
}

TEST_F(Screenshot, NamesWithFoldersWriteIntoExistingSubFoldersOfDocuments) {
    ASSERT_TRUE(foundation::Sandbox::makeDirectories(documents() + "/sub/deeper"));
    const struct {
        const char* name;
        const char* relativePath;  // the answered path after Documents
        bool written;
    } cases[] = {
        {"sub/inner.png", "/sub/inner.png", true},
        {"sub/deeper/leaf.png", "/sub/deeper/leaf.png", true},
        {"sub//doubled.png", "/sub/doubled.png", true},
        {"./here.png", "/./here.png", true},
        {"sub/./dotted.png", "/sub/./dotted.png", true},
        {"missing/x.png", "/missing/x.png", false},
        {"sub/missing/x.png", "/sub/missing/x.png", false},
    };
    for (const auto& c : cases) {
        foundation::Log::clearCapture();
        std::string path = shangCheng::screenShot(std::string(c.name), "8");
        EXPECT_EQ(path, documents() + c.relativePath) << c.name;
        // A screenshot into a folder that does not exist writes nothing, yet its path is still
        // answered.
        EXPECT_EQ(fs::is_regular_file(path), c.written) << c.name;
        // Names that stay inside Documents must not be refused as leaving it, even with "." or a
        // doubled slash.
        EXPECT_FALSE(foundation::Log::contains("leaves Documents")) << c.name;
        if (c.written) {
            EXPECT_TRUE(readBack(path)) << c.name;
        }
    }
    // A missing folder is never created to hold a screenshot.
    EXPECT_FALSE(fs::exists(documents() + "/missing")) << "no folder is made for a screenshot";
}

// Names with "..", names that are absolute and names that point at Documents itself are all
// refused. Even "sub/../x.png", which would land inside, is refused. Each refusal is logged and
// the path built from the name is still answered: "//tmp/abs.png" collapses to "/tmp/abs.png", and
// "" gives Documents itself.
TEST_F(Screenshot, NamesThatWouldLeaveDocumentsWriteNothingButStillAnswerThePath) {
    ASSERT_TRUE(foundation::Sandbox::makeDirectories(documents() + "/sub"));
    const struct {
        const char* name;
        const char* relativePath;
    } cases[] = {
        {"../escaped.png", "/../escaped.png"},
        {"sub/../../escaped.png", "/sub/../../escaped.png"},
        {"sub/../x.png", "/sub/../x.png"},
        {"..", "/.."},
        {"sub/..", "/sub/.."},
        {".", "/."},
        {"./", "/."},
        {"", ""},
        {"/tmp/abs.png", "/tmp/abs.png"},
        {"//tmp/abs.png", "/tmp/abs.png"},
    };
    for (const auto& c : cases) {
        foundation::Log::clearCapture();
        std::string path = shangCheng::screenShot(std::string(c.name), "7");
        EXPECT_EQ(path, documents() + c.relativePath) << c.name;
        EXPECT_TRUE(foundation::Log::contains("leaves Documents")) << c.name;
    }
    // This checks that neither the name that would resolve inside Documents nor any escaping name
    // produced a file.
    EXPECT_FALSE(fs::exists(documents() + "/x.png"));
    EXPECT_FALSE(fs::exists(fs::path(documents()).parent_path() / "escaped.png"));
    EXPECT_FALSE(fs::exists("/tmp/abs.png"));
    EXPECT_FALSE(fs::exists(documents() + "/tmp"));
    EXPECT_EQ(shangCheng::rememberedUserId(), "7") << "the user id is remembered all the same";

    // A name with a NUL byte would name a different file.
    std::string withNul("a.png\0b", 7);
    // If the name were cut at its NUL it would write a.png, so the check proves the whole name was
    // refused.
    shangCheng::screenShot(withNul, "7");
    EXPECT_FALSE(fs::exists(documents() + "/a.png"));

    // A folder of Documents that is a link to a folder outside it: the name is fine, the place
    // it leads to is not.
    testsupport::TempDir outside;
    // The link is a folder name that passes the name checks, so only the real location behind it
    // can be refused.
    fs::create_directory_symlink(outside.path(), documents() + "/shots");
    foundation::Log::clearCapture();
    const std::string throughLink = documents() + "/shots/evil.png";
    EXPECT_EQ(shangCheng::screenShot("shots/evil.png", "7"), throughLink);
    EXPECT_TRUE(
        foundation::Log::contains("cannot write " + throughLink + ": outside " + documents()));
    // Nothing reached the folder outside Documents through the link.
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST_F(Screenshot, UnwritableDocumentsStillAnswerThePath) {
    fs::remove_all(documents());
    // A plain file now sits where the Documents folder should be, so the write must fail.
    std::ofstream(documents()) << "a file where the folder should be";
    std::string path = shangCheng::screenShot("shot.png", "5");
    EXPECT_EQ(path, documents() + "/shot.png");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Screenshot, WhatIsNotARegularFileIsNotReplacedAndSaysSo) {
    const std::string fifo = documents() + "/fifo.png";
    const std::string folder = documents() + "/folder.png";
    const std::string link = documents() + "/device.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    fs::create_symlink("/dev/null", link);
    glView->clear(0xff20c040);
    for (const auto& path : {fifo, folder, link}) {
        foundation::Log::clearCapture();
        // Each name is only the file name, so the answered path must equal the full path of the
        // existing non-regular file.
        EXPECT_EQ(shangCheng::screenShot(fs::path(path).filename().string(), "3"), path);
        EXPECT_TRUE(foundation::Log::contains("cannot write " + path + ": not a regular file"))
            << path;
    }
    // symlink_status checks each entry itself, not what a link points to, so this proves the fifo,
    // the folder and the link were left as they were.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}

TEST_F(Screenshot, ViewsOverTheEngineViewAreInThePicture) {
    glView->clear(0xff000000);
    auto panel = ui::View::create({0, 0, 100, 100});
    panel->setBackgroundColor(ui::Color::white());
    engineView->addSubview(panel);
    auto image = readBack(shangCheng::screenShot("layers.png", "1"));
    ASSERT_TRUE(image);
    // The panel covers 100 × 100 points, which is 90 × 90 pixels at 0.9, so pixel (45, 45) lies
    // inside it and (300, 200) lies outside it.
    EXPECT_EQ(image->pixelAt(45, 45), ui::Color::white());    // (50, 50) points at 0.9
    EXPECT_EQ(image->pixelAt(300, 200), ui::Color::black());  // the engine frame
}

}  // namespace
