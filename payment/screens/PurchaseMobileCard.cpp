/*
 * Creates or returns the single phone card screen, registering card nib classes first, and
 * releases it.
 */
#include "payment/screens/PurchaseMobileCard.h"

#include "payment/screens/CardNibClasses.h"

std::shared_ptr<PurchaseMobileCard> PurchaseMobileCard::getInstance() {
    registerCardNibClasses();
    return instanceOf<PurchaseMobileCard>();
}

bool PurchaseMobileCard::freeInstance() { return freeInstanceOf<PurchaseMobileCard>(); }
