/*
 * Tests the process-wide share adapter on a manual run loop. It covers how the adapter sorts an
 * image string into a kind, and that getInstance hands back one shared object whose key each call
 * replaces. It also checks that directShare records a request at once while completions arrive
 * only when the loop runs. Each test resets the adapter at start and end, so requests, pending
 * shares and the set outcome do not carry over between tests. A recorder lambda collects
 * completions into a vector that is compared as a whole sequence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "sdk/share/ShareAdapter.h"
#include "tests/support/ManualLoopTest.h"

using share::ShareAdapter;

namespace {

// One delivered completion, holding the three arguments a ShareCompletion receives; the defaulted
// equality lets EXPECT_EQ compare whole vectors of them.
struct Completion {
    int platform;
    int code;
    std::string message;
    bool operator==(const Completion&) const = default;
};

class ShareAdapterTest : public testsupport::ManualLoopTest {
protected:
    void SetUp() override {
        ManualLoopTest::SetUp();
        // The same adapter serves every test, so getInstance here both fetches it and sets the
        // key, and reset clears what an earlier test left behind.
        adapter = ShareAdapter::getInstance("app-key");
        adapter->reset();
    }
    void TearDown() override {
        // The adapter outlives the fixture, so it is reset again before the fixture's loop stops
        // being the main loop.
        adapter->reset();
        foundation::RunLoop::setMain(nullptr);
    }

    // Each call makes a new callback that captures this, so it may only run while the fixture is
    // alive.
    share::ShareCompletion recorder() {
        return [this](int platform, int code, const std::string& message) {
            completions.push_back({platform, code, message});
        };
    }

    ShareAdapter* adapter = nullptr;
    std::vector<Completion> completions;
};

TEST_F(ShareAdapterTest, ImageTextIsReadByItsForm) {
    struct Case {
        const char* image;
        ShareAdapter::ImageKind kind;
    };
    using K = ShareAdapter::ImageKind;
    const Case cases[] = {
        {"http://cdn.example.com/a.png", K::Address},
        {"https://cdn.example.com/a.gif", K::Address},  // an address before the gif rule
        {"HTTP://cdn.example.com/a.png", K::File},      // the address prefixes are exact
        {"anim.gif", K::BundleGif},
        {".gif", K::BundleGif},          // the suffix alone
        {"res/anim.GiF", K::BundleGif},  // before the path rule, in any letter case
        {"/home/player/Documents/shot.png", K::File},
        {"shots/shot.png", K::File},
        {"icon.png", K::BundleResource},
        {"icon", K::BundleResource},
        {"gif", K::BundleResource},
        {"", K::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ShareAdapter::imageKindOf(c.image), c.kind) << c.image;
}

// The fixture already called getInstance with app-key; a call with another key returns the same
// pointer and overwrites the key.
TEST_F(ShareAdapterTest, OneProcessWideAdapterWhoseKeyEveryGetSetsAgain) {
    EXPECT_EQ(ShareAdapter::existing(), adapter);
    EXPECT_EQ(ShareAdapter::getInstance("second-key"), adapter);
    EXPECT_EQ(adapter->appKey(), "second-key");

    adapter->setMessengerAppInfo("wx-id", "wx-secret");
    adapter->setQQAppIdAndAppKey("100", "qq-key");
    adapter->setTargetUrl("http://link");
    // setPlatforms takes the unique_ptr, so the stored pointer must equal the original
    // allocation's address.
    auto list = std::make_unique<std::vector<int>>(std::vector<int>{2, 4});
    const std::vector<int>* given = list.get();
    adapter->setPlatforms(std::move(list));
    EXPECT_EQ(adapter->platforms(), given);  // taken over, not copied
    EXPECT_EQ(adapter->messengerAppId(), "wx-id");
    EXPECT_EQ(adapter->qqAppKey(), "qq-key");
    // Registrations never reach the log.
    EXPECT_FALSE(foundation::Log::contains("wx-secret"));
    EXPECT_FALSE(foundation::Log::contains("qq-key"));
}

// With the default outcome, one share gives two completions on the loop: 100 for started, then 200
// with an empty message. setOutcome replaces the final code and message; kCodeCancelled shows up
// as 201.
TEST_F(ShareAdapterTest, DirectShareReturnsAtOnceThenReportsStartedAndTheAnswer) {
    adapter->setTargetUrl("http://link");
    adapter->directShare(4, "text", "icon.png", recorder());
    EXPECT_TRUE(completions.empty());  // nothing inside the call itself
    ASSERT_EQ(adapter->requests().size(), 1u);
    EXPECT_EQ(adapter->requests()[0].targetUrl, "http://link");
    EXPECT_EQ(adapter->requests()[0].imageKind, ShareAdapter::ImageKind::BundleResource);

    // runPending drains everything queued, so the start and the answer both arrive in this one
    // run.
    loop->runPending();
    EXPECT_EQ(completions, (std::vector<Completion>{{4, 100, ""}, {4, 200, ""}}));

    completions.clear();
    adapter->setOutcome(ShareAdapter::Outcome{ShareAdapter::kCodeCancelled, "cancelled"});
    adapter->directShare(0, "text", "", recorder());
    loop->runPending();
    EXPECT_EQ(completions, (std::vector<Completion>{{0, 100, ""}, {0, 201, "cancelled"}}));
    // The texts are the player's: only the platform and the image kind are logged.
    EXPECT_FALSE(foundation::Log::contains("text"));
}

// With a null outcome only the start (100) is delivered, and each share waits until
// completePending answers it. Answers go to the oldest waiting share first, each reaching its
// callback on the next loop run.
TEST_F(ShareAdapterTest, WithoutAnAnswerSharesWaitAndAreAnsweredOldestFirst) {
    adapter->setOutcome(std::nullopt);
    adapter->directShare(2, "a", "", recorder());
    adapter->directShare(4, "b", "", recorder());
    loop->runPending();
    EXPECT_EQ(completions, (std::vector<Completion>{{2, 100, ""}, {4, 100, ""}}));
    EXPECT_EQ(adapter->pendingCount(), 2u);

    completions.clear();
    EXPECT_TRUE(adapter->completePending(200, "ok"));
    EXPECT_TRUE(completions.empty());  // delivered on the loop, not inside the call
    loop->runPending();
    EXPECT_TRUE(adapter->completePending(500, "failed"));
    loop->runPending();
    // No share is left, so completePending returns false and delivers nothing; the message
    // argument may be left out.
    EXPECT_FALSE(adapter->completePending(200));
    EXPECT_EQ(completions, (std::vector<Completion>{{2, 200, "ok"}, {4, 500, "failed"}}));
}

// A null completion still leaves a recorded request, and the loop runs with no callback to call.
TEST_F(ShareAdapterTest, AShareWithoutACompletionIsStillRecorded) {
    adapter->directShare(2, "a", "", nullptr);
    loop->runPending();
    EXPECT_EQ(adapter->requests().size(), 1u);
}

// Whatever the scripts send, each share is kept within its record: short texts whole, long ones
// cut to a true start on a character boundary, the image read by the whole text.
TEST_F(ShareAdapterTest, EachShareIsKeptWithinItsRecord) {
    // Text, image and link are kept together, and their byte sizes summed must stay within
    // kRecordBytes.
    const size_t budget = ShareAdapter::kRecordBytes;
    const std::string big(10 * budget, 'x');
    std::string wide;
    while (wide.size() < 10 * budget) wide += "\xe4\xb8\xad";  // three-byte characters
    const struct {
        const char* what;
        std::string text, image, link;
        ShareAdapter::ImageKind kind;
    } cases[] = {
        {"all short", "hello", "shot.png", "http://link", ShareAdapter::ImageKind::BundleResource},
        {"long text", big, "shot.png", "http://link", ShareAdapter::ImageKind::BundleResource},
        {"long image", "t", "/tmp/" + big + ".GIF", "http://link",
         ShareAdapter::ImageKind::BundleGif},
        {"long link", "t", "shot.png", "http://" + big, ShareAdapter::ImageKind::BundleResource},
        {"all long", wide, "https://" + big, "http://" + wide, ShareAdapter::ImageKind::Address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The link is set before the share because the request takes its targetUrl from the
        // adapter at that moment.
        adapter->setTargetUrl(c.link);
        adapter->directShare(2, c.text, c.image, nullptr);
        const auto& kept = adapter->requests().back();
        const size_t keptBytes = kept.text.size() + kept.image.size() + kept.targetUrl.size();
        EXPECT_LE(keptBytes, budget);
        // A cut share fills its record: what the short texts leave goes to the long ones, short
        // only of the bytes of a character cut in two (three fields, three bytes each at most).
        if (c.text.size() + c.image.size() + c.link.size() > budget)
            EXPECT_GE(keptBytes, budget - 3 * 3);
        // The kind comes from the whole image before any cut. The long /tmp/….GIF stays BundleGif
        // even though its kept part may lose the suffix.
        EXPECT_EQ(kept.imageKind, c.kind);
        const std::pair<const std::string*, const std::string*> fields[] = {
            {&kept.text, &c.text}, {&kept.image, &c.image}, {&kept.targetUrl, &c.link}};
        // Each kept field is a prefix of what was sent and is valid UTF-8. A field shorter than a
        // third of the budget is kept whole, and a longer one keeps at least a quarter, so one
        // long field cannot crowd out the others.
        for (const auto& [keptText, sentText] : fields) {
            EXPECT_EQ(sentText->compare(0, keptText->size(), *keptText), 0);
            EXPECT_TRUE(foundation::Strings::isValidUtf8(*keptText));
            if (sentText->size() < budget / 3)
                EXPECT_EQ(*keptText, *sentText) << "short: whole";
            else
                EXPECT_GE(keptText->size(), budget / 4) << "long: filled";
        }
    }
}

}  // namespace
