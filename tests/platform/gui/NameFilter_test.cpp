/*
 * Checks how QtNameFilter turns pipe-separated pairs of label and patterns into Qt's form, with
 * pairs joined by ";;" and patterns listed in parentheses, and leaves a label that already shows
 * its pattern without a second pair of parentheses.
 */
#include "platform/NameFilter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace korvani {
namespace {

struct FilterCase {
    const char* written;
    const char* expected;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its written
// filter.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << '"' << c.written << '"';
}

class NameFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFilterTest, TranslatesTheWrittenFilter) {
    EXPECT_EQ(QtNameFilter(QString::fromUtf8(GetParam().written)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Filters, NameFilterTest,
                         ::testing::Values(FilterCase{"图形文件(*.jpg)|*.jpg", "图形文件(*.jpg)"},
                                           FilterCase{"音乐文件(*.mp3)|*.mp3", "音乐文件(*.mp3)"},
                                           FilterCase{"音乐|*.mp3;*.wav", "音乐 (*.mp3 *.wav)"},
                                           FilterCase{"图片|*.jpg|全部|*.*", "图片 (*.jpg);;全部 (*.*)"},
                                           FilterCase{"图形文件(*.jpg)", "图形文件(*.jpg)"},
                                           FilterCase{"", ""}));

}  // namespace
}  // namespace korvani
