/*
 * Tests PriceBtn, the amount button built from an OPrice record, and the record itself. Each test
 * builds a button with btnWithSize inside PayUiFixture and checks its frame, its three stacked
 * subviews, the background image that follows the selected state, the title copied from the
 * record, and what a tap does. Listener answers the selector PriceBtn::selectorFor produces while
 * Stranger does not, so the tap tests can tell a target that is informed from one that is only
 * set, and a target that has gone away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "payment/widgets/OPrice.h"
#include "payment/widgets/PriceBtn.h"
#include "platform/ui/Image.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

// Records the buttons it is told about.
class Listener : public ui::Responder {
public:
    // Keeps each button it is told about, in order, so repeated taps show as repeated entries.
    void priceTapped(const std::shared_ptr<PriceBtn>& button) { taps.push_back(button); }
    std::vector<std::shared_ptr<PriceBtn>> taps;
};

// A responder that is not a Listener: it does not answer the listener's operation.
class Stranger : public ui::Responder {};

class AmountButton : public payuitest::PayUiFixture {
protected:
    // Builds a record whose title is the amount followed by 元, e.g. 5 gives "5 元".
    static std::shared_ptr<OPrice> price(uint64_t amount) {
        auto p = OPrice::obj();
        p->setNum(amount);
        p->setPriceTitle(std::to_string(amount) + " 元");
        return p;
    }
};

TEST_F(AmountButton, NewRecordIsEmpty) {
    auto record = OPrice::obj();
    EXPECT_EQ(record->num(), 0u);
    EXPECT_EQ(record->priceTitle(), "");
    // obj() hands out a new record on each call, not a shared one.
    EXPECT_NE(OPrice::obj(), record);
}

TEST_F(AmountButton, BackgroundFollowsTheSelectionWithItsOwnCapInsets) {
    auto button = PriceBtn::btnWithSize({143, 22}, price(5));
    EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 143, 22}));
    EXPECT_FALSE(button->selected());
    struct Step {
        std::optional<bool> select;
        const char* image;
        double cap;
    } steps[] = {{std::nullopt, "btn_amount", 8}, {true, "btn_amount_sel", 8}, {false, "btn_amount", 10}};
    // Unselected at first uses inset 8, selected uses 8, and unselected again after a deselect
    // uses 10, so the inset does not follow the image name alone.
    for (const auto& s : steps) {
        if (s.select) button->setSelected(*s.select);
        auto image = button->img()->image();
        ASSERT_TRUE(image) << s.image;
        EXPECT_EQ(image->name(), s.image);
        EXPECT_TRUE(image->isResizable());
        EXPECT_EQ(image->capInsets(), (ui::EdgeInsets{s.cap, s.cap, s.cap, s.cap})) << s.image;
    }
    // Image below the label below the tap area, each filling the button.
    ASSERT_EQ(button->subviews().size(), 3u);
    EXPECT_EQ(button->subviews()[0], button->img());
    EXPECT_EQ(button->subviews()[1], button->lb());
    EXPECT_EQ(button->subviews()[2], button->btn());
    for (const auto& v : button->subviews()) EXPECT_EQ(v->frame(), button->bounds());
}

TEST_F(AmountButton, TitleIsTakenOnceInBlackTwelvePointCentred) {
    auto record = price(50);
    auto button = PriceBtn::btnWithSize({100, 22}, record);
    // Changing the record after construction leaves the label as it was, while price() still
    // returns that same record.
    record->setPriceTitle("changed");
    EXPECT_EQ(button->lb()->text(), "50 元");
    EXPECT_EQ(button->lb()->textColor(), ui::Color::black());
    EXPECT_EQ(button->lb()->font().size, 12);
    EXPECT_EQ(button->lb()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_EQ(button->price(), record);
}

TEST_F(AmountButton, TapSelectsAndTellsATargetThatAnswersEvenWhenAlreadySelected) {
    auto button = PriceBtn::btnWithSize({100, 22}, price(10));
    auto listener = std::make_shared<Listener>();
    button->addTarget(listener, PriceBtn::selectorFor(&Listener::priceTapped));
    button->btn()->sendActions(ui::ControlEvent::TouchUpInside);
    // The second tap finds the button already selected and must still reach the listener.
    button->btn()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(button->selected());
    ASSERT_EQ(listener->taps.size(), 2u) << "an already selected button still informs";
    EXPECT_EQ(listener->taps[0], button);
}

TEST_F(AmountButton, TapWithoutAnAnsweringTargetOnlySelects) {
    auto lone = PriceBtn::btnWithSize({100, 22}, price(10));
    lone->btn()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(lone->selected());

    auto listener = std::make_shared<Listener>();
    auto stranger = std::make_shared<Stranger>();
    auto button = PriceBtn::btnWithSize({100, 22}, price(10));
    button->addTarget(listener, PriceBtn::selectorFor(&Listener::priceTapped));
    // The stranger is now the only target and does not answer priceTapped, so the tap selects and
    // nobody is told.
    button->addTarget(stranger, PriceBtn::selectorFor(&Listener::priceTapped));  // replaces
    button->btn()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(button->selected());
    EXPECT_TRUE(listener->taps.empty());

    // The target is not kept alive.
    auto gone = PriceBtn::btnWithSize({100, 22}, price(10));
    {
        auto shortLived = std::make_shared<Listener>();
        gone->addTarget(shortLived, PriceBtn::selectorFor(&Listener::priceTapped));
    }
    // Once shortLived leaves its scope, target() is empty; the tap that follows must still select
    // without one.
    EXPECT_FALSE(gone->target());
    gone->btn()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(gone->selected());
}

}  // namespace
