/*
 * Checks the results text built up from winners and forfeits: its hash, the progress lines and
 * hash that go with it, the difference it reports against another text, and the byte comparison
 * with a file on disk. Build and ProgressText read the same list of added lines, one to fill the
 * object under test and the other to give reference bytes that don't come from that object. The
 * hash checks take Text() as given; the difference test is what pins Text() to literal lines. Only
 * the last test touches the disk.
 */
#include "draw/ExpectedResults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "draw/DrawRecords.h"
#include "draw/Forfeit.h"
#include "draw/Sha256.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

// A line added to the expected results: a winner's entry, or (forfeit) the text the operator typed.
struct Added {
    std::string text;
    // Passed on to the object with the line; neither the progress nor the results text contains
    // it.
    size_t recordLine = 1;
    bool forfeit = false;
};

constexpr std::string_view kTier = "T1";

// What the progress file holds after these lines: every winner's entry and CR LF, as the draw
// writes it.
std::string ProgressText(const std::vector<Added>& added) {
    std::string progress;
    for (const Added& line : added) {
        // A forfeit adds nothing and takes nothing away, so a, forfeit F, b gives "a", CR LF, "b",
        // CR LF.
        if (!line.forfeit) progress.append(line.text).append("\r\n");
    }
    return progress;
}

ExpectedResults Build(const std::vector<Added>& added) {
    ExpectedResults expected;
    for (const Added& line : added) {
        if (line.forfeit) {
            expected.AddForfeit(line.text, line.recordLine);
        } else {
            expected.AddWinner(line.text, kTier, line.recordLine);
        }
    }
    return expected;
}

TEST(ExpectedResultsTest, TheProgressIsTheWinnersEntriesAsResumingReadsThem) {
    std::vector<Added> many;
    for (int i = 0; i < 10'000; ++i)
        many.push_back({"1380000" + std::to_string(i), 2 + static_cast<size_t>(i) / 10});
    struct Case {
        const char* name;
        std::vector<Added> added;
    };
    // In the taken carriage return case 0x81 is a GBK lead byte, so a reader that pairs bytes can
    // take the entry's own CR as the second half of a character. The line end added after it must
    // still count, which makes the bytes 81 0D 0D 0A before the x.
    const Case cases[] = {
        {"NothingAdded", {}},
        {"OnlyAForfeit", {{"F", 2, true}}},
        {"Winners", {{"a", 2}, {"b", 2}, {"c", 3}}},
        {"ForfeitsBetween", {{"a", 2}, {"F", 3, true}, {"b", 4}, {"G", 5, true}}},
        // Only a designated winner's text can hold a line end; resuming splits it there.
        {"DesignatedTextsWithLineEnds", {{"a\r\nb", 2}, {"c\r\n", 2}, {"\r\n", 3}, {"d\ne", 3}, {"f\r", 4}}},
        {"EntryEndingInATakenCarriageReturn", {{"\x81\r", 2}, {"x", 2}}},
        {"MoreThanOneSliceOfHashing", many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExpectedResults expected = Build(c.added);
        const std::string progress = ProgressText(c.added);
        EXPECT_EQ(expected.ProgressSha256Hex(), Sha256Hex(progress));
        // Compared with the split of the whole text, not with the list of entries, because one
        // entry may span several lines.
        EXPECT_EQ(expected.ProgressLines(), SplitProgressLines(progress));
        EXPECT_EQ(expected.Sha256Hex(), Sha256Hex(expected.Text()));
    }
}

TEST(ExpectedResultsTest, TheHashFollowsEveryAddAndEveryCopy) {
    ExpectedResults expected;
    EXPECT_EQ(expected.Sha256Hex(), Sha256Hex(""));
    expected.AddWinner("a", kTier, 2);
    EXPECT_EQ(expected.Sha256Hex(), Sha256Hex(expected.Text()));
    expected.AddForfeit("F", 3);
    expected.AddWinner("b", kTier, 4);
    // Copied when two lines have been added since the hash was last asked for, so the copy must
    // carry them too. From here on, neither adding to the copy nor clearing it may change the
    // original.
    ExpectedResults copy = expected;
    EXPECT_EQ(expected.Sha256Hex(), Sha256Hex(expected.Text()));
    copy.AddWinner("c", kTier, 5);
    EXPECT_EQ(copy.Sha256Hex(), Sha256Hex(copy.Text()));
    EXPECT_EQ(expected.Sha256Hex(), Sha256Hex(expected.Text()));
    EXPECT_NE(copy.Text(), expected.Text());
    copy.Clear();
    EXPECT_EQ(copy.Text(), "");
    EXPECT_EQ(copy.Sha256Hex(), Sha256Hex(""));
    EXPECT_EQ(copy.Winners() + copy.Forfeits(), 0u);
    EXPECT_EQ(expected.Winners(), 2u);
    EXPECT_EQ(expected.Forfeits(), 1u);
}

// Lines from several record lines: each difference names the record line its expected line came
// from, whether a forfeit is at stake, and the line of the results file.
TEST(ExpectedResultsTest, ADifferenceNamesTheRecordLineOfItsExpectedLine) {
    ExpectedResults expected;
    expected.AddWinner("A", "T1", 3);
    expected.AddWinner("B", "T1", 3);
    expected.AddForfeit("F", 4);
    expected.AddWinner("C", "T2", 7);
    expected.AddWinner("D", "T2", 7);
    // Carries its own line end, which is why the next line is joined straight onto it.
    const std::string forfeit = ForfeitLine("F");
    const std::string file =
        "A  ------  T1\r\nB  ------  T1\r\n" + forfeit + "C  ------  T2\r\nD  ------  T2\r\n";
    // The cases below are edits of this text, so their line numbers mean something only if it
    // matches exactly.
    ASSERT_EQ(expected.Text(), file);
    EXPECT_FALSE(expected.Compare(file));

    struct Case {
        const char* name;
        std::string file;
        size_t resultsLine;
        // 0 when no expected line stands behind the difference, as for a line added at the end.
        size_t recordLine;
        bool forfeit;
        const char* says;
    };
    const Case cases[] = {
        {"SecondWinnerChanged",
         "A  ------  T1\r\nX  ------  T1\r\n" + forfeit + "C  ------  T2\r\nD  ------  T2\r\n", 2, 3, false,
         "与审计记录第3行不符"},
        {"ForfeitChanged",
         "A  ------  T1\r\nB  ------  T1\r\n" + ForfeitLine("G") + "C  ------  T2\r\nD  ------  T2\r\n", 3, 4,
         true, "与审计记录第4行不符"},
        {"WinnerOfALaterLineChanged",
         "A  ------  T1\r\nB  ------  T1\r\n" + forfeit + "C  ------  T1\r\nD  ------  T2\r\n", 4, 7, false,
         "与审计记录第7行不符"},
        {"LastLineMissing", "A  ------  T1\r\nB  ------  T1\r\n" + forfeit + "C  ------  T2\r\n", 5, 7, false,
         "在第4行后就结束了，缺少审计记录第7行"},
        {"LineAdded", file + "E  ------  T2\r\n", 6, 0, false, "在审计记录中没有"},
        {"LastLineEndMissing", file.substr(0, file.size() - 2), 5, 7, false, "最后一行的换行符缺失或多余"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ExpectedResults::Difference> difference = expected.Compare(c.file);
        ASSERT_TRUE(difference);
        EXPECT_EQ(difference->resultsLine, c.resultsLine);
        EXPECT_EQ(difference->recordLine, c.recordLine);
        EXPECT_EQ(difference->forfeit, c.forfeit);
        EXPECT_NE(difference->detail.find(c.says), std::string::npos) << difference->detail;
    }
}

// The results file is compared a slice at a time: only the very same bytes hold.
TEST(ExpectedResultsTest, AFileHoldsTheTextOnlyWithTheSameBytes) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvani_expected_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ExpectedResults expected;
    // Each line takes 21 bytes plus the digits of i, about 1.55 million bytes in all, which passes
    // the 1,048,576 asserted below.
    for (int i = 0; i < 60'000; ++i) expected.AddWinner("1390000" + std::to_string(i), kTier, 2);
    const std::string text(expected.Text());
    ASSERT_GT(text.size(), size_t{1} << 20) << "more than one slice";
    std::string changed = text;
    // The text ends in "T1", CR LF, so this turns the final 1 into 0. The length stays the same
    // and only the last slice differs.
    changed[text.size() - 3] ^= 1;
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nothing: no file there
        bool holds;
    };
    const Case cases[] = {
        {"TheSameBytes", text, true},
        {"ALastByteChanged", changed, false},
        {"CutShort", text.substr(0, text.size() - 1), false},
        {"OneByteMore", text + "\n", false},
        {"Empty", std::string(), false},
        {"Missing", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "results.txt";
        // Clears the previous case's file; otherwise the missing-file case would find the empty
        // one.
        std::filesystem::remove(file);
        if (c.file) {
            ASSERT_TRUE(WriteFileAtomic(file, *c.file));
        }
        EXPECT_EQ(expected.FileHolds(file), c.holds);
    }
    EXPECT_FALSE(expected.FileHolds(dir)) << "a folder holds no text";
    const auto empty = dir / "empty.txt";
    ASSERT_TRUE(WriteFileAtomic(empty, ""));
    // An empty file does match when nothing was added, unlike the empty case above, where lines
    // were expected.
    EXPECT_TRUE(ExpectedResults().FileHolds(empty));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvani
