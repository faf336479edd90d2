#include "tests/support/HttpTestServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {
// ASCII case-insensitive comparison; the cast to unsigned char keeps std::tolower defined for
// bytes above 127.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    // With duplicate headers, the first one in received order wins.
    for (const auto& [k, v] : headers) {
        if (sameName(k, name)) return v;
    }
    return std::nullopt;
}

HttpTestServer::HttpTestServer() : server_(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        // The query is everything after the first '?' of the raw target, while the path comes from
        // httplib already stripped of it.
        if (auto q = req.target.find('?'); q != std::string::npos)
            r.query = req.target.substr(q + 1);
        for (const auto& [k, v] : req.headers) {
            // httplib adds these itself; they were not sent by the client.
            if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT")
                continue;
            r.headers.emplace_back(k, v);
        }
        r.body = req.body;
        Reply reply = dispatch(r);
        // The handler thread blocks here until stop() and leaves the response unset.
        if (reply.neverAnswer) {
            waitUntilStopped(-1);
            return;
        }
        // A delay also ends early when stop() is called.
        if (reply.delaySeconds > 0) waitUntilStopped(reply.delaySeconds);
        if (!reply.redirectTo.empty()) {
            // Only the default 200 becomes 302; an explicit status such as 301 is kept.
            if (reply.status == 200) reply.status = 302;
            res.set_header("Location", reply.redirectTo);
        }
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        // An empty body skips streaming and falls through to set_content, even with a declared
        // length. Example: piece "abc", length 7, offset 4 gives 4 % 3 = 1, and at most 2 bytes
        // "bc" are written.
        if (reply.declaredLength && !reply.body.empty()) {
            res.set_content_provider(
                *reply.declaredLength, reply.contentType,
                [this, piece = reply.body](size_t offset, size_t length, httplib::DataSink& sink) {
                    const size_t n = std::min(length, piece.size() - offset % piece.size());
                    return !isStopping() && sink.write(piece.data() + offset % piece.size(), n);
                });
        } else if (reply.chunked && !reply.body.empty()) {
            res.set_chunked_content_provider(
                reply.contentType, [this, piece = reply.body, chunks = reply.chunks](
                                       size_t offset, httplib::DataSink& sink) {
                    // With a 3-byte piece and chunks = 2, offsets 0 and 3 write and offset 6 ends
                    // the stream; chunks = 0 never ends it.
                    if (chunks && offset >= chunks * piece.size()) {
                        sink.done();
                        return true;
                    }
                    return !isStopping() && sink.write(piece.data(), piece.size());
                });
        } else {
            res.set_content(reply.body, reply.contentType.c_str());
        }
    };
    // The ".*" pattern matches every path, so routing is left to dispatch.
    server_->Get(".*", serve);
    server_->Post(".*", serve);
    server_->Put(".*", serve);
    server_->Delete(".*", serve);
    server_->Patch(".*", serve);
    server_->Options(".*", serve);
    port_ = server_->bind_to_any_port("127.0.0.1");
    // bind_to_any_port yields zero or less on failure.
    if (port_ <= 0) throw std::runtime_error("test server cannot bind to 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Connections queue on the bound socket until the accept loop runs, but stop() must not race
    // it: wait until the loop is up.
    while (!server_->is_running()) std::this_thread::yield();
}

HttpTestServer::~HttpTestServer() { stop(); }

std::string HttpTestServer::url(const std::string& path) const {
    // A path without a leading slash gets one, so url("x") and url("/x") give the same address,
    // and url("") gives the root.
    return "http://127.0.0.1:" + std::to_string(port_) +
           (path.empty() || path[0] != '/' ? "/" : "") + path;
}

void HttpTestServer::route(const std::string& method, const std::string& path, Reply reply) {
    // Each request receives a fresh copy of the captured reply.
    handle(method, path, [reply](const RecordedRequest&) { return reply; });
}

void HttpTestServer::handle(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[{method, path}] = std::move(handler);
}

void HttpTestServer::setNeverAnswer(bool never) {
    std::lock_guard lock(mutex_);
    neverAnswer_ = never;
}

Reply HttpTestServer::dispatch(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the never-answer check, so held requests are still counted.
        requests_.push_back(request);
        if (neverAnswer_) {
            Reply r;
            r.neverAnswer = true;
            return r;
        }
        auto it = routes_.find({request.method, request.path});
        // An exact method match is tried first, then the "" route that matches any method.
        if (it == routes_.end()) it = routes_.find({"", request.path});
        if (it != routes_.end()) handler = it->second;
    }
    if (!handler) {
        Reply r;
        r.status = 404;
        r.body = "not found";
        return r;
    }
    // The handler is copied under the lock and run outside it, so a slow or gated handler blocks
    // neither other requests nor stop().
    return handler(request);
}

bool HttpTestServer::isStopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void HttpTestServer::waitUntilStopped(double seconds) {
    std::unique_lock lock(mutex_);
    if (seconds < 0) {
        // The predicate covers spurious wake-ups and a stop() that came before the wait began.
        stopped_.wait(lock, [this] { return stopping_; });
    } else {
        stopped_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return stopping_; });
    }
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

std::optional<RecordedRequest> HttpTestServer::lastRequest() const {
    std::lock_guard lock(mutex_);
    if (requests_.empty()) return std::nullopt;
    return requests_.back();
}

void HttpTestServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void HttpTestServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // Once the thread has been joined, later calls return at once, so the destructor after an
        // explicit stop() does nothing.
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    // Held handlers are woken before the server stops, so its worker threads can finish and the
    // join below returns.
    stopped_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace testsupport
