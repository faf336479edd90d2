#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

struct FieldDelegate : TextFieldDelegate {
    std::vector<std::string>* events;
    std::shared_ptr<TextField> next;  // Return moves here, as a card form does
    explicit FieldDelegate(std::vector<std::string>* e) : events(e) {}
    void textFieldDidBeginEditing(TextField& f) override {
        events->push_back("begin:" + f.placeholder());
    }
    void textFieldDidEndEditing(TextField& f) override {
        events->push_back("end:" + f.placeholder());
    }
    bool textFieldShouldReturn(TextField& f) override {
        events->push_back("return:" + f.placeholder());
        if (next && next.get() != &f) next->becomeFirstResponder();
        f.resignFirstResponder();
        return false;
    }
};

class TextFieldTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        auto& center = foundation::NotificationCenter::defaultCenter();
        for (const char* name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification}) {
            center.addObserver(this, name, [this](const foundation::Notification& n) {
                auto frame = TextField::keyboardEndFrame(n);
                events.push_back(
                    std::string(n.name == kKeyboardWillShowNotification ? "show" : "hide") +
                    (frame ? " " + frame->description() : " none"));
            });
        }
        delegate = std::make_shared<FieldDelegate>(&events);
        number = TextField::create({0, 0, 200, 30});
        number->setPlaceholder("卡号为16位");
        password = TextField::create({0, 40, 200, 30});
        password->setPlaceholder("密码为8位");
        number->setDelegate(delegate);
        password->setDelegate(delegate);
    }
    void TearDown() override {
        if (auto r = Responder::currentFirstResponder()) r->resignFirstResponder();
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        WidgetFixture::TearDown();
    }
    std::vector<std::string> events;
    std::shared_ptr<FieldDelegate> delegate;
    std::shared_ptr<TextField> number;
    std::shared_ptr<TextField> password;
};

TEST_F(TextFieldTest, KeyboardNotificationsCarryTheEndFrame) {
    Screen::main().setBounds({0, 0, 568, 320});
    TextField::setKeyboardHeight(162);
    ASSERT_TRUE(number->becomeFirstResponder());
    EXPECT_TRUE(TextField::isKeyboardVisible());
    ASSERT_TRUE(number->resignFirstResponder());
    EXPECT_FALSE(TextField::isKeyboardVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"begin:卡号为16位", "show {{0, 158}, {568, 162}}",
                                                "hide {{0, 320}, {568, 162}}", "end:卡号为16位"}));

    // A configured height is what the frame says.
    events.clear();
    TextField::setKeyboardHeight(216);
    password->becomeFirstResponder();
    EXPECT_EQ(events.at(1), "show {{0, 104}, {568, 216}}");
    TextField::setKeyboardHeight(162);
}

TEST_F(TextFieldTest, MovingBetweenFieldsKeepsTheKeyboardUp) {
    delegate->next = password;
    number->becomeFirstResponder();
    events.clear();
    EXPECT_FALSE(number->pressReturn());
    EXPECT_TRUE(password->isFirstResponder());
    EXPECT_EQ(events, (std::vector<std::string>{"return:卡号为16位", "end:卡号为16位",
                                                "begin:密码为8位", "show {{0, 158}, {568, 162}}"}));
    events.clear();
    password->pressReturn();
    EXPECT_FALSE(password->isFirstResponder());
    EXPECT_EQ(events, (std::vector<std::string>{"return:密码为8位", "hide {{0, 320}, {568, 162}}",
                                                "end:密码为8位"}));
}

TEST_F(TextFieldTest, TypingSecureEntryAndDisplayText) {
    EXPECT_EQ(number->displayText(), "卡号为16位");
    number->typeText("1234");
    number->typeText("abcd");
    EXPECT_TRUE(number->isFirstResponder());
    EXPECT_EQ(number->text(), "1234abcd");
    EXPECT_EQ(number->displayText(), "1234abcd");

    password->setSecureTextEntry(true);
    password->typeText("密码12");
    EXPECT_EQ(password->text(), "密码12");
    EXPECT_EQ(password->displayText(), "\u2022\u2022\u2022\u2022");  // one bullet per character

    // A disabled field takes neither focus nor text; a tap on an enabled one focuses it.
    auto disabled = TextField::create({0, 0, 200, 30});
    disabled->setEnabled(false);
    disabled->typeText("x");
    EXPECT_EQ(disabled->text(), "");
    showView(disabled);
    EXPECT_EQ(tap(*disabled), nullptr);
    EXPECT_TRUE(password->isFirstResponder());
    showView(number);
    EXPECT_EQ(tap(*number), number);
    EXPECT_TRUE(number->isFirstResponder());

    // Without a delegate Return answers yes and changes nothing.
    auto plain = TextField::create();
    EXPECT_TRUE(plain->pressReturn());
}

TEST_F(TextFieldTest, AFieldLeavingItsWindowGivesUpTheFocusAndTheKeyboardHides) {
    // A card screen pushed on a navigation stack: a form view holding the focused field.
    struct Screens {
        std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
        std::shared_ptr<ViewController> first = std::make_shared<ViewController>();
        std::shared_ptr<ViewController> card = std::make_shared<ViewController>();
        std::shared_ptr<NavigationController> nav;
        std::shared_ptr<View> form = View::create({0, 0, 300, 100});
    };
    struct Case {
        const char* name;
        std::function<void(Screens&)> leave;
        bool staysFocused;
    };
    const Case cases[] = {
        {"Back pops the card screen",
         [this](Screens& s) {
             s.nav->popViewControllerAnimated(true);
             advance(0.35);
         },
         false},
        {"the navigation is dismissed",
         [](Screens& s) { s.root->dismissViewControllerAnimated(false); }, false},
        {"the form is removed", [](Screens& s) { s.form->removeFromSuperview(); }, false},
        {"the form moves into a view in no window",
         [](Screens& s) { View::create()->addSubview(s.form); }, false},
        {"the field is removed", [this](Screens&) { number->removeFromSuperview(); }, false},
        {"the form moves within the window",
         [](Screens& s) { s.nav->view()->addSubview(s.form); }, true},
    };
    for (const auto& c : cases) {
        Screens s;
        s.nav = NavigationController::create(s.first);
        auto window = showWindow(s.root);
        s.root->presentViewController(s.nav, false);
        s.nav->pushViewController(s.card, false);
        s.card->view()->addSubview(s.form);
        s.form->addSubview(number);
        ASSERT_TRUE(number->becomeFirstResponder()) << c.name;
        events.clear();

        c.leave(s);
        loop->runPending();
        EXPECT_EQ(number->isFirstResponder(), c.staysFocused) << c.name;
        EXPECT_EQ(TextField::isKeyboardVisible(), c.staysFocused) << c.name;
        auto left = std::vector<std::string>{"hide {{0, 320}, {568, 162}}", "end:卡号为16位"};
        EXPECT_EQ(events, c.staysFocused ? std::vector<std::string>{} : left) << c.name;
        if (auto r = Responder::currentFirstResponder()) r->resignFirstResponder();
    }
}

TEST_F(TextFieldTest, EndFrameOfOtherNotificationsIsNone) {
    foundation::Notification bad{kKeyboardWillShowNotification, nullptr, {}};
    EXPECT_FALSE(TextField::keyboardEndFrame(bad));
    bad.userInfo[kKeyboardFrameEndUserInfoKey] = foundation::ValueList{1, 2, "x", 4};
    EXPECT_FALSE(TextField::keyboardEndFrame(bad));
    bad.userInfo[kKeyboardFrameEndUserInfoKey] = foundation::ValueList{1, 2, 3, 4};
    EXPECT_EQ(TextField::keyboardEndFrame(bad), (Rect{1, 2, 3, 4}));
}

}  // namespace
