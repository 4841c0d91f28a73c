/*
 * Checks FromGbk and ToGbk against each other and on input that cannot be converted. Tables of
 * named cases feed the round trip and the broken byte sequences, while two plain tests make
 * consecutive calls to show that no half-read character carries over from one to the next.
 */
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <string>

namespace korvani {
namespace {

// Names each row of a case table after its `name` field.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    // GoogleTest accepts only letters, digits and underscores here, and each name must be unique
    // within its suite.
    return row.param.name;
}

struct GbkCase {
    const char* name;
    std::string gbk;
    QString text;
};

class GbkRoundTrip : public ::testing::TestWithParam<GbkCase> {};

TEST_P(GbkRoundTrip, DecodesAndEncodesBack) {
    const GbkCase& c = GetParam();
    EXPECT_EQ(FromGbk(c.gbk), c.text);
    EXPECT_EQ(ToGbk(c.text), c.gbk);
}

// Two bytes make one Chinese character, so the 10 bytes of "Mixed" decode to 7 characters.
// "EmbeddedNul" passes its length of 3, as a bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, GbkRoundTrip,
    ::testing::Values(GbkCase{"Ascii", "No. 0815 Zhang", QStringLiteral("No. 0815 Zhang")},
                      GbkCase{"Chinese", "\xD6\xD0\xCE\xC4\xB3\xE9\xBD\xB1", QStringLiteral("中文抽奖")},
                      GbkCase{"Mixed", "1\xBA\xC5 \xD5\xC5\xC8\xFD\r\n", QStringLiteral("1号 张三\r\n")},
                      GbkCase{"Empty", "", QString()},
                      GbkCase{"EmbeddedNul", std::string("a\0b", 3), QStringView(u"a\0b", 3).toString()}),
    RowName<GbkCase>);

struct BrokenCase {
    const char* name;
    std::string gbk;
    qsizetype length;  // characters after decoding: each broken sequence counts one
};

class GbkBrokenInput : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(GbkBrokenInput, DecodesEveryBrokenSequenceToOneCharacter) {
    const BrokenCase& c = GetParam();
    const QString text = FromGbk(c.gbk);
    EXPECT_EQ(text.size(), c.length) << text.toStdString();
}

// The literal after \xFF is split because "b" is a hex digit and would join the escape. A lead
// byte before a line break counts 2: one for the broken byte, one for the line break, which is not
// swallowed.
INSTANTIATE_TEST_SUITE_P(Bytes, GbkBrokenInput,
                         ::testing::Values(BrokenCase{"LoneFF", "\xFF", 1},
                                           BrokenCase{"FFBetweenLetters",
                                                      "a\xFF"
                                                      "b",
                                                      3},
                                           BrokenCase{"CutOffLastCharacter", "ab\xD6", 3},
                                           BrokenCase{"LeadByteBeforeLineBreak", "\xD6\n", 2},
                                           BrokenCase{"LeadByteBeforeControl", "\xD6\x7F", 2}),
                         RowName<BrokenCase>);

TEST(GbkText, CutOffCharacterDoesNotLeakIntoTheNextText) {
    // 0xD6 would pair with the 0xCE that starts the next text if it stayed pending.
    EXPECT_EQ(FromGbk("abc\xD6"), QStringLiteral("abc\uFFFD"));
    EXPECT_EQ(FromGbk("\xCE\xC4"), QStringLiteral("文"));
}

TEST(GbkText, CharactersOutsideGbkBecomeQuestionMarks) {
    // The emoji is two UTF-16 units but gives a single question mark.
    EXPECT_EQ(ToGbk(QStringLiteral("\U0001F600x")), "?x");
    QString loneSurrogate = QStringLiteral("x");
    loneSurrogate.append(QChar(0xD800));
    EXPECT_EQ(ToGbk(loneSurrogate), "x?");
    EXPECT_EQ(ToGbk(QStringLiteral("y")), "y");  // nothing of the surrogate left behind
}

}  // namespace
}  // namespace korvani
