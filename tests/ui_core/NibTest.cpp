/*
 * Tests loading nibs: JSON descriptions of object trees that NibLoader turns into views and
 * connects to an owner through outlets and actions registered in NibRegistry. registerTestClasses
 * adds the test types, with their outlets and actions, before each test. Each case then loads from
 * a controller's nib name, from text, from a Value or from a file, and checks the built views or
 * the error. A failed load returns no objects and an error naming the nib. The cases cover unknown
 * names, malformed values, outlets that break the tree rules, frame ranges, damaged text and
 * oversized files.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/foundation/Sandbox.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/NibRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

using namespace ui;

class TestPanel : public View {
public:
    std::string className() const override { return "TestPanel"; }
    // Records box as it stands at wake time, so a test can tell whether the outlet was connected
    // before awakeFromNib ran.
    void awakeFromNib() override { boxAtWake = box; }
    std::shared_ptr<View> box;
    std::shared_ptr<View> boxAtWake;
    // Registered as an outlet, so the loader connects it to the owner when there is one and leaves
    // it empty otherwise.
    std::weak_ptr<Responder> owner;
};

class TestOwner : public ViewController {
public:
    // Gives the controller its nib name, so the view is loaded from that nib on first access.
    TestOwner() : ViewController("TestScreen") {}
    std::string className() const override { return "TestOwner"; }
    // The action registered as closeClicked:. It counts calls and keeps the sender, so the test
    // can check which control fired.
    void closeClicked(const NibRegistry::Object& sender) {
        ++closes;
        lastSender = sender;
    }
    std::shared_ptr<Label> titleLabel;
    std::weak_ptr<Button> closeButton;
    int closes = 0;
    NibRegistry::Object lastSender;
};

// Holds its parts as the payment alert and the card form do: strongly, and lays them out.
class TestHolder : public View {
public:
    std::string className() const override { return "TestHolder"; }
    std::shared_ptr<View> alertContainer, iconContainer;
    std::shared_ptr<View> viewCardNum, viewCardPass, bottomLabel;
    std::weak_ptr<View> host;  // a reference, not a part: it may point anywhere
};

// Named only by its registration: className() is the inherited "View".
class UnnamedTarget : public View {
public:
    // Registered as ping:. A button's target of this type is resolved through its registration,
    // since className() answers View.
    void ping(const NibRegistry::Object&) { ++pings; }
    int pings = 0;
};

// Each type is registered under a name with its base class. Outlets bind to shared and weak
// members alike, and actions bind to member functions that take the sender.
void registerTestClasses() {
    auto& registry = NibRegistry::shared();
    registry.registerType<TestPanel>("TestPanel", "View")
        .outlet("box", &TestPanel::box)
        .outlet("owner", &TestPanel::owner);
    registry.registerType<TestHolder>("TestHolder", "View")
        .outlet("alertContainer", &TestHolder::alertContainer)
        .outlet("iconContainer", &TestHolder::iconContainer)
        .outlet("viewCardNum", &TestHolder::viewCardNum)
        .outlet("viewCardPass", &TestHolder::viewCardPass)
        .outlet("bottomLabel", &TestHolder::bottomLabel)
        .outlet("host", &TestHolder::host);
    registry.registerType<UnnamedTarget>("UnnamedTarget", "View")
        .action("ping:", &UnnamedTarget::ping);
    registry.registerType<TestOwner>("TestOwner", "ViewController", false)
        .outlet("titleLabel", &TestOwner::titleLabel)
        .outlet("closeButton", &TestOwner::closeButton)
        .action("closeClicked:", &TestOwner::closeClicked);
}

class NibTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Registration runs before each test, so every load sees the test types.
        registerTestClasses();
    }
};

TEST_F(NibTest, ControllerViewComesFromItsNibWithOutletsAndActions) {
    auto owner = std::make_shared<TestOwner>();
    // Constructing the controller does not read its nib.
    EXPECT_FALSE(owner->isViewLoaded()) << "the nib is read on first need";
    // The first call to view() loads the controller's nib and connects the owner's outlets and
    // actions.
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
    // The owner outlet points back at the controller that loaded the nib.
    EXPECT_EQ(panel->owner.lock(), owner);

    // Firing the button's event reaches closeClicked on the owner through the action the nib set
    // up.
    close->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(owner->closes, 1);
    EXPECT_EQ(owner->lastSender, close);
}

TEST_F(NibTest, NoOwnerLeavesOwnerConnectionsOut) {
    // With no owner, owner outlets and actions aimed at the owner are skipped, but the nib still
    // loads.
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
    // The close button got no action, because its target was the absent owner.
    EXPECT_EQ(close->actionCount(ControlEvent::TouchUpInside), 0u);
}

TEST_F(NibTest, EachKindOfErrorNamesTheNibAndTheObjectAndLoadsNothing) {
    // A nib that cannot be found still fails with the nib's name in the error.
    auto missing = NibLoader::load("NoSuchNib", nullptr);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("nib \"NoSuchNib\""), std::string::npos) << missing.error;

    // Each case pairs a nib text with a fragment its error must contain, or with null when it must
    // load. Object errors name the object's id; owner-outlet errors name the owner or the outlet.
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"objects": [ {"class": "Nope", "id": "a"} ]})",
         "object \"a\": unknown class \"Nope\""},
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
        {R"({"objects": [ {"class": "View", "id": "v", "frame": [1, 2]} ]})",
         "object \"v\": \"frame\""},
        {R"({"objects": [ {"class": "View", "id": "v", "frame": [1, 2, 3, true]} ]})",
         "object \"v\": \"frame\""},
        {R"({"objects": [ {"class": "View", "id": "v", "frame": [1, 2, 3, 4, 5]} ]})",
         "object \"v\": \"frame\""},
        {R"({"objects": [ {"class": "View", "id": "v", "properties": {"backgroundColor": [1, 0, 0, true]}} ]})",
         "object \"v\": property \"backgroundColor\": expects a colour"},
        {R"({"objects": [ {"class": "View", "id": "v", "properties": {"backgroundColor": [false, 0, 0]}} ]})",
         "object \"v\": property \"backgroundColor\": expects a colour"},
        {R"({"objects": [ {"class": "View", "id": "v", "properties": {"backgroundColor": [1, 0, 0, 1, 0]}} ]})",
         "object \"v\": property \"backgroundColor\": expects a colour"},
        {R"({"objects": [ {"class": "View", "id": "v"}, {"class": "View", "id": "v"} ]})",
         "object \"v\": the id is used twice"},
        {R"({"objects": [ {"class": "Label", "id": "l"} ], "ownerOutlets": {"closeButton": "l"}})",
         "outlet \"closeButton\" does not take a Label"},
        {R"({"objects": [ {"class": "View", "id": "v"} ], "ownerOutlets": {"nothing": "v"}})",
         "object \"owner\": unknown outlet \"nothing\""},
        {R"({"objects": [ {"class": "View"} ]})", nullptr},
        // An action target found by its registered type, though its className() says "View".
        {R"({"objects": [ {"class": "UnnamedTarget", "id": "t"},
             {"class": "Button", "id": "b", "actions": [ {"selector": "ping:", "target": "t"} ]} ]})",
         nullptr},
        {R"({"objects": {}})", "\"objects\" must be a list"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"objects": [ )", "not valid JSON"},
    };
    // Each case gets a fresh owner, so no case sees outlets or a view left by another.
    for (const auto& c : cases) {
        auto owner = std::make_shared<TestOwner>();
        auto result = NibLoader::loadText(c.json, "Broken", owner);
        // A null expectation marks a case that must load: an object with no id, and a button whose
        // target is found by its registered type.
        if (!c.expected) {
            EXPECT_TRUE(result) << c.json << ": " << result.error;
            continue;
        }
        EXPECT_FALSE(result) << c.json;
        // Failure builds nothing: the result holds no objects, even where earlier objects in the
        // text were valid.
        EXPECT_TRUE(result.objects.empty());
        EXPECT_NE(result.error.find("nib \"Broken\""), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.expected), std::string::npos)
            << "expected: " << c.expected << "\n   got: " << result.error;
    }
}

// A holder's parts lie inside it, each in one place; references such as a delegate may point
// anywhere.
TEST_F(NibTest, OutletsAndSubviewsMustFormATree) {
    // "%s" is the holder's outlets; the tree is holder > box > {icons, row}, beside a top-level
    // view "other".
    const std::string shape = R"({"objects": [
        {"class": "TestHolder", "id": "holder", "outlets": {%s}, "subviews": [
          {"class": "View", "id": "box", "subviews": [
            {"class": "View", "id": "icons"}, {"class": "View", "id": "row"} ]} ]},
        {"class": "View", "id": "other"} ]})";
    // Each case fills in the holder's outlets; a null error means the nib must load. Strong
    // outlets must point at distinct views inside the holder's subtree. host is weak, so it may
    // point at the holder itself or at the unrelated "other".
    struct Case {
        const char* outlets;
        const char* error;  // null: loads
    } cases[] = {
        {R"("alertContainer": "box", "iconContainer": "icons", "host": "holder")", nullptr},
        {R"("viewCardNum": "row", "viewCardPass": "icons", "bottomLabel": "box", "host": "other")",
         nullptr},
        {R"("alertContainer": "holder")", "outlet \"alertContainer\" points at its own object"},
        {R"("alertContainer": "box", "iconContainer": "holder")",
         "outlet \"iconContainer\" points at its own object"},
        {R"("bottomLabel": "holder")", "outlet \"bottomLabel\" points at its own object"},
        {R"("viewCardNum": "other")",
         "outlet \"viewCardNum\" points at \"other\", which lies outside it"},
        {R"("viewCardNum": "row", "viewCardPass": "row")",
         "outlet \"viewCardPass\" and outlet \"viewCardNum\" point at the same view \"row\""},
        {R"("alertContainer": "icons", "iconContainer": "icons")",
         "outlet \"iconContainer\" and outlet \"alertContainer\" point at the same view \"icons\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outlets);
        std::string text = shape;
        // Replaces the two characters of the %s marker with the case's outlet list.
        text.replace(text.find("%s"), 2, c.outlets);
        auto result = NibLoader::loadText(text, "Tree", nullptr);
        if (!c.error) {
            ASSERT_TRUE(result) << result.error;
            continue;
        }
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.objects.empty());
        // Every tree error is reported against the holder whose outlets break the rule.
        EXPECT_NE(result.error.find("nib \"Tree\": object \"holder\": "), std::string::npos)
            << result.error;
        // When two outlets share a view, the error names the outlet listed second first, then the
        // earlier one.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }

    // A part above its holder: the row's own part is the view that holds it.
    auto ancestor = NibLoader::loadText(R"({"objects": [
        {"class": "TestHolder", "id": "form", "subviews": [
          {"class": "TestHolder", "id": "row", "outlets": {"viewCardNum": "form"}} ]} ]})",
                                        "Tree", nullptr);
    // The inner holder's outlet points up at its own ancestor. The error names the row that holds
    // the outlet, not the form.
    EXPECT_FALSE(ancestor);
    EXPECT_NE(ancestor.error.find(
                  "object \"row\": outlet \"viewCardNum\" points at its ancestor \"form\" where a "
                  "subview is expected"),
              std::string::npos)
        << ancestor.error;
}

// Frames hold numbers a screen can use: finite, not beyond the bound, no negative size.
TEST_F(NibTest, FramesOutsideSaneRangesAreRefused) {
    using V = foundation::Value;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The bound is inclusive: frames at -max and max load, while max + 1 and -max - 1 do not.
    const double max = NibRegistry::kMaxCoordinate;
    struct Case {
        Rect frame;
        bool loads;
    } cases[] = {
        {{0, 0, 568, 320}, true},     {{-max, -max, max, max}, true}, {{0, 0, 0, 0}, true},
        {{-20, -10, 40, 30}, true},  // off the top left, as a slide-in panel starts
        {{0, 0, 1e200, 30}, false},   {{0, 0, -5, -5}, false},        {{0, 0, 1e308, 1e308}, false},
        {{0, 0, max + 1, 10}, false}, {{-max - 1, 0, 10, 10}, false}, {{0, max * 2, 10, 10}, false},
        {{0, 0, -0.5, 10}, false},    {{0, 0, 10, inf}, false},       {{-inf, 0, 10, 10}, false},
        {{nan, 0, 10, 10}, false},    {{0, 0, nan, 10}, false},
    };
    // Each frame is wrapped as a four-number list in a one-button nib and loaded as a Value. This
    // skips JSON text, which cannot express infinity or NaN.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.description());
        V frame(foundation::ValueList{V(c.frame.origin.x), V(c.frame.origin.y),
                                      V(c.frame.size.width), V(c.frame.size.height)});
        V nib(foundation::ValueDict{
            {"objects", V(foundation::ValueList{V(foundation::ValueDict{
                            {"class", V("Button")}, {"id", V("b")}, {"frame", frame}})})}});
        auto result = NibLoader::loadValue(nib, "Frames", nullptr);
        EXPECT_EQ(bool(result), c.loads) << result.error;
        if (c.loads) {
            // A frame that loads is kept exactly, zero size and negative origin included.
            EXPECT_EQ(result.first<View>()->frame(), c.frame);
        } else {
            // Every refusal, whether for size, sign, infinity or NaN, shares this prefix naming
            // the button.
            EXPECT_NE(result.error.find("nib \"Frames\": object \"b\": \"frame\" must be"),
                      std::string::npos)
                << result.error;
        }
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
    // titleLabel and view come before the failing action in the text, yet the owner is left as it
    // was: no label and no loaded view.
    EXPECT_FALSE(result);
    EXPECT_FALSE(owner->titleLabel);
    EXPECT_FALSE(owner->isViewLoaded());
}

TEST_F(NibTest, ControllerWithABrokenNibFallsBackToAPlainViewAndSaysWhy) {
    struct Broken : ViewController {
        Broken() : ViewController("NoSuchNib") {}
    };
    // The nib cannot be found, so view() builds a plain View and logs the nib's error instead of
    // returning null.
    auto controller = std::make_shared<Broken>();
    ASSERT_TRUE(controller->view());
    EXPECT_EQ(controller->view()->className(), "View");
    EXPECT_TRUE(foundation::Log::contains("nib \"NoSuchNib\""));
}

// A bundle file damaged in one text: that text shows U+FFFD where the bad bytes were and the
// screen is still built, the way a damaged settings or defaults string is read.
TEST_F(NibTest, TextThatIsNotUtf8IsReadAsReplacementAndTheNibLoads) {
    // Each string is a malformed sequence placed in the label text between "pay" and "now".
    for (const char* bad : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xE4\xB8", "\x01"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bad)));
        const std::string text =
            R"({"objects": [ {"class": "Label", "id": "l", "properties": {"text": "pay)" +
            std::string(bad) + R"(now"}} ]})";
        auto result = NibLoader::loadText(text, "Damaged", nullptr);
        ASSERT_TRUE(result) << result.error;
        auto label = result.first<Label>();
        ASSERT_TRUE(label);
        // rfind from position 0 tests for a prefix: the text must start with "pay" followed by the
        // replacement character.
        EXPECT_EQ(label->text().rfind("pay\xEF\xBF\xBD", 0), 0u) << label->text();
        // Beyond the first replacement, the middle is left unchecked; the end must still read
        // "now".
        EXPECT_EQ(label->text().substr(label->text().size() - 3), "now");
    }
}

// Each object of a nib becomes a live view many times its text's size: a damaged nib file far
// larger than any screen's is refused by its size, with the nib's error line, and builds nothing.
TEST_F(NibTest, FileOverTheNibBoundIsRefusedBeforeAnyViewIsBuilt) {
    testsupport::TempDir dir;
    // Builds a root view with the given number of plain subviews. Each entry after the first adds
    // 17 bytes.
    auto nibOf = [](size_t views) {
        std::string text = R"({"objects": [ {"class": "View", "id": "root", "subviews": [)";
        for (size_t i = 0; i < views; ++i)
            text += i ? R"(,{"class":"View"})" : R"({"class":"View"})";
        return text + "]} ]}";
    };
    const std::string small = nibOf(100);
    // kMaxFileBytes / 16 subviews at 17 bytes each exceed kMaxFileBytes. For example, a bound of
    // 1600 gives 100 subviews and over 1699 bytes; the assertion below confirms the file is over
    // the bound.
    std::string large = nibOf(NibLoader::kMaxFileBytes / 16);
    ASSERT_GT(large.size(), NibLoader::kMaxFileBytes);
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(dir.file("Small.json"), small));
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(dir.file("Large.json"), large));

    auto loaded = NibLoader::loadFile(dir.file("Small.json"), "Small", nullptr);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.first<View>()->subviews().size(), 100u);

    // The large file is refused by its size before any parsing, so no view is built.
    auto refused = NibLoader::loadFile(dir.file("Large.json"), "Large", nullptr);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.objects.empty());
    // The error is exact: the nib's name, the full path and the reason.
    EXPECT_EQ(refused.error,
              "nib \"Large\": cannot read " + dir.file("Large.json") + " (too large)");
}

// Colours come from hex strings with or without an alpha pair, or from lists of fractional
// components. Names, wrong lengths, non-hex digits, bare numbers and a component of 2 are refused.
TEST(NibRegistryValues, ColoursAndRectangles) {
    using V = foundation::Value;
    EXPECT_EQ(NibRegistry::colorFromValue(V("#FF0000")), Color::red());
    // The fourth pair sets alpha, here 128 / 255.
    EXPECT_EQ(NibRegistry::colorFromValue(V("#00000080"))->a, 128 / 255.0);
    EXPECT_EQ(NibRegistry::colorFromValue(V(foundation::ValueList{V(0.5), V(0.5), V(0.5)})),
              (Color{0.5, 0.5, 0.5, 1}));
    for (const V& bad :
         {V("red"), V("#12345"), V("#GG0000"), V(3), V(foundation::ValueList{V(2), V(0), V(0)})}) {
        EXPECT_FALSE(NibRegistry::colorFromValue(bad)) << bad.description();
    }
    EXPECT_EQ(NibRegistry::rectFromValue(V(foundation::ValueList{V(1), V(2), V(3), V(4)})),
              (Rect{1, 2, 3, 4}));
    // A rectangle needs four numbers; one string among them refuses the whole value.
    EXPECT_FALSE(NibRegistry::rectFromValue(V(foundation::ValueList{V(1), V("2"), V(3), V(4)})));
}

}  // namespace
