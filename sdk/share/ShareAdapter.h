#pragma once
// Stands for the social-share service client's engine adapter: app key, messenger and QQ
// registration, target link, platform list and the direct share with its completion. Each
// share is recorded and answered by a simulated user whose answer tests choose; leaves out the
// client's screens, the platforms' servers and the upload of the image.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/RecentRecords.h"

namespace share {

// Completion of a share: the platform number that was passed, the result code and message.
using ShareCompletion = std::function<void(int platform, int code, const std::string& message)>;

class ShareAdapter {
public:
    // Platform numbers.
    static constexpr int kSinaWeibo = 0;
    static constexpr int kWeixinTimeline = 2;
    static constexpr int kQzone = 4;

    // Result codes of a completion.
    static constexpr int kCodeSuccess = 200;
    static constexpr int kCodeStarted = 100;
    static constexpr int kCodeCancelled = 201;  // the stand-in's answer when the user backs out

    // How the adapter reads the image text of a share.
    enum class ImageKind { None, Address, BundleGif, File, BundleResource };
    static ImageKind imageKindOf(const std::string& image);
    static const char* imageKindName(ImageKind kind);

    struct Request {
        int platform = 0;
        std::string text;
        std::string image;
        ImageKind imageKind = ImageKind::None;
        std::string targetUrl;  // the link carried, for the messenger and QQ platforms
    };

    // The simulated user's answer to the next shares.
    struct Outcome {
        int code = kCodeSuccess;
        std::string message;
    };

    // The process-wide adapter, made on first use; every call sets the application key again.
    static ShareAdapter* getInstance(const std::string& appKey);
    // The adapter if it was made, otherwise null.
    static ShareAdapter* existing();

    void setMessengerAppInfo(const std::string& appId, const std::string& appSecret);
    void setQQAppIdAndAppKey(const std::string& appId, const std::string& appKey);
    void setTargetUrl(const std::string& url);
    // Takes the list over.
    void setPlatforms(std::unique_ptr<std::vector<int>> platforms);

    // Starts sharing to one platform and returns at once. The completion is called later on
    // the main run loop: first with 100 (started), then with the simulated user's answer, or
    // not at all while shares are left to completePending.
    void directShare(int platform, const std::string& text, const std::string& image,
                     ShareCompletion completion);

    // The answer the simulated user gives; none leaves every share pending. Default: 200.
    void setOutcome(std::optional<Outcome> outcome) { outcome_ = std::move(outcome); }
    // Answers the oldest pending share (its completion runs on the main run loop); false when
    // none is pending.
    bool completePending(int code, const std::string& message = "");
    size_t pendingCount() const { return pending_.size(); }

    const std::string& appKey() const { return appKey_; }
    const std::string& messengerAppId() const { return messengerAppId_; }
    const std::string& messengerAppSecret() const { return messengerAppSecret_; }
    const std::string& qqAppId() const { return qqAppId_; }
    const std::string& qqAppKey() const { return qqAppKey_; }
    const std::string& targetUrl() const { return targetUrl_; }
    const std::vector<int>* platforms() const { return platforms_.get(); }
    // The latest shares, to look back at; bounded whatever the scripts send. Each keeps its
    // text, image text and link within kRecordBytes together, every byte counted.
    static constexpr size_t kRecordBytes = foundation::budget::kShareRecordBytes;
    static constexpr size_t kKeptRequests = foundation::budget::kKeptShares;
    static constexpr size_t kKeptRequestBytes = foundation::budget::kKeptShareBytes;
    const std::vector<Request>& requests() const { return requests_.list(); }

    // Tests: back to a fresh adapter (registrations, link, records, answer 200).
    void reset();

private:
    ShareAdapter() = default;
    struct Pending {
        int platform;
        ShareCompletion completion;
    };
    static void deliver(ShareCompletion completion, int platform, int code, std::string message);

    std::string appKey_;
    std::string messengerAppId_;
    std::string messengerAppSecret_;
    std::string qqAppId_;
    std::string qqAppKey_;
    std::string targetUrl_;
    std::unique_ptr<std::vector<int>> platforms_;
    foundation::RecentRecords<Request> requests_{kKeptRequests, kKeptRequestBytes};
    std::deque<Pending> pending_;
    std::optional<Outcome> outcome_ = Outcome{};
};

}  // namespace share
