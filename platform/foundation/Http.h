#pragma once
// Stands for the platform's URL loading (request, connection, response) over libcurl.
// Leaves out the shared URL cache, cookies, authentication challenges and streaming bodies.
// Every body has a size limit, checked while it arrives, so a reply never costs more memory
// than its request allows.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Budgets.h"

namespace foundation {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;  // in sending order

struct HttpRequest {
    enum class CachePolicy { UseProtocolCache, ReloadIgnoringLocalCache };
    // The workers that perform it when it is sent asynchronously. Pages shown in web views have
    // their own, so requests to a server that does not answer never hold a page back.
    enum class Lane { Requests, Pages };

    // Replies of the servers' APIs (orders, cards, notices) are a few hundred bytes.
    static constexpr size_t kReplyBodyLimit = budget::kReplyBytes;
    // Pages shown in the web views, images and scripts not included.
    static constexpr size_t kPageBodyLimit = budget::kPageBytes;
    // What the application sends (order, card and notice forms) is a few hundred bytes.
    static constexpr size_t kRequestBodyLimit = budget::kRequestBodyBytes;

    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    CachePolicy cachePolicy = CachePolicy::UseProtocolCache;
    Lane lane = Lane::Requests;
    double timeout = 60.0;  // seconds, for the whole exchange
    // Asked before each redirect hop with the URL about to be fetched; false stops the request
    // with an error naming that URL. Unset means every hop is followed. Runs on the thread that
    // performs the request (a worker for sendAsynchronous).
    std::function<bool(const std::string& url)> willRedirect;
    int maxRedirects = 16;
    // A reply whose declared length or received bytes pass this fails as a transport failure.
    size_t maxBodyBytes = kReplyBodyLimit;
    // A body over this is not sent: the request fails at once, before any transfer or worker
    // thread holds it.
    size_t maxRequestBodyBytes = kRequestBodyLimit;

    // Sets a header, replacing one of the same name (names compare case-insensitively).
    void setHeader(const std::string& name, const std::string& value);
    std::optional<std::string> header(const std::string& name) const;
};

struct HttpResponse {
    bool transportOk = false;  // a reply was received (any status)
    long status = 0;
    HttpHeaders headers;  // of the last hop
    std::string body;
    std::string error;  // why the transport failed; empty otherwise
    std::string url;    // the URL that answered, after redirects
    // Body bytes taken in by the last hop, also when the exchange failed; never above the
    // request's limit.
    size_t receivedBodyBytes = 0;
    // The exchange failed because the body passed the request's limit.
    bool bodyOverLimit = false;

    std::optional<std::string> header(const std::string& name) const;
};

class Http {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    // Performs the request on the calling thread. Answers the body whenever a reply arrived
    // (whatever its status, as the platform does), none on a transport failure.
    static std::optional<std::string> sendSynchronous(const HttpRequest& request,
                                                      HttpResponse* out = nullptr);
    // Hands the request to one of a few workers of its lane (kWorkers, or kPageWorkers for
    // pages) and posts the completion to RunLoop::main(). Requests wait their turn in their
    // lane's queue, which holds kWaitingBytes of them by waitingCost; one that does not fit fails
    // at once with a log line, as a transport failure. The time-out counts from this call, so a
    // request whose time runs out while it waits is never sent.
    static void sendAsynchronous(HttpRequest request, Completion completion);

    static HttpResponse perform(const HttpRequest& request);

    static constexpr size_t kWorkers = budget::kHttpWorkers;
    static constexpr size_t kPageWorkers = budget::kHttpPageWorkers;
    static constexpr size_t kWaitingBytes = budget::kHttpWaitingRequestBytes;
    // What a waiting request holds besides its texts: the request, its completion and its place
    // in the queue.
    static constexpr size_t kWaitingOverheadBytes = 1024;
    // What a request waiting for a worker counts against kWaitingBytes: its texts and
    // kWaitingOverheadBytes.
    static size_t waitingCost(const HttpRequest& request);

private:
    using Deadline = std::chrono::steady_clock::time_point;
    static Deadline deadlineOf(const HttpRequest& request);
    static HttpResponse perform(const HttpRequest& request, Deadline deadline);
    // Why the request cannot be sent at all (method, URL, headers, body size); none when it can.
    static std::optional<HttpResponse> refused(const HttpRequest& request);
};

}  // namespace foundation
