#include "sdk/share/ShareAdapter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"

namespace share {

using foundation::Strings;

namespace {

ShareAdapter*& slot() {
    static ShareAdapter* adapter = nullptr;
    return adapter;
}

}  // namespace

ShareAdapter::ImageKind ShareAdapter::imageKindOf(const std::string& image) {
    if (image.empty()) return ImageKind::None;
    if (Strings::hasPrefix(image, "http://") || Strings::hasPrefix(image, "https://"))
        return ImageKind::Address;
    if (Strings::hasSuffix(Strings::toLower(image), ".gif")) return ImageKind::BundleGif;
    if (image.find('/') != std::string::npos) return ImageKind::File;
    return ImageKind::BundleResource;
}

const char* ShareAdapter::imageKindName(ImageKind kind) {
    switch (kind) {
        case ImageKind::None:
            return "none";
        case ImageKind::Address:
            return "address";
        case ImageKind::BundleGif:
            return "bundle gif";
        case ImageKind::File:
            return "file";
        case ImageKind::BundleResource:
            return "bundle resource";
    }
    return "none";
}

ShareAdapter* ShareAdapter::getInstance(const std::string& appKey) {
    // Lives until the process ends, as the client's own adapter does.
    if (!slot()) slot() = new ShareAdapter();
    slot()->appKey_ = appKey;
    return slot();
}

ShareAdapter* ShareAdapter::existing() { return slot(); }

void ShareAdapter::setMessengerAppInfo(const std::string& appId, const std::string& appSecret) {
    messengerAppId_ = appId;
    messengerAppSecret_ = appSecret;
}

void ShareAdapter::setQQAppIdAndAppKey(const std::string& appId, const std::string& appKey) {
    qqAppId_ = appId;
    qqAppKey_ = appKey;
}

void ShareAdapter::setTargetUrl(const std::string& url) { targetUrl_ = url; }

void ShareAdapter::setPlatforms(std::unique_ptr<std::vector<int>> platforms) {
    platforms_ = std::move(platforms);
}

void ShareAdapter::deliver(ShareCompletion completion, int platform, int code,
                           std::string message) {
    if (!completion) return;
    foundation::RunLoop::main().post(
        [completion = std::move(completion), platform, code, message = std::move(message)] {
            completion(platform, code, message);
        });
}

void ShareAdapter::directShare(int platform, const std::string& text, const std::string& image,
                               ShareCompletion completion) {
    Request request{platform, text, image, imageKindOf(image), targetUrl_};
    // Texts and links are the player's content: the log names the platform and image kind only.
    foundation::Log::format("ShareAdapter: share to platform %d started, image %s", platform,
                            imageKindName(request.imageKind));
    const size_t bytes = request.text.size() + request.image.size() + request.targetUrl.size();
    requests_.add(std::move(request), bytes);

    deliver(completion, platform, kCodeStarted, "");
    if (outcome_) {
        deliver(std::move(completion), platform, outcome_->code, outcome_->message);
    } else {
        pending_.push_back({platform, std::move(completion)});
    }
}

bool ShareAdapter::completePending(int code, const std::string& message) {
    if (pending_.empty()) return false;
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    deliver(std::move(next.completion), next.platform, code, message);
    return true;
}

void ShareAdapter::reset() {
    appKey_.clear();
    messengerAppId_.clear();
    messengerAppSecret_.clear();
    qqAppId_.clear();
    qqAppKey_.clear();
    targetUrl_.clear();
    platforms_.reset();
    requests_.clear();
    pending_.clear();
    outcome_ = Outcome{};
}

}  // namespace share
