#pragma once
// Holds a test server's reply until the test lets it go, however slow the machine is, so a test
// can look at what shows while a request is out. Lets go when destroyed, so the server can stop.

#include <atomic>
#include <future>

#include "tests/support/HttpTestServer.h"

namespace testsupport {

class ReplyGate {
public:
    ReplyGate() : released_(promise_.get_future().share()) {}
    ~ReplyGate() { open(); }
    ReplyGate(const ReplyGate&) = delete;
    ReplyGate& operator=(const ReplyGate&) = delete;

    void open() {
        if (!opened_.exchange(true)) promise_.set_value();
    }
    // A handler answering `reply` once the gate is open.
    HttpTestServer::Handler holding(Reply reply) {
        auto released = released_;
        return [released, reply](const RecordedRequest&) {
            released.wait();
            return reply;
        };
    }

private:
    std::promise<void> promise_;
    std::shared_future<void> released_;
    std::atomic<bool> opened_{false};
};

}  // namespace testsupport
