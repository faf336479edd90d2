/*
 * Creates or returns the single game card screen, registering card nib classes first, and releases
 * it.
 */
#include "payment/screens/PurchaseGameCard.h"

#include "payment/screens/CardNibClasses.h"

std::shared_ptr<PurchaseGameCard> PurchaseGameCard::getInstance() {
    registerCardNibClasses();
    return instanceOf<PurchaseGameCard>();
}

bool PurchaseGameCard::freeInstance() { return freeInstanceOf<PurchaseGameCard>(); }
