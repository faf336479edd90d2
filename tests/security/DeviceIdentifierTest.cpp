/*
 * Tests DeviceIdentifier, which keeps a 40-digit lower-case hex identifier in a file of mode 0600
 * in the test's sandbox. value() reads the file on each call: a well-formed file is used as it
 * stands, and anything else is renamed to the first free ".damaged" name and replaced by a new
 * identifier. When the file cannot be moved aside or written, the identifier made for the run is
 * kept for that path, answered to every DeviceIdentifier on it, and stored once a write succeeds.
 * A FIFO at the path neither blocks value() nor is replaced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/DeviceIdentifier.h"
#include "tests/foundation/BoundedCall.h"
#include "tests/foundation/FrozenFolder.h"
#include "tests/security/SandboxedTest.h"

namespace {

using security::DeviceIdentifier;

using DeviceIdentifierTest = SandboxedTest;

// The stored form is the identifier plus a newline, and the normal path logs nothing about the
// identifier.
TEST_F(DeviceIdentifierTest, MadeOnceAndKeptAcrossReloads) {
    std::string first = DeviceIdentifier::standard().value();
    EXPECT_TRUE(DeviceIdentifier::isWellFormed(first)) << first;
    EXPECT_EQ(DeviceIdentifier::standard().value(), first);
    EXPECT_EQ(DeviceIdentifier(DeviceIdentifier::standard().path()).value(), first);

    std::string stored;
    ASSERT_TRUE(foundation::Sandbox::readFile(DeviceIdentifier::standard().path(), stored));
    EXPECT_EQ(stored, first + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(DeviceIdentifier::standard().path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(foundation::Log::contains("device identifier"));
}

TEST_F(DeviceIdentifierTest, DifferentSandboxesGetDifferentIdentifiers) {
    std::set<std::string> seen;
    for (int i = 0; i < 5; ++i) {
        // Each new path gets a newly made identifier, so five paths must give five distinct values
        // in the set.
        std::string id = DeviceIdentifier(dir.file("id-" + std::to_string(i))).value();
        EXPECT_TRUE(DeviceIdentifier::isWellFormed(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(DeviceIdentifierTest, ReplacedFileIsKeptBesideItAndANewIdentifierStored) {
    const std::string id = "0123456789abcdef0123456789abcdef01234567";
    const std::string upper = "0123456789ABCDEF0123456789ABCDEF01234567";
    // Each case differs from a stored identifier in some way: upper-case digits, a stray space, a
    // byte-order mark, a NUL, one digit short or over, or size. None is accepted, not even upper
    // case with its newline.
    const std::string cases[] = {
        "not-an-identifier",
        upper,
        upper + "\n",
        id + " ",
        "\xEF\xBB\xBF" + id,
        id + std::string(1, '\0'),
        id.substr(1),
        id + "0",
        std::string(1, '\0'),
        // Ten times the file's budget: set aside unread.
        id + std::string(10 * foundation::budget::kDeviceIdentifierFileBytes, '\n'),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        foundation::Log::clearCapture();
        DeviceIdentifier identifier(dir.file("id-" + std::to_string(i)));
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(identifier.path(), cases[i]));
        // value() finds the planted text malformed, moves it to ".damaged" with its bytes
        // unchanged and stores a new identifier; the second call must read back that same one.
        const std::string made = identifier.value();
        EXPECT_TRUE(DeviceIdentifier::isWellFormed(made)) << made;
        EXPECT_EQ(identifier.value(), made);
        std::string stored, kept;
        ASSERT_TRUE(foundation::Sandbox::readFile(identifier.path(), stored));
        EXPECT_EQ(stored, made + "\n");
        ASSERT_TRUE(foundation::Sandbox::readFile(identifier.path() + ".damaged", kept, nullptr,
                                                  cases[i].size()));
        EXPECT_EQ(kept, cases[i]);
        EXPECT_TRUE(foundation::Log::contains("holds no identifier; kept as " + identifier.path() +
                                              ".damaged"));
    }

    // A second replacement keeps both older files.
    DeviceIdentifier twice(dir.file("twice"));
    // The first replaced file takes ".damaged" and the next ".damaged-2", and neither is written
    // over.
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(twice.path(), upper));
    const std::string first = twice.value();
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(twice.path(), id + " "));
    EXPECT_NE(twice.value(), first);
    std::string older, newer;
    ASSERT_TRUE(foundation::Sandbox::readFile(twice.path() + ".damaged", older));
    ASSERT_TRUE(foundation::Sandbox::readFile(twice.path() + ".damaged-2", newer));
    EXPECT_EQ(older, upper);
    EXPECT_EQ(newer, id + " ");
}

TEST_F(DeviceIdentifierTest, FileThatCannotBeMovedAsideIsNotWrittenOver) {
    DeviceIdentifier identifier(dir.file("device-identifier"));
    // However many names beside it are taken, it goes to the next one.
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(identifier.path(), "OLDER"));
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(identifier.path() + ".damaged", "older"));
    // With ".damaged" and ".damaged-2" through ".damaged-100" all taken, the file must go to
    // ".damaged-101".
    for (int n = 2; n <= 100; ++n) {
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(
            identifier.path() + ".damaged-" + std::to_string(n), "older"));
    }
    const std::string first = identifier.value();
    std::string kept;
    ASSERT_TRUE(foundation::Sandbox::readFile(identifier.path() + ".damaged-101", kept));
    EXPECT_EQ(kept, "OLDER");
    ASSERT_TRUE(foundation::Sandbox::readFile(identifier.path(), kept));
    EXPECT_EQ(kept, first + "\n");

    // A folder where nothing can be renamed: the file stays as it is.
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(identifier.path(), "OLD"));
    frozen::Folder folder(dir.path());
    if (!folder.frozen()) {
        GTEST_SKIP() << "no immutable folders here (not root, or another file system)";
    }
    // The malformed file stays in place, yet value() still answers a well-formed identifier, and
    // the same one on the next call.
    const std::string id = identifier.value();
    EXPECT_TRUE(DeviceIdentifier::isWellFormed(id)) << id;
    EXPECT_EQ(identifier.value(), id);
    EXPECT_TRUE(foundation::Log::contains("cannot be moved aside"));
    std::string stored;
    ASSERT_TRUE(foundation::Sandbox::readFile(identifier.path(), stored));
    EXPECT_EQ(stored, "OLD");
}

TEST_F(DeviceIdentifierTest, UnwritableSandboxKeepsTheIdentifierForTheRunAndStoresItLater) {
    // The identifier's path is a folder: no write can replace it, whoever runs the test.
    DeviceIdentifier identifier(dir.file("blocked/device-identifier"));
    ASSERT_TRUE(foundation::Sandbox::makeDirectories(identifier.path()));

    // The write fails because a folder sits at the path; value() still answers an identifier and
    // logs why it cannot be kept.
    std::string id = identifier.value();
    EXPECT_TRUE(DeviceIdentifier::isWellFormed(id)) << id;
    EXPECT_TRUE(foundation::Log::contains("device identifier: cannot keep it in"));
    EXPECT_EQ(identifier.value(), id);
    // A new object on the same path gets the same identifier, so the run's identifier is kept per
    // path, not per object.
    EXPECT_EQ(DeviceIdentifier(identifier.path()).value(), id);

    // Once the sandbox can keep it, the run's identifier is the one stored.
    ASSERT_EQ(::rmdir(identifier.path().c_str()), 0);
    // The next value() call stores the run's identifier rather than making another one.
    EXPECT_EQ(identifier.value(), id);
    std::string stored;
    ASSERT_TRUE(foundation::Sandbox::readFile(identifier.path(), stored));
    EXPECT_EQ(stored, id + "\n");
}

TEST_F(DeviceIdentifierTest, FifoAtThePathNeitherBlocksNorIsWrittenOver) {
    DeviceIdentifier identifier(dir.file("device-identifier"));
    ASSERT_EQ(::mkfifo(identifier.path().c_str(), 0600), 0);
    // Opening a FIFO for reading waits for a writer, so the bounded call checks that value()
    // returns a new identifier and logs the path as not a regular file.
    EXPECT_TRUE(bounded::answersTrueWithin(10, [&] {
        return DeviceIdentifier::isWellFormed(identifier.value()) &&
               foundation::Log::contains("device identifier: cannot read " + identifier.path() +
                                         ": not a regular file");
    }));
    // The FIFO itself must still be there, not replaced by a regular file.
    struct stat st {};
    ASSERT_EQ(::stat(identifier.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(DeviceIdentifierForm, IsFortyLowerCaseHexDigits) {
    // Exactly 40 characters from 0-9 and a-f: a length of 39 or 41, any upper-case digit or a
    // letter past f is refused.
    EXPECT_TRUE(DeviceIdentifier::isWellFormed(std::string(40, 'a')));
    EXPECT_TRUE(DeviceIdentifier::isWellFormed("0123456789abcdef0123456789abcdef01234567"));
    EXPECT_FALSE(DeviceIdentifier::isWellFormed(std::string(39, 'a')));
    EXPECT_FALSE(DeviceIdentifier::isWellFormed(std::string(41, 'a')));
    EXPECT_FALSE(DeviceIdentifier::isWellFormed("0123456789ABCDEF0123456789abcdef01234567"));
    EXPECT_FALSE(DeviceIdentifier::isWellFormed("0123456789abcdeg0123456789abcdef01234567"));
}

}  // namespace
