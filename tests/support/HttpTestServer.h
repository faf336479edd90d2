#pragma once
// A small HTTP server on 127.0.0.1 (ephemeral port, its own threads) for tests: routes set per
// test, every request recorded for assertions.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // the text after "?", empty when none
    Headers headers;    // as received (names as the client wrote them)
    std::string body;
    // Case-insensitive lookup; none when the header was not sent.
    std::optional<std::string> header(const std::string& name) const;
};

struct Reply {
    int status = 200;
    Headers headers;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    double delaySeconds = 0;   // wait this long (real time) before answering
    std::string redirectTo;    // sets "Location"; the status defaults to 302 then
    bool neverAnswer = false;  // hold the connection until the server stops
    // Streamed bodies, `body` sent over and over: with a declared length, that Content-Length
    // and bytes up to it; chunked, `chunks` pieces (0: until the client leaves or the server
    // stops).
    std::optional<size_t> declaredLength;
    bool chunked = false;
    size_t chunks = 0;
};

class HttpTestServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    HttpTestServer();  // starts listening at once
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;

    // A fixed reply, or a handler, for one path; method "" matches any method. Later routes for
    // the same method and path replace earlier ones. Unrouted paths answer 404.
    void route(const std::string& method, const std::string& path, Reply reply);
    void handle(const std::string& method, const std::string& path, Handler handler);
    // Every request is held unanswered until the server stops (for time-outs).
    void setNeverAnswer(bool never);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    std::optional<RecordedRequest> lastRequest() const;
    void clearRequests();

    // Wakes held requests, stops listening and joins the threads. Called by the destructor.
    void stop();

private:
    Reply dispatch(const RecordedRequest& request);
    void waitUntilStopped(double seconds);  // seconds < 0: until stop()
    bool isStopping() const;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    bool neverAnswer_ = false;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace testsupport
