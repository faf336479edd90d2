#pragma once

#include <memory>
#include <string>
#include <vector>

#include "payment/screens/PurchaseCardCtrl.h"

// The card screen for phone cards, pushed by the start screen. One instance at a time.
class PurchaseMobileCard : public PurchaseCardCtrl {
public:
    using PurchaseCardCtrl::PurchaseCardCtrl;
    std::string className() const override { return "PurchaseMobileCard"; }

    static std::shared_ptr<PurchaseMobileCard> getInstance();
    // Releases the screen; answers whether there was one.
    static bool freeInstance();

    std::vector<int> cardTypes() const override { return {6, 3, 12}; }
    int payType() const override { return kPAYTYPE_PHONECARD; }
};
