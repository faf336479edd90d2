#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/NibRegistry.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

using namespace ui;

class TestPanel : public View {
public:
    std::string className() const override { return "TestPanel"; }
    void awakeFromNib() override { boxAtWake = box; }
    std::shared_ptr<View> box;
    std::shared_ptr<View> boxAtWake;
    std::weak_ptr<Responder> owner;
};

class TestOwner : public ViewController {
public:
    TestOwner() : ViewController("TestScreen") {}
    std::string className() const override { return "TestOwner"; }
    void closeClicked(const NibRegistry::Object& sender) {
        ++closes;
        lastSender = sender;
    }
    std::shared_ptr<Label> titleLabel;
    std::weak_ptr<Button> closeButton;
    int closes = 0;
    NibRegistry::Object lastSender;
};

void registerTestClasses() {
    auto& registry = NibRegistry::shared();
    registry.registerType<TestPanel>("TestPanel", "View")
        .outlet("box", &TestPanel::box)
        .outlet("owner", &TestPanel::owner);
    registry.registerType<TestOwner>("TestOwner", "ViewController", false)
        .outlet("titleLabel", &TestOwner::titleLabel)
        .outlet("closeButton", &TestOwner::closeButton)
        .action("closeClicked:", &TestOwner::closeClicked);
}

class NibTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        registerTestClasses();
    }
};

TEST_F(NibTest, ControllerViewComesFromItsNibWithOutletsAndActions) {
    auto owner = std::make_shared<TestOwner>();
    EXPECT_FALSE(owner->isViewLoaded()) << "the nib is read on first need";
    auto view = owner->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->identifier(), "root");
    EXPECT_EQ(view->backgroundColor(), Color::rgb(0x202830));
    ASSERT_TRUE(owner->titleLabel);
    EXPECT_EQ(owner->titleLabel->text(), "Hello");
    EXPECT_EQ(owner->titleLabel->superview(), view);
    auto close = owner->closeButton.lock();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->frame(), (Rect{500, 10, 60, 30}));

    auto panel = std::dynamic_pointer_cast<TestPanel>(view->viewWithIdentifier("panel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->box, view->viewWithTag(7));
    EXPECT_TRUE(panel->box->isHidden());
    EXPECT_EQ(panel->boxAtWake, panel->box) << "awakeFromNib comes after the connections";
    EXPECT_EQ(panel->owner.lock(), owner);

    close->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(owner->closes, 1);
    EXPECT_EQ(owner->lastSender, close);
}

TEST_F(NibTest, NoOwnerLeavesOwnerConnectionsOut) {
    auto result = NibLoader::load("TestScreen", nullptr);
    ASSERT_TRUE(result) << result.error;
    auto root = result.first<View>();
    ASSERT_TRUE(root);
    auto panel = std::dynamic_pointer_cast<TestPanel>(root->viewWithIdentifier("panel"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->box);
    EXPECT_TRUE(panel->owner.expired());
    auto close = std::dynamic_pointer_cast<Button>(root->viewWithIdentifier("close"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->actionCount(ControlEvent::TouchUpInside), 0u);
}

TEST_F(NibTest, EachKindOfErrorNamesTheNibAndTheObjectAndLoadsNothing) {
    auto missing = NibLoader::load("NoSuchNib", nullptr);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("nib \"NoSuchNib\""), std::string::npos) << missing.error;

    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"objects": [ {"class": "Nope", "id": "a"} ]})", "object \"a\": unknown class \"Nope\""},
        {R"({"objects": [ {"class": "View", "id": "a", "outlets": {"box": "a"}} ]})",
         "object \"a\": unknown outlet \"box\""},
        {R"({"objects": [ {"class": "TestPanel", "id": "a", "outlets": {"box": "zz"}} ]})",
         "object \"a\": no object with id \"zz\""},
        {R"({"objects": [ {"class": "Button", "id": "b",
             "actions": [ {"selector": "noSuch:", "target": "owner"} ]} ]})",
         "object \"b\": unknown action \"noSuch:\" of class \"TestOwner\""},
        {R"({"objects": [ {"class": "View", "id": "v",
             "actions": [ {"selector": "closeClicked:", "target": "owner"} ]} ]})",
         "object \"v\": class \"View\" sends no actions"},
        {R"({"objects": [ {"class": "View", "id": "v", "properties": {"alpha": "x"}} ]})",
         "object \"v\": property \"alpha\""},
        {R"({"objects": [ {"class": "View", "id": "v", "properties": {"colour": 1}} ]})",
         "object \"v\": unknown property \"colour\""},
        {R"({"objects": [ {"class": "View", "id": "v", "frame": [1, 2]} ]})", "object \"v\": \"frame\""},
        {R"({"objects": [ {"class": "View", "id": "v"}, {"class": "View", "id": "v"} ]})",
         "object \"v\": the id is used twice"},
        {R"({"objects": [ {"class": "Label", "id": "l"} ], "ownerOutlets": {"closeButton": "l"}})",
         "outlet \"closeButton\" does not take a Label"},
        {R"({"objects": [ {"class": "View", "id": "v"} ], "ownerOutlets": {"nothing": "v"}})",
         "object \"owner\": unknown outlet \"nothing\""},
        {R"({"objects": [ {"class": "View"} ]})", nullptr},
        {R"({"objects": {}})", "\"objects\" must be a list"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"objects": [ )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        auto owner = std::make_shared<TestOwner>();
        auto result = NibLoader::loadText(c.json, "Broken", owner);
        if (!c.expected) {
            EXPECT_TRUE(result) << c.json << ": " << result.error;
            continue;
        }
        EXPECT_FALSE(result) << c.json;
        EXPECT_TRUE(result.objects.empty());
        EXPECT_NE(result.error.find("nib \"Broken\""), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos)
            << "expected: " << c.expected << "\n   got: " << result.error;
    }
}

TEST_F(NibTest, AFailingNibNeverHandsHalfItsOutletsToTheOwner) {
    auto owner = std::make_shared<TestOwner>();
    // The good owner outlet comes first in the file; the bad action is found later.
    auto result = NibLoader::loadText(
        R"({"objects": [
              {"class": "Label", "id": "l"},
              {"class": "Button", "id": "b", "actions": [{"selector": "missing:", "target": "owner"}]}
            ],
            "ownerOutlets": {"titleLabel": "l", "view": "l"}})",
        "Half", owner);
    EXPECT_FALSE(result);
    EXPECT_FALSE(owner->titleLabel);
    EXPECT_FALSE(owner->isViewLoaded());
}

TEST_F(NibTest, ControllerWithABrokenNibFallsBackToAPlainViewAndSaysWhy) {
    struct Broken : ViewController {
        Broken() : ViewController("NoSuchNib") {}
    };
    auto controller = std::make_shared<Broken>();
    ASSERT_TRUE(controller->view());
    EXPECT_EQ(controller->view()->className(), "View");
    EXPECT_TRUE(foundation::Log::contains("nib \"NoSuchNib\""));
}

TEST(NibRegistryValues, ColoursAndRectangles) {
    using V = foundation::Value;
    EXPECT_EQ(NibRegistry::colorFromValue(V("#FF0000")), Color::red());
    EXPECT_EQ(NibRegistry::colorFromValue(V("#00000080"))->a, 128 / 255.0);
    EXPECT_EQ(NibRegistry::colorFromValue(V(foundation::ValueList{V(0.5), V(0.5), V(0.5)})),
              (Color{0.5, 0.5, 0.5, 1}));
    for (const V& bad : {V("red"), V("#12345"), V("#GG0000"), V(3),
                         V(foundation::ValueList{V(2), V(0), V(0)})}) {
        EXPECT_FALSE(NibRegistry::colorFromValue(bad)) << bad.description();
    }
    EXPECT_EQ(NibRegistry::rectFromValue(V(foundation::ValueList{V(1), V(2), V(3), V(4)})),
              (Rect{1, 2, 3, 4}));
    EXPECT_FALSE(NibRegistry::rectFromValue(V(foundation::ValueList{V(1), V("2"), V(3), V(4)})));
}

}  // namespace
