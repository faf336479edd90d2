#include "payment/channels/Mo9Mgr.h"

void Mo9Mgr::pay(const PayBag& bag, PayCompletion completion) {
    BaseMgr::pay(bag, std::move(completion));
    openWebScreen();
}

// This service's addresses may hold blanks and non-ASCII text: escape them, keep delimiters.
std::optional<foundation::Url> Mo9Mgr::webUrl() const {
    return foundation::Url::parse(foundation::Url::escapeAsUrlString(webUrlText()));
}
