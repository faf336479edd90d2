#pragma once

#include <memory>
#include <string>
#include <vector>

#include "payment/screens/PurchaseCardCtrl.h"

// The card screen for game cards, pushed by the start screen. One instance at a time.
class PurchaseGameCard : public PurchaseCardCtrl {
public:
    using PurchaseCardCtrl::PurchaseCardCtrl;
    std::string className() const override { return "PurchaseGameCard"; }

    static std::shared_ptr<PurchaseGameCard> getInstance();
    // Releases the screen; answers whether there was one.
    static bool freeInstance();

    std::vector<int> cardTypes() const override { return {1, 2, 4, 7, 10, 11, 13, 14, 15}; }
    int payType() const override { return kPAYTYPE_GAMECARD; }
};
