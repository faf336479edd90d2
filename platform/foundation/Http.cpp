#include "platform/foundation/Http.h"

#include <curl/curl.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"

namespace foundation {

namespace {

constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

std::optional<std::string> findHeader(const HttpHeaders& headers, const std::string& name) {
    for (const auto& [k, v] : headers) {
        if (Strings::equalsIgnoringCase(k, name)) return v;
    }
    return std::nullopt;
}

void removeHeader(HttpHeaders& headers, std::string_view name) {
    std::erase_if(headers,
                  [&](const auto& h) { return Strings::equalsIgnoringCase(h.first, name); });
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// An HTTP method is a token; anything else could rewrite the request line.
bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F ||
            std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One hop's reply as it arrives, held to the request's body limit.
struct Incoming {
    HttpHeaders headers;
    std::string body;
    size_t limit = 0;
    bool expectsBody = true;  // a HEAD reply declares a length it does not send
    size_t declared = 0;      // the Content-Length, when one within the limit was given
    bool overLimit = false;
};

// Whether a Content-Length value is beyond `limit` (or beyond any number); else keeps it.
bool declaresMoreThan(std::string_view value, size_t limit, size_t& declared) {
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc::result_out_of_range) return true;
    if (ec != std::errc() || end == value.data()) return false;  // libcurl judges the rest
    if (n > limit) return true;
    declared = static_cast<size_t>(n);
    return false;
}

size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* in = static_cast<Incoming*>(user);
    const size_t n = size * count;
    if (n > in->limit - in->body.size()) {
        in->overLimit = true;
        return 0;  // ends the transfer with a write error
    }
    if (in->body.empty() && in->declared > in->body.capacity()) in->body.reserve(in->declared);
    in->body.append(data, n);
    return n;
}

size_t collectHeader(char* data, size_t size, size_t count, void* user) {
    auto* in = static_cast<Incoming*>(user);
    std::string_view line(data, size * count);
    // A new status line (after "100 Continue") starts a new header block.
    if (Strings::hasPrefix(line, "HTTP/")) {
        in->headers.clear();
        in->declared = 0;
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = Strings::trim(line.substr(0, colon));
        std::string value = Strings::trim(line.substr(colon + 1));
        // Refused before any of the body arrives.
        if (in->expectsBody && Strings::equalsIgnoringCase(name, "Content-Length") &&
            declaresMoreThan(value, in->limit, in->declared)) {
            in->overLimit = true;
            return 0;
        }
        in->headers.emplace_back(std::move(name), std::move(value));
    }
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

HttpResponse failure(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

// Asynchronous requests of one lane wait here for one of its few workers, so a server that never
// answers holds those workers and the waiting requests, never a thread per request; the waiting
// ones are held within a byte budget, so a burst of small requests waits rather than failing.
class RequestQueue {
public:
    using Task = std::function<void()>;

    // Never destroyed: at exit a worker may still be in a transfer, and the process does not
    // wait for it.
    static RequestQueue& of(HttpRequest::Lane lane) {
        static auto* requests = new RequestQueue(Http::kWorkers);
        static auto* pages = new RequestQueue(Http::kPageWorkers);
        return lane == HttpRequest::Lane::Pages ? *pages : *requests;
    }

    // False, keeping nothing, when the task's cost does not fit beside the waiting ones; the
    // bytes already waiting are then in `waiting`.
    bool add(Task task, size_t cost, size_t& waiting) {
        std::lock_guard lock(mutex_);
        waiting = waitingBytes_;
        if (cost > Http::kWaitingBytes - waitingBytes_) return false;
        waiting_.push_back({std::move(task), cost});
        waitingBytes_ += cost;
        // Workers start as they are first needed and stay for the process.
        if (waiting_.size() > idle_ && workers_ < maxWorkers_) {
            try {
                std::thread([this] { work(); }).detach();
                ++workers_;
            } catch (const std::system_error& e) {
                Log::line(std::string("http: cannot start a worker: ") + e.what());
                // With no worker at all the request would wait for ever.
                if (workers_ == 0) {
                    waiting_.pop_back();
                    waitingBytes_ -= cost;
                    return false;
                }
            }
        }
        ready_.notify_one();
        return true;
    }

private:
    struct Waiting {
        Task task;
        size_t cost = 0;
    };

    explicit RequestQueue(size_t maxWorkers) : maxWorkers_(maxWorkers) {}

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !waiting_.empty(); });
            --idle_;
            Task task = std::move(waiting_.front().task);
            waitingBytes_ -= waiting_.front().cost;
            waiting_.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }

    const size_t maxWorkers_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Waiting> waiting_;
    size_t waitingBytes_ = 0;
    size_t workers_ = 0;
    size_t idle_ = 0;
};

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

void HttpRequest::setHeader(const std::string& name, const std::string& value) {
    for (auto& h : headers) {
        if (Strings::equalsIgnoringCase(h.first, name)) {
            h.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

std::optional<std::string> HttpRequest::header(const std::string& name) const {
    return findHeader(headers, name);
}

std::optional<std::string> HttpResponse::header(const std::string& name) const {
    return findHeader(headers, name);
}

std::optional<HttpResponse> Http::refused(const HttpRequest& request) {
    std::string method = request.method.empty() ? "GET" : request.method;
    if (!isToken(method)) return failure("invalid HTTP method \"" + method + "\"");
    auto parsed = Url::parse(request.url);
    if (!parsed) return failure("bad URL \"" + request.url + "\"");
    if (!parsed->isHttp())
        return failure("unsupported URL \"" + request.url + "\": only http and https are fetched");
    for (const auto& [k, v] : request.headers) {
        if (!isToken(k) || hasLineBreak(v)) return failure("invalid HTTP header \"" + k + "\"");
    }
    if (request.body.size() > request.maxRequestBodyBytes) {
        std::string error = "the request body of " + std::to_string(request.body.size()) +
                            " bytes is larger than its limit of " +
                            std::to_string(request.maxRequestBodyBytes) + " bytes; not sent (" +
                            request.url + ")";
        Log::line("http: " + error);
        return failure(std::move(error));
    }
    return std::nullopt;
}

Http::Deadline Http::deadlineOf(const HttpRequest& request) {
    double timeout = request.timeout > 0 ? request.timeout : 60.0;
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(timeout));
}

HttpResponse Http::perform(const HttpRequest& request) {
    return perform(request, deadlineOf(request));
}

HttpResponse Http::perform(const HttpRequest& request, Deadline deadline) {
    if (auto refusal = refused(request)) return std::move(*refusal);
    std::string method = request.method.empty() ? "GET" : request.method;

    HttpHeaders headers = request.headers;
    // libcurl sets the length from the body itself; a stale one would break the exchange.
    removeHeader(headers, "Content-Length");
    if (method == "POST" && !findHeader(headers, "Content-Type")) {
        headers.emplace_back("Content-Type", kFormContentType);
    }
    if (request.cachePolicy == HttpRequest::CachePolicy::ReloadIgnoringLocalCache) {
        if (!findHeader(headers, "Cache-Control"))
            headers.emplace_back("Cache-Control", "no-cache");
        if (!findHeader(headers, "Pragma")) headers.emplace_back("Pragma", "no-cache");
    }

    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return failure("cannot start an HTTP transfer");

    std::string url = request.url;
    std::string body = request.body;

    for (int hop = 0;; ++hop) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) return failure("The request timed out. (" + url + ")");

        std::unique_ptr<curl_slist, SlistDeleter> list;
        auto append = [&](const std::string& line) {
            curl_slist* next = curl_slist_append(list.get(), line.c_str());
            if (next) {
                list.release();
                list.reset(next);
            }
        };
        for (const auto& [k, v] : headers) {
            // "Name;" is libcurl's way to send a header with an empty value.
            append(v.empty() ? k + ";" : k + ": " + v);
        }
        append("Expect:");

        CURL* c = curl.get();
        curl_easy_reset(c);
        Incoming in;
        in.limit = request.maxBodyBytes;
        in.expectsBody = method != "HEAD";
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // hops are followed below, one by one
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &in);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collectHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &in);
        if (method == "GET") {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        } else {
            if (method == "POST" || !body.empty()) {
                curl_easy_setopt(c, CURLOPT_POST, 1L);
                curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
            }
            if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        }

        CURLcode rc = curl_easy_perform(c);
        if (in.overLimit || rc != CURLE_OK) {
            std::string detail;
            if (in.overLimit) {
                detail = "the reply body is larger than its limit of " + std::to_string(in.limit) +
                         " bytes";
            } else if (rc == CURLE_OPERATION_TIMEDOUT) {
                detail = "The request timed out.";
            } else {
                detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
            }
            HttpResponse failed = failure(detail + " (" + url + ")");
            failed.bodyOverLimit = in.overLimit;
            failed.receivedBodyBytes = in.body.size();
            return failed;
        }
        HttpResponse response;
        response.headers = std::move(in.headers);
        response.body = std::move(in.body);
        response.receivedBodyBytes = response.body.size();
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
        char* location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (!isRedirect(response.status) || !location || !*location) {
            response.transportOk = true;
            response.url = url;
            return response;
        }

        std::string next = location;
        if (hop >= request.maxRedirects) return failure("too many redirects (" + next + ")");
        // The hook hears of every hop, also one it must refuse: a web view hands "tel:" on.
        if (request.willRedirect && !request.willRedirect(next)) {
            return failure("redirect to \"" + next + "\" was not allowed");
        }
        auto nextUrl = Url::parse(next);
        if (!nextUrl || !nextUrl->isHttp()) {
            return failure("redirect to unsupported URL \"" + next + "\"");
        }
        // As browsers do: 303 always, and 301/302 after a POST, continue as a GET without body.
        bool toGet = (response.status == 303 && method != "HEAD") ||
                     ((response.status == 301 || response.status == 302) && method == "POST");
        if (toGet) {
            method = "GET";
            body.clear();
            removeHeader(headers, "Content-Type");
        }
        url = next;
    }
}

std::optional<std::string> Http::sendSynchronous(const HttpRequest& request, HttpResponse* out) {
    HttpResponse response = perform(request);
    std::optional<std::string> body;
    // The body is copied only when the caller keeps the response too.
    if (response.transportOk) body = out ? response.body : std::move(response.body);
    if (out) *out = std::move(response);
    return body;
}

size_t Http::waitingCost(const HttpRequest& request) {
    size_t bytes =
        kWaitingOverheadBytes + request.method.size() + request.url.size() + request.body.size();
    for (const auto& [name, value] : request.headers) bytes += name.size() + value.size();
    return bytes;
}

void Http::sendAsynchronous(HttpRequest request, Completion completion) {
    std::shared_ptr<RunLoop> loop = RunLoop::mainShared();
    // Shared with the worker's task, so a request the queue turns away still completes.
    auto done = std::make_shared<Completion>(std::move(completion));
    auto refuse = [&](HttpResponse response) {
        if (!*done) return;
        loop->post([done, response = std::move(response)] { (*done)(response); });
    };
    // Refused at once: no worker keeps what is not sent.
    if (auto refusal = refused(request)) return refuse(std::move(*refusal));
    const Deadline deadline = deadlineOf(request);
    const std::string url = request.url;
    const size_t cost = waitingCost(request);
    auto& queue = RequestQueue::of(request.lane);
    // Counted before the worker can end it, so a manual clock never jumps past the completion.
    loop->beginExternalWork();
    size_t waiting = 0;
    bool queued = queue.add(
        [loop, deadline, done, request = std::move(request)]() mutable {
            auto response = std::make_shared<HttpResponse>(perform(request, deadline));
            if (*done) loop->post([done, response] { (*done)(*response); });
            loop->endExternalWork();
        },
        cost, waiting);
    if (queued) return;
    loop->endExternalWork();
    std::string error = "the requests waiting for a worker hold " + std::to_string(waiting) +
                        " of their " + std::to_string(kWaitingBytes) + " bytes, too many for " +
                        std::to_string(cost) + " more; not sent (" + url + ")";
    Log::line("http: " + error);
    refuse(failure(std::move(error)));
}

}  // namespace foundation
