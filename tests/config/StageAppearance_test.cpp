/*
 * Checks three separate things about the stage: rewriting the title file, deriving label heights
 * from font sizes, and the size limit of a background. The title tests work on real files and show
 * that a rewrite needs an existing file it can write to, reports failure otherwise and leaves what
 * it found as it was.
 */
#include "config/StageAppearance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

#include "TempDirFixture.h"

namespace korvani {
namespace {

using TitleFileTest = TempDirFixture;

TEST_F(TitleFileTest, AShorterTitleLeavesExactlyItsBytes) {
    const auto file = m_dir / "cjini.txt";
    // The old title is longer and ends with a line break, so any byte left over from it would
    // show.
    SetFile(file, Gbk("星辰科技有限公司年度盛典\r\n"));
    EXPECT_TRUE(RewriteTitleFile(file, Gbk("星辰")));
    EXPECT_EQ(FileBytes(file), Gbk("星辰"));
}

TEST_F(TitleFileTest, AMissingFileIsNotCreated) {
    EXPECT_FALSE(RewriteTitleFile(m_dir / "cjini.txt", "title"));
    EXPECT_FALSE(PathExists(m_dir / "cjini.txt"));
}

TEST_F(TitleFileTest, AFolderOfThatNameIsLeftAlone) {
    std::filesystem::create_directories(m_dir / "cjini.txt");
    EXPECT_FALSE(RewriteTitleFile(m_dir / "cjini.txt", "title"));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "cjini.txt"));
}

TEST_F(TitleFileTest, AFileThatCannotBeWrittenKeepsItsTitle) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX permission bits; Windows has ACLs instead";
#else
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const auto file = m_dir / "cjini.txt";
    SetFile(file, "old");
    // Renaming a new file over this one would succeed all the same, since that needs rights on the
    // folder and not on the file. The refusal therefore also shows that the file is written in
    // place.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(RewriteTitleFile(file, "new"));
    EXPECT_EQ(FileBytes(file), "old");
#endif
}

TEST_F(TitleFileTest, ALinkIsFollowedAndStaysALink) {
    const auto real = m_dir / "real.txt";
    SetFile(real, "old title");
    std::error_code error;
    std::filesystem::create_symlink(real, m_dir / "cjini.txt", error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    EXPECT_TRUE(RewriteTitleFile(m_dir / "cjini.txt", "new"));
    // Replacing the file by a rename would leave a plain file here and the old title behind the
    // link.
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "cjini.txt"));
    EXPECT_EQ(FileBytes(real), "new");
}

struct HeightCase {
    double points;
    // Zero is a real batch with no lines and gives height 0; just a negative value selects
    // TitleHeight.
    int32_t drawBatch;  // -1: a title
    int32_t expected;
};
void PrintTo(const HeightCase& c, std::ostream* os) {
    *os << c.points << " points, batch " << c.drawBatch;
}

class LabelHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(LabelHeightTest, FollowsTheFontSize) {
    const HeightCase& c = GetParam();
    EXPECT_EQ(c.drawBatch < 0 ? TitleHeight(c.points) : WinnerLineHeight(c.points, c.drawBatch), c.expected);
}

// Titles get 1.8 times the points with the fraction cut: 48 gives 86.4, so 86. Winner lines get
// twice the points for each of the batch: 28 * 2 * 3 = 168. A height too large for int32_t ends at
// its maximum.
INSTANTIATE_TEST_SUITE_P(Sizes, LabelHeightTest,
                         ::testing::Values(HeightCase{20, -1, 36}, HeightCase{25, -1, 45},
                                           HeightCase{48, -1, 86}, HeightCase{0, -1, 0}, HeightCase{28, 0, 0},
                                           HeightCase{28, 3, 168}, HeightCase{1e12, 100, 2147483647}));

TEST(BackgroundLimitTest, OneAndAHalfMebibytesIsTheLargestAccepted) {
    // 1.5 * 1024 * 1024 = 1572864, and the limit itself is still accepted.
    EXPECT_TRUE(BackgroundSizeAccepted(1572864));
    EXPECT_FALSE(BackgroundSizeAccepted(1572865));
}

}  // namespace
}  // namespace korvani
