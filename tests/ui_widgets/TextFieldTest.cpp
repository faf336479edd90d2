/*
 * Tests text field focus, keyboard notifications, character limits and delegate calls. The fixture
 * observes the keyboard show and hide notifications and records each with its end frame in events.
 * The shared FieldDelegate pushes begin, end and return entries into the same vector, so a test
 * checks one interleaved order of delegate calls and notifications. Both fields are tagged in
 * events by their placeholders. TearDown drops any first responder before removing the observer,
 * since both the responder and the default center are shared across tests.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

// Records each callback as its kind plus the field's placeholder.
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
        // The next field becomes first responder before this one resigns, which keeps the keyboard
        // up. The identity check stops a field whose next is itself from being focused and then
        // resigned at once.
        if (next && next.get() != &f) next->becomeFirstResponder();
        f.resignFirstResponder();
        // Returning false is what pressReturn reports, as opposed to true when there is no
        // delegate.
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
                // keyboardEndFrame is empty when the notification lacks a usable frame; the entry
                // then ends in "none".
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
        // Focus is process-wide, so a field left focused would carry its state and keyboard into
        // the next test.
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
    // With the screen 320 high and the keyboard 162 high, the shown frame starts at y 320 - 162 =
    // 158, and the hidden one starts at the bottom edge, y 320. Show follows begin, and hide
    // precedes end.
    EXPECT_EQ(events, (std::vector<std::string>{"begin:卡号为16位", "show {{0, 158}, {568, 162}}",
                                                "hide {{0, 320}, {568, 162}}", "end:卡号为16位"}));

    // A configured height is what the frame says.
    events.clear();
    TextField::setKeyboardHeight(216);
    password->becomeFirstResponder();
    // Index 1 skips the begin entry. The frame starts at y 320 - 216 = 104.
    EXPECT_EQ(events.at(1), "show {{0, 104}, {568, 216}}");
    // The height is a class-wide setting, and other tests expect frames 162 high.
    TextField::setKeyboardHeight(162);
}

TEST_F(TextFieldTest, MovingBetweenFieldsKeepsTheKeyboardUp) {
    delegate->next = password;
    number->becomeFirstResponder();
    events.clear();
    // The old field ends before the new one begins, and no hide comes between them.
    EXPECT_FALSE(number->pressReturn());
    EXPECT_TRUE(password->isFirstResponder());
    EXPECT_EQ(events, (std::vector<std::string>{"return:卡号为16位", "end:卡号为16位",
                                                "begin:密码为8位", "show {{0, 158}, {568, 162}}"}));
    events.clear();
    // next is password itself here, so the delegate only resigns, giving hide and then end.
    password->pressReturn();
    EXPECT_FALSE(password->isFirstResponder());
    EXPECT_EQ(events, (std::vector<std::string>{"return:密码为8位", "hide {{0, 320}, {568, 162}}",
                                                "end:密码为8位"}));
}

TEST_F(TextFieldTest, TypingSecureEntryAndDisplayText) {
    // An empty field displays its placeholder.
    EXPECT_EQ(number->displayText(), "卡号为16位");
    // Typing focuses the field, as checked below.
    number->typeText("1234");
    number->typeText("abcd");
    EXPECT_TRUE(number->isFirstResponder());
    EXPECT_EQ(number->text(), "1234abcd");
    EXPECT_EQ(number->displayText(), "1234abcd");

    password->setSecureTextEntry(true);
    password->typeText("密码12");
    EXPECT_EQ(password->text(), "密码12");
    // The text is 8 bytes of UTF-8 but 4 characters, and the bullets follow the character count.
    EXPECT_EQ(password->displayText(), "\u2022\u2022\u2022\u2022");  // one bullet per character

    // A disabled field takes neither focus nor text; a tap on an enabled one focuses it.
    auto disabled = TextField::create({0, 0, 200, 30});
    disabled->setEnabled(false);
    disabled->typeText("x");
    EXPECT_EQ(disabled->text(), "");
    showView(disabled);
    EXPECT_EQ(tap(*disabled), nullptr);
    // Focus stays where the typing at password left it.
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
             // The animated pop needs time to run before the card's view leaves the window.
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
        // The card's view, and the form in it, are in the window only while the card is on top of
        // a stack presented from the root.
        s.nav = NavigationController::create(s.first);
        auto window = showWindow(s.root);
        s.root->presentViewController(s.nav, false);
        s.nav->pushViewController(s.card, false);
        s.card->view()->addSubview(s.form);
        s.form->addSubview(number);
        ASSERT_TRUE(number->becomeFirstResponder()) << c.name;
        events.clear();

        c.leave(s);
        // Deferred work runs here, so focus changes queued by the move are seen.
        loop->runPending();
        EXPECT_EQ(number->isFirstResponder(), c.staysFocused) << c.name;
        EXPECT_EQ(TextField::isKeyboardVisible(), c.staysFocused) << c.name;
        // Leaving the window gives hide before end, the same order as an explicit resign.
        auto left = std::vector<std::string>{"hide {{0, 320}, {568, 162}}", "end:卡号为16位"};
        EXPECT_EQ(events, c.staysFocused ? std::vector<std::string>{} : left) << c.name;
        // Each case focuses afresh, so leftover focus is dropped first.
        if (auto r = Responder::currentFirstResponder()) r->resignFirstResponder();
    }
}

using widgettest::characters;
using widgettest::repeated;

// A field holds at most its budget of characters, as a keyboard stops taking keys once the
// field is full: at the edge the budget is taken and one more character refused, whether it is
// typed with the simulator's command, set, or typed at once with the rest.
TEST_F(TextFieldTest, AFieldTakesItsBudgetOfCharactersAndRefusesOneMore) {
    constexpr size_t kBudget = TextField::kMaxCharacters;
    number->setIdentifier("cardNumField");
    showView(number);
    sim::Simulator simulator;
    struct Piece {
        const char* name;
        std::string character;
    };
    // These are 1, 3 and 4 bytes in UTF-8, so the budget counts characters rather than bytes.
    const Piece pieces[] = {{"digits", "7"}, {"Chinese", "支"}, {"a four-byte character", "😀"}};
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.name);
        const std::string full = repeated(piece.character, kBudget);
        number->setText("");
        ASSERT_TRUE(simulator.type("cardNumField", full));
        EXPECT_EQ(number->text(), full);
        // Cleared so the check below sees only the refusal logged by this piece.
        foundation::Log::clearCapture();
        EXPECT_FALSE(number->typeText(piece.character));
        // The simulator's command succeeds even though the field keeps nothing of it.
        EXPECT_TRUE(simulator.type("cardNumField", piece.character)) << "the command still runs";
        EXPECT_EQ(number->text(), full) << "one more is refused";
        // The expected text names 1024, which must agree with the budget the field reports.
        EXPECT_TRUE(foundation::Log::contains("TextField #cardNumField: holds at most 1024"));

        number->setText("");
        // Typed text longer than the budget is cut at a character boundary, to exactly full.
        ASSERT_TRUE(simulator.type("cardNumField", full + piece.character));
        EXPECT_EQ(number->text(), full) << "typed at once, the budget is kept";
        number->setText(full + piece.character);
        EXPECT_EQ(number->text(), full) << "set, the budget is kept";
        number->setText(full);
        EXPECT_EQ(number->text(), full);
    }
    // Bytes that are not UTF-8 count as characters too.
    number->setText(std::string(10 * kBudget, '\x80'));
    // Whatever a lone non-UTF-8 byte counts as, a character is at most 4 bytes, which bounds the
    // stored size.
    EXPECT_LE(number->text().size(), 4 * kBudget);
}

// Lines of ten times the budget come down stdin one after another: the field keeps its budget,
// the memory it holds stays that of a full field, and the tree dump stays as small.
TEST_F(TextFieldTest, TenTimesTheBudgetDownStdinKeepsAFullField) {
    constexpr size_t kBudget = TextField::kMaxCharacters;
    number->setIdentifier("cardNumField");
    password->setIdentifier("cardPassField");
    password->setSecureTextEntry(true);
    auto form = View::create({0, 0, 300, 100});
    form->addSubview(number);
    form->addSubview(password);
    showView(form);

    const std::string digits(10 * kBudget, '5');
    std::string lines;
    // Forty type lines, each ten budgets long, run before a single dump.
    for (int i = 0; i < 20; ++i) {
        lines += "type cardNumField " + digits + "\n";
        lines += "type cardPassField " + repeated("密", 10 * kBudget) + "\n";
    }
    lines += "dump\n";
    std::istringstream in(lines);
    std::ostringstream out;
    sim::Simulator simulator;
    EXPECT_EQ(simulator.runInteractive(in, out), 0);

    EXPECT_EQ(number->text(), digits.substr(0, kBudget));
    EXPECT_EQ(characters(password->text()), kBudget);
    // One byte per digit; the bound shows the field does not keep the buffer of the oversized
    // input.
    EXPECT_LE(number->text().capacity(), 2 * kBudget);
    // Each "密" is 3 bytes, so a full password field is 3 budgets of bytes.
    EXPECT_LE(password->text().capacity(), 2 * 3 * kBudget);
    const std::string dump = simulator.dump();
    EXPECT_NE(dump.find(digits.substr(0, kBudget)), std::string::npos);
    // The number appears in clear and the password as bullets of 3 bytes each, plus 1024 bytes of
    // slack.
    EXPECT_LE(dump.size(), kBudget + 3 * kBudget + 1024) << "the number and the bullets";
    // The output allows 1024 bytes for each of the 41 commands, besides the dump.
    EXPECT_LE(out.str().size(), 41 * 1024 + dump.size());
}

TEST_F(TextFieldTest, EndFrameOfOtherNotificationsIsNone) {
    // The name is right, but userInfo is empty, so there is no frame to read.
    foundation::Notification bad{kKeyboardWillShowNotification, nullptr, {}};
    EXPECT_FALSE(TextField::keyboardEndFrame(bad));
    // Any element that is not a number makes the whole frame unreadable.
    bad.userInfo[kKeyboardFrameEndUserInfoKey] = foundation::ValueList{1, 2, "x", 4};
    EXPECT_FALSE(TextField::keyboardEndFrame(bad));
    bad.userInfo[kKeyboardFrameEndUserInfoKey] = foundation::ValueList{1, 2, 3, 4};
    EXPECT_EQ(TextField::keyboardEndFrame(bad), (Rect{1, 2, 3, 4}));
}

}  // namespace
