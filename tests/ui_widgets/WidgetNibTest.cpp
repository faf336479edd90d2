/*
 * Tests that NibLoader builds toolkit widgets from nib JSON text. Properties reach each widget,
 * outlets and actions connect to the owner passed in, and whole numbers beyond int are clamped.
 * Bad values fail the load with an error that names the problem, and every toolkit class is
 * registered under its name with its superclass. Before each test the fixture registers NibOwner
 * as "WidgetNibOwner" with its "btnClicked:" action, so a nib action aimed at "owner" reaches
 * NibOwner::clicked. Tests read the built objects back through first<T>() and viewWithIdentifier.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/NibRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

// The owner handed to the loader. clicks and lastSender record each action call, so a test can
// check that a tap reached it and from which sender.
struct NibOwner : Responder, TextFieldDelegate {
    // Returns the same name SetUp registers the type under.
    std::string className() const override { return "WidgetNibOwner"; }
    int clicks = 0;
    NibRegistry::Object lastSender;
    void clicked(const NibRegistry::Object& sender) {
        ++clicks;
        lastSender = sender;
    }
};

class WidgetNibTest : public widgettest::WidgetFixture {
protected:
    // Registration follows the base set-up on every test. The chained action call binds the
    // "btnClicked:" selector to NibOwner::clicked.
    void SetUp() override {
        WidgetFixture::SetUp();
        NibRegistry::shared()
            .registerType<NibOwner>("WidgetNibOwner", "", false)
            .action("btnClicked:", &NibOwner::clicked);
    }
};

TEST_F(WidgetNibTest, WidgetsAreMadeWithTheirPropertiesAndActions) {
    // An 8x8 all-red PNG named btn_pay in the fixture's bundle folder. The nib also asks for
    // btn_pay_sel, which is never drawn, to exercise a missing image.
    makePng("btn_pay", 8, 8, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
    });
    // The ActivityIndicator has no frame. The TextField's delegate outlet and the Button's
    // touchUpInside action both name "owner", which resolves to the object passed to loadText.
    const char* nib = R"({
      "objects": [
        {"class": "View", "id": "root", "frame": [0, 0, 300, 200], "subviews": [
          {"class": "Label", "id": "title", "frame": [0, 0, 100, 20],
           "properties": {"text": "游戏支付", "textColor": "#FF0000", "fontSize": 11,
                          "numberOfLines": 0, "textAlignment": "center"}},
          {"class": "Button", "id": "buy", "frame": [0, 30, 100, 40],
           "properties": {"title": "支付", "selectedTitle": "已选", "backgroundImage": "btn_pay",
                          "highlightedBackgroundImage": "btn_pay_sel"},
           "actions": [{"selector": "btnClicked:", "target": "owner", "event": "touchUpInside"}]},
          {"class": "TextField", "id": "pass", "frame": [0, 80, 100, 30],
           "properties": {"placeholder": "密码", "secureTextEntry": true},
           "outlets": {"delegate": "owner"}},
          {"class": "ImageView", "id": "bg", "frame": [0, 120, 10, 10],
           "properties": {"image": "btn_pay", "contentMode": "scaleAspectFit"}},
          {"class": "TableView", "id": "list", "frame": [150, 0, 150, 200],
           "properties": {"rowHeight": 42, "separatorColor": "#00000000"}},
          {"class": "ActivityIndicator", "id": "spin", "properties": {"style": "gray"}}
        ]}
      ]
    })";
    auto owner = std::make_shared<NibOwner>();
    auto result = NibLoader::loadText(nib, "WidgetNib", owner);
    // result tests false when the load fails, and its error text is then streamed into the failure
    // message.
    ASSERT_TRUE(result) << result.error;
    // The nib's only top-level object is the root view, so first<View>() yields it.
    auto root = result.first<View>();
    ASSERT_TRUE(root);

    auto title = std::dynamic_pointer_cast<Label>(root->viewWithIdentifier("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "游戏支付");
    // The colour "#FF0000" must compare equal to Color::red().
    EXPECT_EQ(title->textColor(), Color::red());
    EXPECT_EQ(title->font().size, 11);
    EXPECT_EQ(title->numberOfLines(), 0);
    EXPECT_EQ(title->textAlignment(), TextAlignment::Center);

    auto buy = std::dynamic_pointer_cast<Button>(root->viewWithIdentifier("buy"));
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->title(), "支付");
    // "selectedTitle" sets the title for ControlStateSelected, while "title" is what title()
    // returns with no state.
    EXPECT_EQ(buy->title(ControlStateSelected), "已选");
    ASSERT_TRUE(buy->backgroundImage());
    EXPECT_EQ(buy->backgroundImage()->name(), "btn_pay");
    EXPECT_FALSE(buy->backgroundImage(ControlStateHighlighted));  // missing: none, logged
    EXPECT_TRUE(foundation::Log::contains("btn_pay_sel"));
    // The view is shown before tapping. tap is expected to return the button itself, and that
    // single tap must call clicked once with the button as sender.
    showView(root);
    EXPECT_EQ(tap(*buy), buy);
    EXPECT_EQ(owner->clicks, 1);
    EXPECT_EQ(owner->lastSender, buy);

    auto pass = std::dynamic_pointer_cast<TextField>(root->viewWithIdentifier("pass"));
    ASSERT_TRUE(pass);
    EXPECT_TRUE(pass->isSecureTextEntry());
    // Compared as TextFieldDelegate pointers because NibOwner has two bases, and its
    // TextFieldDelegate part need not share the object's address.
    EXPECT_EQ(pass->delegate().get(), static_cast<TextFieldDelegate*>(owner.get()));

    auto bg = std::dynamic_pointer_cast<ImageView>(root->viewWithIdentifier("bg"));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->contentMode(), ContentMode::ScaleAspectFit);
    EXPECT_TRUE(bg->image());

    auto list = std::dynamic_pointer_cast<TableView>(root->viewWithIdentifier("list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rowHeight(), 42);
    // The all-zero colour string must count as clear.
    EXPECT_TRUE(list->separatorColor().isClear());

    auto spin = std::dynamic_pointer_cast<ActivityIndicator>(root->viewWithIdentifier("spin"));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->style(), ActivityIndicatorStyle::Gray);
}

// Each value is written into both tag and numberOfLines. 4294967297 is 2^32 + 1, beyond int, and
// clamps to INT_MAX. Its negative clamps to INT_MIN, 1e300 clamps to INT_MAX, and 3 passes through
// unchanged.
TEST_F(WidgetNibTest, WholeNumberPropertiesHoldToTheIntRange) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {{"4294967297", INT_MAX}, {"-4294967297", INT_MIN}, {"1e300", INT_MAX}, {"3", 3}};
    for (const auto& c : cases) {
        std::string nib =
            std::string(R"({"objects": [{"class": "Label", "id": "l", "properties": {"tag": )") +
            c.value + R"(, "numberOfLines": )" + c.value + "}}]}";
        auto result = NibLoader::loadText(nib, "Whole", std::make_shared<NibOwner>());
        ASSERT_TRUE(result) << result.error;
        auto label = result.first<Label>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->tag(), c.expected) << c.value;
        // A negative line count is no limit.
        EXPECT_EQ(label->numberOfLines(), std::max(c.expected, 0)) << c.value;
    }
}

// Each case is a one-object nib whose load must fail with an error containing the fragment. The
// fragments are loose. The bad alignment "middle" must produce an error mentioning "left". The
// Button action on event valueChanged needs only the id "b" in its error.
TEST_F(WidgetNibTest, BadPropertyValuesAreClearErrors) {
    struct Case {
        const char* object;
        const char* fragment;
    } cases[] = {
        {R"({"class": "Label", "id": "l", "properties": {"text": 5}})", "text"},
        {R"({"class": "Label", "id": "l", "properties": {"textAlignment": "middle"}})", "left"},
        {R"({"class": "Button", "id": "b", "properties": {"titleColor": "red"}})", "colour"},
        {R"({"class": "ActivityIndicator", "id": "a", "properties": {"style": 3}})", "gray"},
        {R"({"class": "TextField", "id": "f", "properties": {"placeholder": 1}})",
         "\"placeholder\": expects a text"},
        {R"({"class": "TextField", "id": "f", "properties": {"textColor": "blue"}})",
         "expects a colour"},
        {R"({"class": "Button", "id": "b", "properties": {"enabled": "yes"}})",
         "\"enabled\": expects a number"},
        {R"({"class": "View", "id": "v", "properties": {"hidden": "yes"}})",
         "\"hidden\": expects a boolean"},
        {R"({"class": "ScrollView", "id": "s", "properties": {"contentSize": [1]}})",
         "expects a size"},
        {R"({"class": "ScrollView", "id": "s", "properties": {"contentSize": [1, true]}})",
         "\"contentSize\": expects a size"},
        {R"({"class": "ScrollView", "id": "s", "properties": {"contentSize": [1, 2, 3]}})",
         "\"contentSize\": expects a size"},
        {R"({"class": "ScrollView", "id": "s", "properties": {"contentSize": [-1, 2]}})",
         "\"contentSize\": expects a size"},
        {R"({"class": "ScrollView", "id": "s", "properties": {"contentSize": [1e200, 2]}})",
         "\"contentSize\": expects a size"},
        {R"({"class": "Label", "id": "l", "properties": {"fontSize": 1e200}})",
         "\"fontSize\": expects a font size from 0 to 10000"},
        {R"({"class": "Label", "id": "l", "properties": {"fontSize": 10001}})",
         "\"fontSize\": expects a font size"},
        {R"({"class": "Button", "id": "b", "properties": {"fontSize": -3}})",
         "\"fontSize\": expects a font size"},
        {R"({"class": "TextField", "id": "f", "properties": {"fontSize": "14"}})",
         "\"fontSize\": expects a font size"},
        {R"({"class": "Button", "id": "b", "actions": [{"selector": "btnClicked:", "target": "owner", "event": "valueChanged"}]})",
         "b"},
        // Plain numbers that reach layout and drawing hold to the geometry's range.
        {R"({"class": "TableView", "id": "t", "properties": {"rowHeight": 1e200}})",
         "\"rowHeight\": expects a length from 0 to 100000"},
        {R"({"class": "TableView", "id": "t", "properties": {"rowHeight": -44}})",
         "\"rowHeight\": expects a length"},
        {R"({"class": "TableView", "id": "t", "properties": {"rowHeight": true}})",
         "\"rowHeight\": expects a length"},
        {R"({"class": "View", "id": "v", "properties": {"alpha": 1e308}})",
         "\"alpha\": expects a number from -100000 to 100000"},
        {R"({"class": "View", "id": "v", "properties": {"zPosition": -1e200}})",
         "\"zPosition\": expects a number"},
    };
    // The object is wrapped in an objects array to make a whole nib. A fresh owner each time
    // leaves the bad value as the only cause of failure.
    for (const auto& c : cases) {
        std::string nib = std::string(R"({"objects": [)") + c.object + "]}";
        auto result = NibLoader::loadText(nib, "Bad", std::make_shared<NibOwner>());
        EXPECT_FALSE(result) << c.object;
        EXPECT_NE(result.error.find(c.fragment), std::string::npos) << result.error;
    }
    // The ends of each range are values like any other.
    const char* atTheEnds[] = {
        R"({"class": "Label", "id": "l", "properties": {"fontSize": 10000}})",
        R"({"class": "Button", "id": "b", "properties": {"fontSize": 0}})",
        R"({"class": "TableView", "id": "t", "properties": {"rowHeight": 100000}})",
        R"({"class": "View", "id": "v", "properties": {"zPosition": -100000}})",
    };
    // The endpoints, 10000 and 0 for fontSize, 100000 for rowHeight and -100000 for zPosition,
    // must all load, so each range is inclusive.
    for (const char* object : atTheEnds) {
        std::string nib = std::string(R"({"objects": [)") + object + "]}";
        auto result = NibLoader::loadText(nib, "Edge", std::make_shared<NibOwner>());
        EXPECT_TRUE(result) << result.error;
    }
}

// Each mode name is loaded on a Label with no id. SCOPED_TRACE names the mode in any failure.
TEST_F(WidgetNibTest, EachLineBreakModeNameGivesItsMode) {
    const std::pair<const char*, LineBreakMode> modes[] = {
        {"wordWrap", LineBreakMode::WordWrap},
        {"charWrap", LineBreakMode::CharWrap},
        {"clip", LineBreakMode::Clip},
        {"truncateHead", LineBreakMode::TruncateHead},
        {"truncateTail", LineBreakMode::TruncateTail},
        {"truncateMiddle", LineBreakMode::TruncateMiddle},
    };
    for (const auto& [name, mode] : modes) {
        SCOPED_TRACE(name);
        // The nib refers to no owner, so nullptr is passed as the owner.
        auto result = NibLoader::loadText(
            std::string(R"({"objects": [{"class": "Label", "properties": {"lineBreakMode": ")") +
                name + R"("}}]})",
            "Modes", nullptr);
        ASSERT_TRUE(result) << result.error;
        auto label = result.first<Label>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->lineBreakMode(), mode);
    }
}

// For each toolkit class, the registry must find it by name and record the listed superclass,
// which is empty for View and ViewController. Its factory must make an object that reports the
// same name, and classOf must map that object back to the entry of that name.
TEST_F(WidgetNibTest, EachToolkitClassIsMadeUnderItsOwnNameBelowItsSuperclass) {
    const std::pair<const char*, const char*> classes[] = {
        {"View", ""},
        {"ViewController", ""},
        {"NavigationController", "ViewController"},
        {"Label", "View"},
        {"Button", "View"},
        {"ImageView", "View"},
        {"TextField", "View"},
        {"ScrollView", "View"},
        {"TableView", "ScrollView"},
        {"TableViewCell", "View"},
        {"ActivityIndicator", "View"},
        {"WebView", "View"},
    };
    // The same shared registry that the fixture registers NibOwner in.
    auto& registry = NibRegistry::shared();
    for (const auto& [name, superclass] : classes) {
        auto cls = registry.find(name);
        ASSERT_TRUE(cls) << name;
        EXPECT_EQ(cls->superclass, superclass) << name;
        ASSERT_TRUE(cls->factory) << name;
        auto object = cls->factory();
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->className(), name);
        ASSERT_TRUE(registry.classOf(*object)) << name;
        EXPECT_EQ(registry.classOf(*object)->name, name);
    }
}

}  // namespace
