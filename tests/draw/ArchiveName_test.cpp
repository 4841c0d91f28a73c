/*
 * Checks the file name given to an archived results copy and the folder it lies in. Both follow
 * from the time passed in, so the cases use fixed times and need no clock.
 */
#include "draw/ArchiveName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace korvani {
namespace {

struct NameCase {
    // Year, month, day, hour, minute, second. The name shows them without leading zeros: month 3
    // is 3月.
    LocalDateTime when;
    const char* expected;
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.expected;
}

class ArchiveNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ArchiveNameTest, NamesTheCopyByDateAndTime) {
    EXPECT_EQ(ArchiveFileName(GetParam().when), GetParam().expected);
}

// The time is written down to its last part that is not zero; earlier zero parts stay.
INSTANTIATE_TEST_SUITE_P(
    Times, ArchiveNameTest,
    ::testing::Values(NameCase{{2024, 3, 5, 14, 7, 9}, "2024年3月5日14时7分9秒抽奖结果.txt"},
                      NameCase{{2024, 3, 5, 9, 0, 0}, "2024年3月5日9时抽奖结果.txt"},
                      NameCase{{2024, 3, 5, 14, 7, 0}, "2024年3月5日14时7分抽奖结果.txt"},
                      NameCase{{2024, 3, 5, 0, 0, 0}, "2024年3月5日抽奖结果.txt"},
                      NameCase{{2024, 3, 5, 0, 0, 7}, "2024年3月5日0时0分7秒抽奖结果.txt"},
                      NameCase{{2024, 3, 5, 0, 30, 0}, "2024年3月5日0时30分抽奖结果.txt"},
                      NameCase{{2024, 12, 31, 23, 59, 59}, "2024年12月31日23时59分59秒抽奖结果.txt"},
                      NameCase{{1999, 1, 1, 10, 0, 1}, "1999年1月1日10时0分1秒抽奖结果.txt"}));

TEST(ArchivePathTest, LiesInTheHistoryFolderOfTheApplication) {
    // The u8 literals let the path convert from UTF-8 on each platform; a plain literal would be
    // read in the native narrow encoding, which on Windows need not be UTF-8.
    EXPECT_EQ(ArchivePath("/app", {2024, 3, 5, 9, 0, 0}),
              std::filesystem::path("/app") / u8"历史抽奖记录" / u8"2024年3月5日9时抽奖结果.txt");
}

}  // namespace
}  // namespace korvani
