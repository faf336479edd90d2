/*
 * Wraps an HttpTestServer whose order and card paths answer any method. Each starts with a fail
 * reply until a test sets its own. Recorded requests are filtered by exact path.
 */
#include "tests/support/PaymentServerPeer.h"

namespace testsupport {

namespace {
Reply jsonReply(const std::string& body, int status) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}
}  // namespace

PaymentServerPeer::PaymentServerPeer() {
    // Unconfigured tests get a fail body rather than a 404.
    setOrderReply(R"({"status":"fail"})");
    setCardReply(R"({"status":"fail"})");
}

std::string PaymentServerPeer::prefix() const {
    std::string base = server_.url("/");
    if (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

void PaymentServerPeer::setOrderReply(Reply reply) {
    // Method "" lets GET and POST alike reach the endpoint, and a later call replaces the earlier
    // reply.
    server_.route("", kOrderPath, std::move(reply));
}

void PaymentServerPeer::setOrderReply(const std::string& body, int status) {
    setOrderReply(jsonReply(body, status));
}

void PaymentServerPeer::setCardReply(Reply reply) {
    server_.route("", kCardPath, std::move(reply));
}

void PaymentServerPeer::setCardReply(const std::string& body, int status) {
    setCardReply(jsonReply(body, status));
}

void PaymentServerPeer::servePage(const std::string& path, const std::string& html) {
    Reply reply;
    reply.body = html;
    reply.contentType = "text/html; charset=utf-8";
    // Pages answer GET only; other methods on the path fall to 404.
    server_.route("GET", path, std::move(reply));
}

std::vector<RecordedRequest> PaymentServerPeer::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (auto& r : server_.requests()) {
        // The recorded path excludes the query, so requests differing only in query all match.
        if (r.path == path) out.push_back(r);
    }
    return out;
}

std::vector<RecordedRequest> PaymentServerPeer::orderRequests() const {
    return requestsTo(kOrderPath);
}

std::vector<RecordedRequest> PaymentServerPeer::cardRequests() const {
    return requestsTo(kCardPath);
}

std::optional<RecordedRequest> PaymentServerPeer::lastOrderRequest() const {
    // The latest request to the order path in arrival order, ignoring requests to other paths.
    auto all = orderRequests();
    if (all.empty()) return std::nullopt;
    return all.back();
}

std::string PaymentServerPeer::successReply(int payType, const std::string& orderId,
                                            const std::string& webUrl) {
    std::string data;
    switch (payType) {
        case 1:
            data = R"({"notifyurl":"http://notify.example/n"})";
            break;
        case 2:
            data =
                R"({"prepayid":"wx1","noncestr":"n1","timestamp":"1400000000","package":"Sign=WXPay","partnerid":"p1","sign":"s1"})";
            break;
        case 3:
            data = R"({"tn":"201401010000"})";
            break;
        case 4:
        // Types 4 and 7 share the web-link data. Any other type, such as 5, gets no data field,
        // e.g. {"status":"success","orderid":"o1"}.
        case 7:
            data = R"({"urllink":")" + webUrl + R"("})";
            break;
        default:
            break;
    }
    std::string body = R"({"status":"success","orderid":")" + orderId + "\"";
    if (!data.empty()) body += R"(,"data":)" + data;
    return body + "}";
}

}  // namespace testsupport
