/*
 * Pins down how the bytes between two positions of a text are replaced by a mask, and how a
 * winner's shown text takes its positions and mask from the settings. Positions count bytes, not
 * characters, so a range can cut a two-byte GBK character in half.
 */
#include "draw/MaskRule.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "config/SettingsModel.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(MaskRuleTest, HidesTheBytesBetweenTheTwoPositions) {
    struct Case {
        const char* what;
        std::string text;
        int32_t from;
        int32_t to;
        std::string mask;
        std::string expected;
    };
    const std::string zhang = Gbk("张三丰");  // three two-byte characters
    // Positions start at 1 and both ends are hidden: 4 to 7 leaves three bytes in front and
    // resumes at the eighth. The number of bytes hidden is to - from + 1, at least 0, taken before
    // a low `from` moves up to 1. So 0 to 2 hides three bytes, -3 to 1 hides five, and the lowest
    // value twice hides one. For the whole range that count does not fit into 32 bits.
    const Case cases[] = {
        {"eleven digits, defaults", "13812345678", 4, 7, "****", "138****5678"},
        {"from beyond the end appends", "12345", 9, 12, "**", "12345**"},
        {"from just past the end appends", "12345", 6, 7, "**", "12345**"},
        {"to beyond the end hides the rest", "12345678", 3, 100, "#", "12#"},
        {"to below from inserts only", "12345", 3, 2, "**", "12**345"},
        {"to far below from inserts only", "12345", 3, -50, "**", "12**345"},
        {"mask goes in whole", "12345", 2, 2, "[hidden]", "1[hidden]345"},
        {"empty mask deletes", "12345", 2, 3, "", "145"},
        {"empty text", "", 4, 7, "****", "****"},
        {"from 0 counts from the start", "12345", 0, 2, "*", "*45"},
        {"negative from", "12345", -3, 1, "*", "*"},
        {"whole 32-bit range", "12345", kMin, kMax, "*", "*"},
        {"reversed 32-bit range", "12345", kMax, kMin, "*", "12345*"},
        {"lowest from and to", "12345", kMin, kMin, "*", "*2345"},
        {"highest from and to", "12345", kMax, kMax, "*", "12345*"},
        {"GBK on character bounds", zhang, 3, 4, "**", zhang.substr(0, 2) + "**" + zhang.substr(4)},
        {"GBK inside characters", zhang, 2, 3, "*", zhang.substr(0, 1) + "*" + zhang.substr(3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskRule(c.text, c.from, c.to, c.mask), c.expected) << c.what;
    }
}

TEST(MaskRuleTest, ShownWinnerReadsThePanelFieldsOnlyWhenMaskingIsOn) {
    SettingsModel model;
    model.maskOn = false;
    EXPECT_EQ(ShownWinnerText(model, "13812345678"), "13812345678");

    model.maskOn = true;
    EXPECT_EQ(ShownWinnerText(model, "13812345678"), "138****5678");

    // Full-width digits in the fields read as digits; a non-numeric field reads as 0.
    model.maskFrom = Gbk("２");
    model.maskTo = Gbk("３");
    model.maskText = "#";
    EXPECT_EQ(ShownWinnerText(model, "13812345678"), "1#12345678");
    // "abc" reads as 0, and 0 to 1 hides two bytes, here "13".
    model.maskFrom = "abc";
    model.maskTo = "1";
    EXPECT_EQ(ShownWinnerText(model, "13812345678"), "#812345678");
}

}  // namespace
}  // namespace korvani
