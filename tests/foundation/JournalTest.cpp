#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/foundation/Journal.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempDir.h"

using namespace foundation;

namespace {

// Whole lines of `bytes` in all, each ending with a newline, the first "first...".
std::string linesOf(size_t bytes) {
    std::string text = "first";
    while (text.size() + 1 < bytes) text += text.size() % 60 == 59 ? '\n' : 'a';
    text.resize(bytes - 1);
    return text + "\n";
}

std::string contents(const std::string& path) {
    std::string text;
    Sandbox::readFile(path, text);
    return text;
}

// The journal at the edges of its part: each row is what the file and its older part hold
// before, the line appended, and what both hold after.
TEST(JournalTest, PartsAreJudgedWithTheEntryAtTheirExactEdge) {
    constexpr size_t kBudget = 4096, kPart = kBudget / 2;
    const std::string line(100, 'n');
    const struct {
        const char* name;
        std::string before;
        std::string line;
        bool written;
        bool rotated;  // the file before became the older part, whole
    } rows[] = {
        {"the entry fills the part exactly", linesOf(kPart - line.size() - 1), line, true, false},
        {"one byte more", linesOf(kPart - line.size()), line, true, true},
        {"a torn line's end counts", linesOf(kPart - line.size() - 1).substr(1) + "x", line, true,
         true},
        {"a part of exactly half is moved whole", linesOf(kPart), "x", true, true},
        {"the longest line", "old\n", std::string(kPart - 2, 'L'), true, true},
        {"a line longer than that", "old\n", std::string(kPart - 1, 'L'), false, false},
        {"ten times the part", "old\n", std::string(10 * kPart, 'L'), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::TempDir dir;
        const std::string path = dir.file("journal.jsonl");
        ASSERT_TRUE(Sandbox::writeFileAtomically(path, row.before));
        Journal journal(path, kBudget);
        errno = 0;
        EXPECT_EQ(journal.append(row.line), row.written);
        const int why = errno;
        const std::string after = contents(path);
        const std::string older = contents(Journal::olderPart(path));
        if (!row.written) {
            EXPECT_EQ(why, EFBIG);
            EXPECT_EQ(after, row.before) << "nothing written";
            EXPECT_FALSE(std::filesystem::exists(Journal::olderPart(path))) << "nothing rotated";
            continue;
        }
        EXPECT_EQ(std::filesystem::exists(Journal::olderPart(path)), row.rotated);
        if (row.rotated) {
            EXPECT_EQ(older, row.before);
            EXPECT_EQ(after, row.line + "\n");
        } else {
            EXPECT_EQ(after, row.before + row.line + "\n");
        }
        EXPECT_LE(after.size(), kPart);
        EXPECT_LE(after.size() + older.size(), kBudget);
    }
}

// Appends to an open journal go on across rotations: the newest lines stay, the two parts never
// pass the budget together, and a one-off append sees what the open one wrote.
TEST(JournalTest, AnOpenJournalKeepsItsPartsWithinTheBudget) {
    testsupport::TempDir dir;
    const std::string path = dir.file("journal.jsonl");
    constexpr size_t kBudget = 4096;
    {
        Journal journal(path, kBudget);
        for (int i = 0; i < 10 * 4096 / 20; ++i) {
            ASSERT_TRUE(journal.append("entry " + std::to_string(i) + " ......."));
            ASSERT_LE(contents(path).size() + contents(Journal::olderPart(path)).size(), kBudget);
        }
    }
    ASSERT_TRUE(Journal::append(path, "last", kBudget));
    const std::string after = contents(path);
    EXPECT_EQ(after.substr(after.size() - 5), "last\n");
    EXPECT_EQ(after.find("\n\n"), std::string::npos);
}

}  // namespace
