#include <gtest/gtest.h>

#include <memory>

#include "payment/ThirdPartPayMgr.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

// Takes the first responder once shown and counts the shakes that reach it, as the game's root
// controller does.
class ShakeCountingRoot : public ui::ViewController {
public:
    bool canBecomeFirstResponder() const override { return true; }
    void viewDidAppear(bool) override { becomeFirstResponder(); }
    void motionBegan(ui::MotionType) override { ++shakes; }
    int shakes = 0;
};

class FocusShake : public payuitest::PayUiFixture {};

// A field of the payment screens does not handle shakes: they go up its chain, through the
// presented centre, to the controller below it.
TEST_F(FocusShake, ShakeWithACardFieldFocusedReachesTheRootController) {
    auto root = std::make_shared<ShakeCountingRoot>();
    window = showWindow(root);
    ASSERT_TRUE(root->isFirstResponder());
    ASSERT_TRUE(ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {6}, ""));
    advance(0.31);
    sim::Simulator simulator;
    ASSERT_TRUE(simulator.tap("btnGamecard"));
    advance(0.4);
    auto typed = simulator.type("cardNumField", "1234");
    ASSERT_TRUE(typed) << typed.message;
    auto field = std::dynamic_pointer_cast<ui::TextField>(simulator.findView("cardNumField"));
    ASSERT_TRUE(field && field->isFirstResponder());

    EXPECT_TRUE(simulator.shake());
    EXPECT_EQ(root->shakes, 1);
    EXPECT_TRUE(field->isFirstResponder()) << "the field keeps its focus";
}

}  // namespace
