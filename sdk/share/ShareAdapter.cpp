/*
 * Keeps one process-wide share adapter holding registration values and, for each direct share, a
 * size-bounded record and a completion to answer. directShare classifies the image and fits text,
 * image and link into kRecordBytes. It records them, then posts a started completion, followed
 * either by the set outcome or by queueing the completion for completePending. Every completion
 * goes through deliver, so it runs later on the main run loop.
 */
#include "sdk/share/ShareAdapter.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/foundation/BoundedText.h"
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

// Checks run in this order, so a relative name ending in .gif, such as "fx/spark.gif", is
// BundleGif rather than File. Only text with no scheme prefix, no .gif ending and no slash falls
// to BundleResource.
ShareAdapter::ImageKind ShareAdapter::imageKindOf(const std::string& image) {
    if (image.empty()) return ImageKind::None;
    if (Strings::hasPrefix(image, "http://") || Strings::hasPrefix(image, "https://"))
        return ImageKind::Address;
    // Only the end is looked at: an image text can be as long as a script makes it.
    if (image.size() >= 4 && Strings::toLower(image.substr(image.size() - 4)) == ".gif")
        return ImageKind::BundleGif;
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
    // Overwritten on every call, also on an adapter that already exists, so the last caller's key
    // wins.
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

// An empty completion is dropped. Otherwise the completion and message move into the posted task,
// so it runs only after the caller has returned.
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
    Request request{platform, {}, {}, imageKindOf(image), {}};
    // Texts and links are the player's content: the log names the platform and image kind only.
    foundation::Log::format("ShareAdapter: share to platform %d started, image %s", platform,
                            imageKindName(request.imageKind));
    // What is kept of the share fits its record, whatever the scripts sent: the short texts
    // whole, the long ones cut to an even part of what is left, none copied further.
    const std::string_view sent[] = {text, image, targetUrl_};
    std::string* kept[] = {&request.text, &request.image, &request.targetUrl};
    // Fields are filled shortest first, each allowed an even share of the bytes still left, so
    // what short fields leave unused passes to longer ones. With a 300-byte budget and image 10,
    // text 50 and link 400 bytes: the image may use 100 and takes 10, leaving 290. The text may
    // use 145 and takes 50, leaving 240. The link may use 240 and is cut to fit that.
    size_t order[] = {0, 1, 2};
    std::sort(std::begin(order), std::end(order),
              [&](size_t a, size_t b) { return sent[a].size() < sent[b].size(); });
    size_t left = kRecordBytes;
    bool cut = false;
    for (size_t k = 0; k < 3; ++k) {
        const std::string_view whole = sent[order[k]];
        const size_t part = foundation::BoundedText::cutPoint(whole, left / (3 - k));
        cut = cut || part < whole.size();
        kept[order[k]]->assign(whole.substr(0, part));
        left -= part;
    }
    if (cut) {
        foundation::Log::format("ShareAdapter: the share is kept cut to %zu bytes",
                                kRecordBytes - left);
    }
    requests_.add(std::move(request), kRecordBytes - left);

    // Copied, not moved, because the same completion still gets the answer or waits in the pending
    // queue.
    deliver(completion, platform, kCodeStarted, "");
    if (outcome_) {
        deliver(std::move(completion), platform, outcome_->code, outcome_->message);
    } else {
        pending_.push_back({platform, std::move(completion)});
    }
}

// Oldest first; the code and message given here are used, not the outcome set with setOutcome.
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
    // Back to the default 200, not to none, so shares made after reset are answered at once again.
    outcome_ = Outcome{};
}

}  // namespace share
