/*
 * Tests Keychain, a JSON file kept with mode 0600 whose "items" list holds dictionaries with a
 * class, an account and optional generic and service strings. Each call reads the file afresh, as
 * the tests that rewrite the file between calls show. A file damaged as a whole, over its byte
 * budget or not a regular file is never read or written over. Damage inside one item costs only
 * that item, and the first write after such a read keeps the original bytes beside the file as
 * ".damaged". Writes the reader would refuse, or that fail on disk, answer false and leave the
 * file as it was.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/Keychain.h"
#include "tests/foundation/AllocationMeter.h"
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
    // standard() places the file under the sandbox's home Library folder, and a new sandbox holds
    // no item yet.
    EXPECT_EQ(keychain.path(), dir.path() + "/home/Library/Keychain/keychain.json");
    EXPECT_FALSE(keychain.find(kAccount));

    EXPECT_TRUE(keychain.add({kAccount, "0123abcd", std::nullopt}));
    EXPECT_TRUE(keychain.add({"other", std::nullopt, "a-service"}));

    Keychain reloaded(keychain.path());
    // KeychainItem compares account, generic and service, so an attribute left unset must come
    // back unset rather than empty.
    EXPECT_EQ(reloaded.find(kAccount), (KeychainItem{kAccount, "0123abcd", std::nullopt}));
    EXPECT_EQ(reloaded.find("other"), (KeychainItem{"other", std::nullopt, "a-service"}));
    EXPECT_EQ(reloaded.stringForKey(kAccount), "0123abcd");
    // stringForKey answers the generic attribute only; an item without one answers nothing, as a
    // missing account does.
    EXPECT_FALSE(reloaded.stringForKey("other")) << "an item without a generic attribute";
    EXPECT_FALSE(reloaded.stringForKey("missing"));

    struct stat st {};
    ASSERT_EQ(::stat(keychain.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(KeychainTest, AddRefusesAnExistingAccountAndUpdateAMissingOne) {
    Keychain keychain = Keychain::standard();
    // add never replaces and update never creates; the refused add leaves "first" in place.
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

    // A value with non-ASCII text, quotes and a newline makes a new item and must come back
    // unchanged from the JSON file.
    EXPECT_TRUE(keychain.setString("银两 & \"quotes\"\n", "new-account"));
    EXPECT_EQ(Keychain(keychain.path()).find("new-account"),
              (KeychainItem{"new-account", "银两 & \"quotes\"\n", std::nullopt}));
}

TEST_F(KeychainTest, DamagedFileIsNeitherReadNorOverwritten) {
    Keychain keychain = Keychain::standard();
    // Each text is damaged as a whole: not JSON, not an object, "items" not a list, or a list
    // padded with 70000 spaces, which the test expects to be refused whole as well.
    const std::string damaged[] = {
        "{not json",
        "[1, 2]",
        R"({"items": {"account": "a"}})",
        "{\"items\": [{\"class\": \"genp\", \"account\": \"a\"}, " + std::string(70000, ' ') + "]}",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 80));
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(keychain.path(), text));
        foundation::Log::clearCapture();
        // Nothing is read or written, the file keeps its bytes and a line is logged; unlike damage
        // inside one item, no ".damaged" copy is made.
        EXPECT_FALSE(keychain.find("a"));
        EXPECT_FALSE(keychain.setString("v", kAccount));
        EXPECT_FALSE(keychain.add({"b", "v", std::nullopt}));
        std::string now;
        ASSERT_TRUE(foundation::Sandbox::readFile(keychain.path(), now));
        EXPECT_EQ(now, text);
        EXPECT_TRUE(foundation::Log::contains("keychain: "));
        EXPECT_FALSE(std::filesystem::exists(keychain.path() + ".damaged"));
    }
}

// An item in JSON form, the generic attribute's JSON text given as it stands in the file.
// A keychain folder holding only the keychain file with this text.
bool replacedKeychainFile(const Keychain& keychain, const std::string& text) {
    // Removing the whole keychain folder first drops any ".damaged" copy from an earlier case, so
    // each case's checks on ".damaged" and ".damaged-2" see only its own writes.
    std::filesystem::remove_all(foundation::Sandbox::current().keychain());
    return foundation::Sandbox::makeDirectories(foundation::Sandbox::current().keychain()) &&
           foundation::Sandbox::writeFileAtomically(keychain.path(), text);
}

// The account is spliced in unescaped too, which lets the damage test swap it by a plain text
// search.
std::string item(const std::string& account, const std::string& generic) {
    return R"({"class": "genp", "account": ")" + account + R"(", "generic": )" + generic + "}";
}

// Damage in one item costs that item alone, wherever it sits: every other item is read, and the
// first write keeps the damaged file's bytes beside it, once.
TEST_F(KeychainTest, DamagedItemIsMissingAndEveryOtherItemRead) {
    Keychain keychain = Keychain::standard();
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string id = "\"942875296b543a5d4601a152869945b932538415\"";
    std::string deep = "\"x\"";
    // Wraps "x" in 600 lists, nesting the item deeper than the reader accepts.
    for (int i = 0; i < 600; ++i) deep = "[" + deep + "]";
    // The truncated form keeps the first 40 characters, which end inside the "generic" key after
    // the account, so the account swap below still finds "A". Only the non-UTF-8 and raw-NUL forms
    // are still found, read with U+FFFD in place of the bad byte.
    const struct {
        const char* name;
        std::string damagedItem;  // the damaged item's text; the file ends inside it when cut
        bool cut;
        std::optional<std::string> read;  // what the damaged item's text reads as
    } forms[] = {
        {"truncated", item("A", "\"kept\"").substr(0, 40), true, std::nullopt},
        {"nested 600 deep", item("A", deep), false, std::nullopt},
        {"NaN", item("A", "NaN"), false, std::nullopt},
        {"Infinity", item("A", "-Infinity"), false, std::nullopt},
        {"not UTF-8",
         item("A",
              "\"9428\xFF"
              "75296b\""),
         false, "9428" + fffd + "75296b"},
        {"raw NUL", item("A", std::string("\"94\0\"", 5)), false, "94" + fffd},
        {"generic not a string", item("A", "5"), false, std::nullopt},
        {"account not a string", R"({"class": "genp", "account": 7})", false, std::nullopt},
        {"another class", R"({"class": "cert", "account": "A"})", false, std::nullopt},
    };
    // Each form is tried once under a neighbour account and once under kAccount itself; the intact
    // item always comes first in the list.
    for (const std::string& damagedAccount : {std::string("neighbour"), kAccount}) {
        for (const auto& form : forms) {
            SCOPED_TRACE(damagedAccount + ": " + form.name);
            std::filesystem::remove_all(foundation::Sandbox::current().keychain());
            ASSERT_TRUE(
                foundation::Sandbox::makeDirectories(foundation::Sandbox::current().keychain()));
            std::string damagedItem = form.damagedItem;
            if (damagedAccount != "A") {
                // at + 1 skips the opening quote, so only the single character A is replaced by
                // the account name.
                auto at = damagedItem.find("\"A\"");
                if (at != std::string::npos) damagedItem.replace(at + 1, 1, damagedAccount);
            }
            const std::string intactAccount = damagedAccount == kAccount ? "neighbour" : kAccount;
            // A cut form leaves out the closing "]}", so the file ends inside the damaged item.
            const std::string text = R"({"items": [)" + item(intactAccount, id) + ", " +
                                     damagedItem + (form.cut ? "" : "]}");
            ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(keychain.path(), text));
            foundation::Log::clearCapture();

            // substr(1, 40) drops the JSON quotes, leaving the 40 characters the intact item
            // holds.
            EXPECT_EQ(keychain.stringForKey(intactAccount), id.substr(1, 40));
            EXPECT_EQ(keychain.intactStringForKey(intactAccount), id.substr(1, 40));
            auto damaged = keychain.find(damagedAccount);
            EXPECT_EQ(damaged ? damaged->generic : std::nullopt, form.read);
            // intactStringForKey refuses the damaged item even where find reads it with
            // replacement characters.
            EXPECT_FALSE(keychain.intactStringForKey(damagedAccount));
            EXPECT_TRUE(foundation::Log::contains("keychain: " + keychain.path()));
            EXPECT_EQ(fileText(keychain.path()), text) << "reading changes nothing";

            // Writes go on; the damaged bytes are kept beside the file, byte for byte, once.
            ASSERT_TRUE(keychain.setString("v1", "third"));
            ASSERT_TRUE(keychain.setString("v2", "third"));
            std::string kept;
            ASSERT_TRUE(foundation::Sandbox::readFile(keychain.path() + ".damaged", kept));
            EXPECT_EQ(kept, text);
            EXPECT_FALSE(std::filesystem::exists(keychain.path() + ".damaged-2"));
            Keychain later(keychain.path());
            EXPECT_EQ(later.intactStringForKey(intactAccount), id.substr(1, 40));
            EXPECT_EQ(later.stringForKey("third"), "v2");
            // After the rewrite, a new reader sees the damaged item as before, read the same way
            // or still missing.
            damaged = later.find(damagedAccount);
            EXPECT_EQ(damaged ? damaged->generic : std::nullopt, form.read);
        }
    }
}

// Texts whose every item can be read, but not as the file stands: the scan reads each item whole,
// nothing counts as unreadable, and the first write keeps the original bytes beside it, once.
TEST_F(KeychainTest, FilesReadInFullButNotAsTheyStandKeepTheirOriginalOnce) {
    Keychain keychain = Keychain::standard();
    // Decoded, a holds a"} and b holds b",. These are escaped quotes followed by a brace or a
    // comma, which the reader must not take for the end of the string or of the item.
    const std::string a = item("A", R"("a\"}")"), b = item("B", R"("b\",")");
    const struct {
        const char* name;
        std::string text;
        const char* line;  // what the log says of the file
    } cases[] = {
        {"escaped quotes by a brace and a comma, cut between items",
         R"({"items": [)" + a + ", " + b, "are read one by one"},
        {"cut after a comma", R"({"items": [)" + a + ", " + b + ",", "are read one by one"},
        {"trailing comma", R"({"items": [)" + a + ", " + b + ",]}", "are read one by one"},
        {"trailing comma and spaces", R"({"items": [)" + a + ", " + b + " ,\n ]}",
         "are read one by one"},
        {"byte-order mark, cut",
         "\xEF\xBB\xBF"
         R"({"items": [)" +
             a + ", " + b,
         "are read one by one"},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         R"({"items": [)" +
             a + ", " + b + "]}",
         "a byte-order mark"},
        {"repeated key", R"({"items": [)" + a + ", " + b + R"(], "items": [)" + a + ", " + b + "]}",
         "a repeated key"},
        {"bytes after a NUL",
         R"({"items": [)" + a + ", " + b + "]}" + std::string(1, '\0') + "more",
         "bytes after a NUL"},
    };
    // Every item comes back whole, nothing is logged as unreadable, and the log names what kept
    // the file from being read as it stands.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(replacedKeychainFile(keychain, c.text));
        foundation::Log::clearCapture();
        EXPECT_EQ(keychain.intactStringForKey("A"), "a\"}");
        EXPECT_EQ(keychain.intactStringForKey("B"), "b\",");
        EXPECT_FALSE(foundation::Log::contains("cannot be read"));
        EXPECT_TRUE(foundation::Log::contains(c.line));
        ASSERT_TRUE(keychain.setString("v1", "third"));
        ASSERT_TRUE(keychain.setString("v2", "third"));
        std::string kept;
        ASSERT_TRUE(foundation::Sandbox::readFile(keychain.path() + ".damaged", kept));
        EXPECT_EQ(kept, c.text);
        EXPECT_FALSE(std::filesystem::exists(keychain.path() + ".damaged-2"));
        Keychain later(keychain.path());
        EXPECT_EQ(later.intactStringForKey("A"), "a\"}");
        EXPECT_EQ(later.intactStringForKey("B"), "b\",");
        EXPECT_EQ(later.stringForKey("third"), "v2");
    }
}

TEST_F(KeychainTest, FileOverItsBudgetIsLeftAsItIsAndNothingIsWrittenOverIt) {
    Keychain keychain = Keychain::standard();
    const size_t bytes = foundation::budget::kKeychainFileBytes;
    const size_t values = foundation::budget::kKeychainFileValues;
    std::string manyValues = "[0";
    // Ten times the value budget, all as zeros inside one item's generic attribute.
    for (size_t i = 1; i < 10 * values; ++i) manyValues += ",0";
    manyValues += "]";
    const struct {
        const char* name;
        std::string text;
        bool readable;  // the identifier is still read
    } cases[] = {
        {"ten times its bytes",
         R"({"items": [)" + item(kAccount, "\"" + std::string(10 * bytes, 'a') + "\"") + "]}",
         false},
        {"ten times its values in one item",
         R"({"items": [)" + item(kAccount, "\"id\"") + ", " + item("other", manyValues) + "]}",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(replacedKeychainFile(keychain, c.text));
        size_t built = 0;
        std::optional<std::string> id;
        {
            testsupport::AllocationMeter meter;
            id = keychain.stringForKey(kAccount);
            built = meter.bytes();
        }
        // Even the oversized file must not make the reader build more than eight times the byte
        // budget.
        EXPECT_LE(built, 8 * bytes) << "what reading it built";
        EXPECT_EQ(id.has_value(), c.readable);
        EXPECT_EQ(keychain.setString("v", "new"), c.readable);
        std::string now;
        ASSERT_TRUE(foundation::Sandbox::readFile(keychain.path(), now));
        // Where the file stays usable, the rewritten file must fit the byte budget.
        if (c.readable) {
            EXPECT_LE(now.size(), bytes);
        } else {
            EXPECT_EQ(now, c.text) << "nothing is written over it";
        }
    }
}

TEST_F(KeychainTest, ItemsTheReaderWouldRefuseAreNeverWritten) {
    Keychain keychain = Keychain::standard();
    ASSERT_TRUE(keychain.add({kAccount, "stored", std::nullopt}));
    const size_t bytes = foundation::budget::kKeychainFileBytes;
    foundation::Log::clearCapture();
    // Values ten times the byte budget are refused up front, whether as a new item or as an
    // update, and the stored item is untouched.
    EXPECT_FALSE(keychain.add({"big", std::string(10 * bytes, 'x'), std::nullopt}));
    EXPECT_FALSE(keychain.setString(std::string(10 * bytes, 'y'), kAccount));
    EXPECT_EQ(Keychain(keychain.path()).stringForKey(kAccount), "stored");

    // Small items pass the values before the bytes: a file holding all the items it may (four
    // values each, besides the file's dictionary and list) takes no more.
    foundation::ValueList items;
    // Counts two values for the outer dictionary and the items list, and four per item (its
    // dictionary and three strings), adding an item while one more still fits. With a budget of
    // 14, say, items go in at 6, 10 and 14 values, and the loop stops at 18.
    while (2 + 4 * (items.size() + 1) <= foundation::budget::kKeychainFileValues) {
        items.push_back(foundation::ValueDict{
            {"class", "genp"}, {"account", "k" + std::to_string(items.size())}, {"generic", "v"}});
    }
    const std::string full = foundation::Json::write(foundation::ValueDict{{"items", items}}, true);
    // The full file stays within the byte budget, so only the value budget can refuse the next
    // add.
    ASSERT_LE(full.size(), bytes);
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(keychain.path(), full));
    EXPECT_EQ(keychain.stringForKey("k0"), "v");
    // Replacing k0's value leaves the count unchanged, so it passes; a new item would need four
    // more values and is refused with a log line.
    EXPECT_TRUE(keychain.setString("w", "k0")) << "as many values as before";
    foundation::Log::clearCapture();
    EXPECT_FALSE(keychain.add({"one more", "v", std::nullopt}));
    EXPECT_TRUE(foundation::Log::contains("keychain: not writing " + keychain.path()));
    EXPECT_FALSE(Keychain(keychain.path()).find("one more"));
    EXPECT_EQ(Keychain(keychain.path()).stringForKey("k0"), "w");
}

TEST_F(KeychainTest, PathThatIsNoRegularFileAnswersNoneAndFalseAtOnce) {
    Keychain folder(dir.path() + "/folder");
    ASSERT_TRUE(foundation::Sandbox::makeDirectories(folder.path()));
    Keychain fifo(dir.path() + "/fifo");
    ASSERT_EQ(::mkfifo(fifo.path().c_str(), 0600), 0);
    for (const Keychain* keychain : {&folder, &fifo}) {
        SCOPED_TRACE(keychain->path());
        EXPECT_TRUE(bounded::answersTrueWithin(10, [&] {
            // Each attempt runs on a copy of the Keychain. Reading the FIFO must not wait for a
            // writer, and neither path may become a regular file.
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
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process. Only the soft limit is lowered; the hard one is kept.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, saved_.rlim_max};
        // ok_ records whether the limit took effect; the destructor restores the saved limit and
        // handler either way.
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
        // The limit is eight bytes above the current file, so neither 4096-byte write can be
        // completed.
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
    // The folder must hold only the keychain file itself.
    for (const auto& entry :
         std::filesystem::directory_iterator(foundation::Sandbox::current().keychain())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(KeychainTest, UnwritableFolderAnswersFalseAndKeepsTheItems) {
    // Root is not held back by the folder's permission bits, so the refusal is only checked for
    // other users.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a 0500 folder; covered by the size limit";
    Keychain keychain = Keychain::standard();
    ASSERT_TRUE(keychain.add({kAccount, "stored", std::nullopt}));
    // 0500 leaves the owner read and search rights but no write right, so no file can be created
    // or renamed in the folder.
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
        // The bad bytes sit in the other item's service attribute, which comes before the item
        // holding kAccount.
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(
            keychain.path(), R"({"items": [{"class": "genp", "account": "other", "service": ")" +
                                 form.bad + R"("}, {"class": "genp", "account": ")" + kAccount +
                                 R"(", "generic": "0123abcd"}]})"));
        foundation::Log::clearCapture();
        EXPECT_EQ(keychain.stringForKey(kAccount), "0123abcd");
        // The bad string is logged as read with U+FFFD rather than the file being marked damaged.
        EXPECT_TRUE(foundation::Log::contains("not UTF-8; read with U+FFFD"));
        EXPECT_TRUE(keychain.setString("new", "third"));
        Keychain later(keychain.path());
        EXPECT_EQ(later.stringForKey(kAccount), "0123abcd");
        EXPECT_EQ(later.stringForKey("third"), "new");
        ASSERT_TRUE(later.find("other"));
        // The other item survives the rewrite with U+FFFD in its service.
        EXPECT_NE(later.find("other")->service->find("\xEF\xBF\xBD"), std::string::npos);
    }
}
