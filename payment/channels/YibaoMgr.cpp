#include "payment/channels/YibaoMgr.h"

void YibaoMgr::pay(const PayBag& bag, PayCompletion completion) {
    BaseMgr::pay(bag, std::move(completion));
    openWebScreen();
}

// Taken as the server wrote it: an address that is not a valid URL gives none.
std::optional<foundation::Url> YibaoMgr::webUrl() const {
    return foundation::Url::parse(webUrlText());
}
