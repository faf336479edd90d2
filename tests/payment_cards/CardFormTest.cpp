/*
 * Tests GamecardContent, the card payment form loaded from its nib. makeForm gives it a fresh
 * PayBag, act type, card type and frame, and the frame drives the layout of the amount grid, the
 * number and password rows, the pay button and the footer. The tests check placeholders and rate
 * text from PrepaidCardTables, grid geometry on phone and pad, amount selection, keyboard handling
 * and return-key focus. CardFormPay presents the form in a navigation controller and drives
 * btnBuyClicked against a PaymentServerPeer, checking the length and character checks, their
 * alerts, and the copy of the bag handed to ThirdPartPayMgr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "payment/ThirdPartPayMgr.h"
#include "payment/cards/PrepaidCardTables.h"
#include "payment/screens/GamecardContent.h"
#include "payment/widgets/CustomAlert.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "tests/payment_ui/PayUiFixture.h"
#include "tests/support/PaymentServerPeer.h"

namespace {

using foundation::Value;

class CardForm : public payuitest::PayUiFixture {
protected:
    // Each call replaces the fixture's bag, so tests read the bag of the form built last; the
    // frame is set after the type and bag.
    std::shared_ptr<GamecardContent> makeForm(int type, ui::Rect frame = {0, 0, 480, 300}) {
        auto form = GamecardContent::viewWithNib("GamecardContent");
        EXPECT_TRUE(form);
        if (!form) return nullptr;
        bag = makePayBag();
        (*bag)[kPARAM_PRICE] = "6";
        (*bag)[kPARAM_USERID] = "u1";
        // Act type 6 is what ThirdPartPayMgr reports as type() after a payment from this form.
        form->setActType(6);
        form->setParamInfo(bag);
        form->setType(type);
        form->setFrame(frame);
        return form;
    }
    PayBag bag;
};

TEST_F(CardForm, PlaceholdersFollowTheLengthListsAndTypeZeroShowsNothing) {
    struct Case {
        int type;
        const char* number;
        const char* password;
    } cases[] = {{1, "卡号为16位", "密码为16位"},
                 {2, "卡号为15位或16位", "密码为8位或9位"},
                 {15, "卡号为10位或12位", "密码为8位或10位"}};
    // Each type's placeholders come from its length lists, and the rate label contains that type's
    // rate text.
    for (const auto& c : cases) {
        auto form = makeForm(c.type);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->cardNumField->placeholder(), c.number);
        EXPECT_EQ(form->cardSecField->placeholder(), c.password);
        EXPECT_NE(form->zifeiLabel->text().find(PrepaidCardTables::cardRateTexts(c.type)), std::string::npos);
    }
    // Type 0 builds no amount buttons and leaves the nib's number placeholder as it was.
    auto blank = makeForm(0);
    EXPECT_TRUE(blank->array_price_btns().empty());
    EXPECT_EQ(blank->cardNumField->placeholder(), "请输入卡号") << "the nib's look stays";
}

TEST_F(CardForm, PhoneGridHasThreeColumnsAndSelectsTheFirstAmount) {
    auto form = makeForm(1);
    const auto& buttons = form->array_price_btns();
    ASSERT_EQ(buttons.size(), 6u);
    // Three columns in 480 points: 20 + 3w + 2 × 5 + 20 = 480 gives w = 430 / 3 ≈ 143.33. Rows
    // start at 300 / 25 × 4 + 20 = 68 and step 27, a 22-point button plus a 5-point gap.
    const double w = (480 - 50) / 3.0;
    const double top = 300 / 25.0 * 4 + 20;
    const double xs[] = {20, 20 + w + 5, 20 + 2 * (w + 5)};
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto f = buttons[i]->frame();
        EXPECT_NEAR(f.minX(), xs[i % 3], 1e-9) << i;
        EXPECT_NEAR(f.minY(), top + 27 * static_cast<double>(i / 3), 1e-9) << i;
        EXPECT_NEAR(f.width(), w, 1e-9);
        EXPECT_EQ(f.height(), 22);
        EXPECT_EQ(buttons[i]->superview(), form->contentScroll);
        EXPECT_EQ(buttons[i]->selected(), i == 0);
    }
    EXPECT_NEAR(form->topLabel->center().y, 300 / 25.0 * 4, 1e-9);
    // The first amount of type 1 is 5, and it starts selected.
    EXPECT_EQ(form->selected_num(), 5u);
    EXPECT_EQ(form->topLabel->text()->string(), "本次支付金额：5元");
    EXPECT_EQ(*form->topLabel->text(), LabelAttr::textFromString("本次支付金额：5元", 1));

    // Rows below the grid: number row at last + 40, password and pay button follow.
    const double last = top + 27;
    // With last = 68 + 27 = 95, the number row sits at 135, 40 below the last grid row.
    EXPECT_EQ(form->viewCardNum->frame(), (ui::Rect{20, last + 40, 440, 40}));
    const double pass = last + 40 + 20 + 0.7 * form->cardNumField->frame().height();
    EXPECT_EQ(form->viewCardPass->frame(), (ui::Rect{20, pass, 440, 40}));
    EXPECT_EQ(form->btnBuy->frame(), (ui::Rect{20, pass + 48, 440, 44}));
    const double e = pass + 48 + 44 + 40;
    // e lies 40 below the pay button; the scrollable height is e + 120.
    EXPECT_EQ(form->contentScroll->contentSize(), (ui::Size{480, e + 120}));
    EXPECT_FALSE(form->bottomLabel->isHidden());
    EXPECT_TRUE(form->bottomLabel_pad->isHidden());
    // Long content: the footer follows it; short content: it sits at H - 120.
    EXPECT_EQ(form->bottomLabel->frame(), (ui::Rect{20, e, 440, 60}));
    form->setFrame({0, 0, 480, 800});
    EXPECT_EQ(form->bottomLabel->frame(), (ui::Rect{20, 680, 440, 60}));
}

TEST_F(CardForm, PadGridHasFiveColumns) {
    // Switching the idiom to pad gives the five-column grid and swaps the footers.
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    auto form = makeForm(4, {0, 0, 700, 500});
    const auto& buttons = form->array_price_btns();
    ASSERT_EQ(buttons.size(), 18u);
    // Five columns in 700 points: (700 - 40 - 4 × 5) / 5 = 128. Rows start at 500 / 25 + 40 = 60;
    // 18 buttons fill rows of 5, 5, 5, 3, so index 17 is column 2 of row 3.
    const double w = (700 - 60) / 5.0;
    const double top = 500 / 25.0 + 40;
    EXPECT_NEAR(buttons[17]->frame().minX(), 20 + 2 * (w + 5), 1e-9) << "the last row holds three";
    EXPECT_NEAR(buttons[17]->frame().minY(), top + 27 * 3, 1e-9);
    EXPECT_NEAR(buttons[4]->frame().minX(), 20 + 4 * (w + 5), 1e-9);
    // On pad the number row sits 60 below the last grid row, against 40 on phone.
    EXPECT_EQ(form->viewCardNum->frame().minY(), top + 27 * 3 + 60);
    EXPECT_TRUE(form->bottomLabel->isHidden());
    EXPECT_FALSE(form->bottomLabel_pad->isHidden());
}

TEST_F(CardForm, TappingAnAmountSelectsOnlyItAndAResizeSelectsTheFirstAgain) {
    auto form = makeForm(1);
    // The assert guards the assumption that index 4 holds 50 in the type 1 list.
    auto fifty = form->array_price_btns()[4];
    ASSERT_EQ(fifty->price()->num(), 50u);
    fifty->btn()->sendActions(ui::ControlEvent::TouchUpInside);
    for (const auto& b : form->array_price_btns()) EXPECT_EQ(b->selected(), b == fifty);
    EXPECT_EQ(form->selected_num(), 50u);
    EXPECT_EQ(form->topLabel->text()->string(), "本次支付金额：50元");

    // Setting the same frame again re-runs the layout, which resets the selection to the first
    // amount.
    form->setFrame(form->frame());
    EXPECT_EQ(form->selected_num(), 5u);
    EXPECT_TRUE(form->array_price_btns()[0]->selected());
}

TEST_F(CardForm, SwitchingTypeKeepsTheTypedTextsAndReplacesTheGrid) {
    auto form = makeForm(1);
    form->cardNumField->setText("1234");
    form->cardSecField->setText("abcd");
    // The old buttons are kept to check that they leave the scroll view.
    auto old = form->array_price_btns();
    form->setType(2);
    form->reloadContent();
    // The type 2 list holds 11 amounts.
    EXPECT_EQ(form->array_price_btns().size(), 11u);
    EXPECT_EQ(form->selected_num(), 5u);
    for (const auto& b : old) EXPECT_FALSE(b->superview()) << "old buttons leave the grid";
    EXPECT_EQ(form->cardNumField->text(), "1234");
    EXPECT_EQ(form->cardSecField->text(), "abcd");
}

TEST_F(CardForm, KeyboardShrinksAndRestoresTheScrollAreaAndEditingScrollsToTheRow) {
    auto form = makeForm(1, {0, 0, 344, 240});
    // The screen is 568 × 320, the space the keyboard frames below are given in.
    ui::Screen::main().setBounds({0, 0, 568, 320});
    struct Case {
        ui::Rect keyboard;
        double thickness;
    } cases[] = {{{0, 158, 568, 162}, 162}, {{0, 0, 162, 568}, 162}, {{0, 0, 100, 100}, 0}};
    // A keyboard frame given in either orientation shrinks the scroll area by 162, while a 100 ×
    // 100 frame leaves it whole; hiding restores it to the form's bounds each time.
    for (const auto& c : cases) {
        foundation::Notification n{ui::kKeyboardWillShowNotification, nullptr, {}};
        n.userInfo[ui::kKeyboardFrameEndUserInfoKey] = foundation::ValueList{
            c.keyboard.minX(), c.keyboard.minY(), c.keyboard.width(), c.keyboard.height()};
        form->keyboardWillShow(n);
        EXPECT_EQ(form->contentScroll->frame(), (ui::Rect{0, 0, 344, 240 - c.thickness}));
        form->keyboardWillHide(n);
        EXPECT_EQ(form->contentScroll->frame(), form->bounds());
    }
    // Beginning to edit scrolls so that the field's row is at the top of the scroll area.
    form->textFieldDidBeginEditing(*form->cardSecField);
    EXPECT_EQ(form->contentScroll->contentOffset().y, form->viewCardPass->frame().minY());
    form->textFieldDidBeginEditing(*form->cardNumField);
    EXPECT_EQ(form->contentScroll->contentOffset().y, form->viewCardNum->frame().minY());
}

TEST_F(CardForm, ReturnMovesFromNumberToPasswordThenClosesTheKeyboard) {
    auto root = showRoot();
    auto form = makeForm(1);
    root->view()->addSubview(form);
    form->cardNumField->becomeFirstResponder();
    // Return on the number field answers false and moves focus to the password field; on the
    // password field it resigns and the keyboard hides.
    EXPECT_FALSE(form->cardNumField->pressReturn());
    EXPECT_TRUE(form->cardSecField->isFirstResponder());
    EXPECT_EQ(form->cardNumField->text(), "");
    EXPECT_FALSE(form->cardSecField->pressReturn());
    EXPECT_FALSE(form->cardSecField->isFirstResponder());
    EXPECT_FALSE(ui::TextField::isKeyboardVisible());
}

class CardFormPay : public CardForm {
protected:
    // Each test gets a shown root and a peer that takes both order and card requests.
    void SetUp() override {
        CardForm::SetUp();
        root = showRoot();
        ThirdPartPayMgr::setDefaultHostPrefix(peer.prefix());
    }
    // A form inside a presented payment navigation controller, as the card screens hold it.
    std::shared_ptr<GamecardContent> presentForm(int type) {
        auto holder = std::make_shared<ui::ViewController>();
        navigation = ui::NavigationController::create(holder);
        root->presentViewController(navigation, false);
        auto form = makeForm(type);
        (*bag)[kPARAM_VIEWCTRL] = controllerValue(navigation);
        holder->view()->addSubview(form);
        return form;
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    testsupport::PaymentServerPeer peer;
};

// Lengths count UTF-16 units: sixteen Chinese characters are 16, and the emoji takes two, so emoji
// plus 14 digits is 16 and passes while emoji plus 15 is 17 and fails. Spaces count like any
// character. Characters that would add pairs to the card text fail with their own alert.
TEST_F(CardFormPay, LengthChecksCountCharactersOnlyAndFailuresAlertWithoutSending) {
    struct Case {
        int type;
        std::string number;
        std::string password;
        bool ok;
        const char* alert = "卡号或卡密长度不正确。";
    } cases[] = {
        {2, std::string(15, '1'), std::string(8, '2'), true},
        {2, std::string(16, '1'), std::string(9, '2'), true},
        {2, std::string(17, '1'), std::string(8, '2'), false},
        {15, std::string(11, '1'), std::string(8, '2'), false},
        {1, "abcdefghijklmnop", " p a s s w o r d", true},
        {1, std::string(16, '1'), std::string(15, '2'), false},
        // Sixteen Chinese characters are sixteen characters, not 48 bytes.
        {1, "一二三四五六七八九十一二三四五六", std::string(16, '2'), true},
        // U+1F600 lies outside the BMP: one character, two UTF-16 units.
        {1, std::string(16, '1'), "\xF0\x9F\x98\x80" + std::string(14, '2'), true},
        {1, std::string(16, '1'), "\xF0\x9F\x98\x80" + std::string(15, '2'), false},
        {5, "", "", false},
        // Right lengths, but characters that would add pairs to the card text the server reads.
        {1, std::string(16, '1'), "&paymoney=999999", false, "卡号或卡密含有无效字符。"},
        {1, "1111&paymoney=99", std::string(16, '2'), false, "卡号或卡密含有无效字符。"},
        {2, std::string(15, '1'), "2222+222", false, "卡号或卡密含有无效字符。"},
        {2, std::string(15, '1'), "2222%266", false, "卡号或卡密含有无效字符。"},
        {2, std::string(15, '1'), "2222\n222", false, "卡号或卡密含有无效字符。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number + " / " + c.password);
        auto form = presentForm(c.type);
        form->cardNumField->setText(c.number);
        form->cardSecField->setText(c.password);
        peer.clearRequests();
        form->btnBuyClicked(nullptr);
        // Half a second lets any request from the tap go out before the peer is read.
        advance(0.5);
        if (c.ok) {
            EXPECT_EQ(peer.orderRequests().size(), 1u);
        } else {
            // No request of any kind, order or card, leaves on a failed check.
            EXPECT_TRUE(peer.requests().empty());
            ASSERT_TRUE(CustomAlert::current());
            EXPECT_NE(CustomAlert::current()->message().find(c.alert), std::string::npos);
            EXPECT_EQ(CustomAlert::current()->type(), CustomAlert::kALERT_ERROR);
            EXPECT_EQ(form->cardNumField->text(), c.number) << "the fields keep their texts";
        }
        // Each case clears the alert, dismisses the controller and frees the payment core so the
        // next case starts fresh.
        CustomAlert::removeAlert();
        root->dismissViewControllerAnimated(false);
        ThirdPartPayMgr::freeInstance();
    }
}

TEST_F(CardFormPay, PayHandsACopyOfTheBagWithTheCardToTheCore) {
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(6, "o77"));
    peer.setCardReply(R"({"status":"fail"})");
    auto form = presentForm(1);
    // Index 4 of type 1 is the 50 amount, which the order request must carry as paymoney=50.
    form->array_price_btns()[4]->btn()->sendActions(ui::ControlEvent::TouchUpInside);
    form->cardNumField->setText("1111222233334444");
    form->cardSecField->setText("5555666677778888");
    form->btnBuyClicked(nullptr);
    EXPECT_TRUE(peer.requests().empty()) << "the request waits for the overlay";
    // 0.11 seconds is enough for the order and card requests to go out.
    advance(0.11);
    auto order = peer.lastOrderRequest();
    ASSERT_TRUE(order);
    EXPECT_NE(order->body.find("paymoney=50&channelid=2&detailid=1"), std::string::npos) << order->body;
    ASSERT_EQ(peer.cardRequests().size(), 1u);

    auto core = ThirdPartPayMgr::getInstance();
    EXPECT_EQ(core->type(), 6);
    // The core holds its own bag with the chosen price as a number, the card texts and the form
    // type as channel; the screen's bag keeps the string price "6" and gains no card entry.
    const PayBag& sent = core->paramInfo();
    ASSERT_TRUE(sent);
    EXPECT_NE(sent, bag) << "a copy, not the screen's bag";
    EXPECT_EQ((*sent)[kPARAM_PRICE], Value(uint64_t{50}));
    EXPECT_EQ((*sent)[kPARAM_CARDNUM], Value("1111222233334444"));
    EXPECT_EQ((*sent)[kPARAM_CARDPASS], Value("5555666677778888"));
    EXPECT_EQ((*sent)[kPARAM_CHANNEL], Value(1));
    EXPECT_EQ((*bag)[kPARAM_PRICE], Value("6")) << "the screen's bag keeps the script's price";
    EXPECT_FALSE(bag->count(kPARAM_CARDNUM));
    // The card server refused: the error alert shows and the centre stays.
    advance(0.2);
    ASSERT_TRUE(CustomAlert::current());
    EXPECT_NE(CustomAlert::current()->message().find("支付出错。"), std::string::npos);
    EXPECT_TRUE(root->presentedViewController());
}

}  // namespace
