#pragma once
// A payment-server reply (order or card) read once: logged as received (its start only), the
// text before the first "{" dropped, trimmed, and parsed; a parse failure is logged too.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/Json.h"

class ServerReply {
public:
    // Enough to show any real reply whole; a larger one is a server fault or an attack.
    static constexpr size_t kLoggedBytes = foundation::budget::kLoggedReplyBytes;

    // `received` is the body as sent (none when the exchange failed); `function` and `line` name
    // the caller in the log lines. A reply that is not UTF-8 text reads as empty.
    static foundation::JsonResult parse(std::optional<std::string> received, const char* function,
                                        int line);
    // The same for the outcome of a request; a body over its limit is logged as that, with the
    // limit, rather than as an empty reply.
    static foundation::JsonResult parse(foundation::HttpResponse response, const char* function,
                                        int line);
};
