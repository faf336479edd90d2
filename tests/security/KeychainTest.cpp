#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/Keychain.h"
#include "tests/foundation/BoundedCall.h"
#include "tests/security/SandboxedTest.h"

namespace {

using security::Keychain;
using security::KeychainItem;

const std::string kAccount = "com.kd.orvatvellimor";

std::string fileText(const std::string& path) {
    std::string text;
    foundation::Sandbox::readFile(path, text);
    return text;
}

using KeychainTest = SandboxedTest;

TEST_F(KeychainTest, ItemsSurviveAReloadInAPrivateFile) {
    Keychain keychain = Keychain::standard();
    EXPECT_EQ(keychain.path(), dir.path() + "/home/Library/Keychain/keychain.json");
    EXPECT_FALSE(keychain.find(kAccount));

    EXPECT_TRUE(keychain.add({kAccount, "0123abcd", std::nullopt}));
    EXPECT_TRUE(keychain.add({"other", std::nullopt, "a-service"}));

    Keychain reloaded(keychain.path());
    EXPECT_EQ(reloaded.find(kAccount), (KeychainItem{kAccount, "0123abcd", std::nullopt}));
    EXPECT_EQ(reloaded.find("other"), (KeychainItem{"other", std::nullopt, "a-service"}));
    EXPECT_EQ(reloaded.stringForKey(kAccount), "0123abcd");
    EXPECT_FALSE(reloaded.stringForKey("other")) << "an item without a generic attribute";
    EXPECT_FALSE(reloaded.stringForKey("missing"));

    struct stat st {};
    ASSERT_EQ(::stat(keychain.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KeychainTest, AddRefusesAnExistingAccountAndUpdateAMissingOne) {
    Keychain keychain = Keychain::standard();
    EXPECT_FALSE(keychain.update(kAccount, "x"));
    EXPECT_TRUE(keychain.add({kAccount, "first", std::nullopt}));
    EXPECT_FALSE(keychain.add({kAccount, "second", std::nullopt}));
    EXPECT_EQ(keychain.stringForKey(kAccount), "first");

    EXPECT_TRUE(keychain.update(kAccount, "third"));
    EXPECT_EQ(Keychain(keychain.path()).stringForKey(kAccount), "third");
}

TEST_F(KeychainTest, SetStringUpdatesAnExistingItemOrAddsOne) {
    Keychain keychain = Keychain::standard();
    ASSERT_TRUE(keychain.add({kAccount, "", "kept-service"}));
    EXPECT_TRUE(keychain.setString("abc", kAccount));
    // The update keeps the item's other attributes.
    EXPECT_EQ(keychain.find(kAccount), (KeychainItem{kAccount, "abc", "kept-service"}));

    EXPECT_TRUE(keychain.setString("银两 & \"quotes\"\n", "new-account"));
    EXPECT_EQ(Keychain(keychain.path()).find("new-account"),
              (KeychainItem{"new-account", "银两 & \"quotes\"\n", std::nullopt}));
}

TEST_F(KeychainTest, DamagedFileIsNeitherReadNorOverwritten) {
    Keychain keychain = Keychain::standard();
    const char* damaged[] = {
        "{not json",
        "[1, 2]",
        R"({"items": {"account": "a"}})",
        R"({"items": [{"class": "genp", "account": 7}]})",
        R"({"items": [{"class": "genp", "account": "a", "generic": 5}]})",
        R"({"items": [{"class": "cert", "account": "a"}]})",
    };
    for (const char* text : damaged) {
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(keychain.path(), text));
        foundation::Log::clearCapture();
        EXPECT_FALSE(keychain.find("a")) << text;
        EXPECT_FALSE(keychain.setString("v", kAccount)) << text;
        EXPECT_FALSE(keychain.add({"b", "v", std::nullopt})) << text;
        EXPECT_EQ(fileText(keychain.path()), text);
        EXPECT_TRUE(foundation::Log::contains("keychain: ")) << text;
    }
}

TEST_F(KeychainTest, PathThatIsNoRegularFileAnswersNoneAndFalseAtOnce) {
    Keychain folder(dir.path() + "/folder");
    ASSERT_TRUE(foundation::Sandbox::makeDirectories(folder.path()));
    Keychain fifo(dir.path() + "/fifo");
    ASSERT_EQ(::mkfifo(fifo.path().c_str(), 0600), 0);
    for (const Keychain* keychain : {&folder, &fifo}) {
        SCOPED_TRACE(keychain->path());
        EXPECT_TRUE(bounded::answersTrueWithin(10, [&] {
            Keychain k = *keychain;
            return !k.stringForKey(kAccount) && !k.setString("v", kAccount);
        }));
        EXPECT_FALSE(std::filesystem::is_regular_file(keychain->path()));
    }
}

TEST_F(KeychainTest, LoneSurrogateIsReadAsReplacementAndTheFileStaysReadable) {
    Keychain keychain = Keychain::standard();
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(
        keychain.path(), R"({"items": [{"class": "genp", "account": "a", "generic": "x\udead"},
                                      {"class": "genp", "account": "b", "generic": "kept"}]})"));
    EXPECT_EQ(keychain.stringForKey("a"), "x\xEF\xBF\xBD");
    EXPECT_TRUE(keychain.setString("new", kAccount));
    // A later run reads every item back.
    Keychain later(keychain.path());
    EXPECT_EQ(later.stringForKey("a"), "x\xEF\xBF\xBD");
    EXPECT_EQ(later.stringForKey("b"), "kept");
    EXPECT_EQ(later.stringForKey(kAccount), "new");
    EXPECT_FALSE(foundation::Log::contains("keychain: "));
}

// Restores the file-size limit and the signal it raises.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, saved_.rlim_max};
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(KeychainTest, FailedWriteAnswersFalseAndLosesNothing) {
    // A file-size limit makes the write fail whatever the user, root included.
    Keychain keychain = Keychain::standard();
    ASSERT_TRUE(keychain.add({kAccount, "stored", std::nullopt}));
    const std::string before = fileText(keychain.path());
    {
        FileSizeLimit limit(before.size() + 8);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(keychain.add({"second", std::string(4096, 'x'), std::nullopt}));
        EXPECT_FALSE(keychain.setString(std::string(4096, 'y'), kAccount));
    }
    EXPECT_EQ(fileText(keychain.path()), before);
    Keychain reloaded(keychain.path());
    EXPECT_EQ(reloaded.stringForKey(kAccount), "stored");
    EXPECT_FALSE(reloaded.find("second"));
    // No temporary file is left behind.
    size_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(foundation::Sandbox::current().keychain())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(KeychainTest, UnwritableFolderAnswersFalseAndKeepsTheItems) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a 0500 folder; covered by the size limit";
    Keychain keychain = Keychain::standard();
    ASSERT_TRUE(keychain.add({kAccount, "stored", std::nullopt}));
    ASSERT_EQ(::chmod(foundation::Sandbox::current().keychain().c_str(), 0500), 0);
    EXPECT_FALSE(keychain.setString("changed", kAccount));
    EXPECT_FALSE(keychain.add({"second", "v", std::nullopt}));
    EXPECT_EQ(Keychain(keychain.path()).stringForKey(kAccount), "stored");
}

}  // namespace

// One bad byte sequence in one string costs that string only: the identifier beside it is
// still read, and the file takes writes again, as with a lone surrogate.
TEST_F(KeychainTest, InvalidUtf8InAStringIsReadAsReplacementAndEveryOtherItemKept) {
    Keychain keychain = Keychain::standard();
    const struct {
        const char* name;
        std::string bad;
    } forms[] = {
        {"latin-1 byte", "caf\xE9"},        {"0xFF", "\xFF"},
        {"overlong slash", "\xC0\xAF"},     {"CESU-8 surrogate", "\xED\xA0\x80"},
        {"truncated sequence", "\xE4\xB8"}, {"raw NUL", std::string("a\0b", 3)},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(
            keychain.path(), R"({"items": [{"class": "genp", "account": "other", "service": ")" +
                                 form.bad + R"("}, {"class": "genp", "account": ")" + kAccount +
                                 R"(", "generic": "0123abcd"}]})"));
        foundation::Log::clearCapture();
        EXPECT_EQ(keychain.stringForKey(kAccount), "0123abcd");
        EXPECT_TRUE(foundation::Log::contains("not UTF-8; read with U+FFFD"));
        EXPECT_TRUE(keychain.setString("new", "third"));
        Keychain later(keychain.path());
        EXPECT_EQ(later.stringForKey(kAccount), "0123abcd");
        EXPECT_EQ(later.stringForKey("third"), "new");
        ASSERT_TRUE(later.find("other"));
        EXPECT_NE(later.find("other")->service->find("\xEF\xBF\xBD"), std::string::npos);
    }
}
