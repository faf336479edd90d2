#pragma once
// The payment server as tests see it: the order endpoint and the prepaid-card endpoint answer
// with the reply each test sets, web payment pages are served from the same host, and every
// request is recorded.

#include <optional>
#include <string>
#include <vector>

#include "tests/support/HttpTestServer.h"

namespace testsupport {

class PaymentServerPeer {
public:
    static constexpr const char* kOrderPath = "/index.php/PaySdk/Getsafeorder/getpayorder.php";
    static constexpr const char* kCardPath = "/index.php/PaySdk/Yeepaycard/applypayorder.php";

    PaymentServerPeer();

    // The prefix the client stores: scheme and host with port, no trailing slash.
    std::string prefix() const;
    // An address on this peer (for payment pages).
    std::string url(const std::string& path) const { return server_.url(path); }

    void setOrderReply(Reply reply);
    void setOrderReply(const std::string& body, int status = 200);
    void setCardReply(Reply reply);
    void setCardReply(const std::string& body, int status = 200);
    // A web payment page at `path` with the given HTML.
    void servePage(const std::string& path, const std::string& html);
    // Every request is held unanswered (time-outs).
    void setNeverAnswer(bool never) { server_.setNeverAnswer(never); }

    std::vector<RecordedRequest> orderRequests() const;
    std::vector<RecordedRequest> cardRequests() const;
    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    std::optional<RecordedRequest> lastOrderRequest() const;
    void clearRequests() { server_.clearRequests(); }

    // Stops answering; the port stays unusable for the client (connection refused).
    void stop() { server_.stop(); }

    // A success reply for an order of the given pay type (1 to 7), with `orderId`.
    static std::string successReply(int payType, const std::string& orderId = "o1",
                                    const std::string& webUrl = "http://pay.example/p");

private:
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;

    HttpTestServer server_;
};

}  // namespace testsupport
