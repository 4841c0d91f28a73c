/*
 * Runs one table of texts through TextToNumber and TextToInt and compares both results. Together
 * the cases fix the grammar: leading blanks, a sign, digits with an optional point and an optional
 * exponent, in plain or full-width characters, up to the first character that does not fit. A text
 * without a number gives 0, so a caller cannot tell it from a written zero.
 */
#include "config/TextToNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

using namespace std::string_literals;

struct NumberCase {
    std::string text;
    double number;
    // The number cut toward zero and held within int32_t: -3.9 gives -3, and 1e400 gives
    // 2147483647.
    int32_t integer;
};

TEST(TextToNumberTest, TakesTheLongestLeadingDecimalNumber) {
    // An exponent counts when a digit follows it, so "1e+" is 1. Literals are split after a hex
    // escape because the next digit would otherwise join it, and the s suffix keeps the bytes
    // after a NUL.
    const std::vector<NumberCase> cases = {
        {"30", 30, 30},
        {Gbk("３０"), 30, 30},                    // full-width digits
        {Gbk("　－１２．５"), -12.5, -12},        // ideographic space, full-width sign and point
        {Gbk("１") + "2" + Gbk("３"), 123, 123},  // mixed widths
        {"  12abc", 12, 12},
        {"\t\n\v\f\r 7", 7, 7},
        {"-3.9", -3.9, -3},
        {"3.9", 3.9, 3},
        {"+4", 4, 4},
        {"1e3", 1000, 1000},
        {"1E+2x", 100, 100},
        {"25e-1", 2.5, 2},
        {"1e", 1, 1},
        {"1e+", 1, 1},
        {"2e-x", 2, 2},
        {".5", 0.5, 0},
        {"5.", 5, 5},
        {"-.5e1", -5, -5},
        {"007", 7, 7},
        {"abc", 0, 0},
        {"", 0, 0},
        {".", 0, 0},
        {"-", 0, 0},
        {"+.e1", 0, 0},
        {"- 5", 0, 0},
        {"0x10", 0, 0},  // no hexadecimal
        {"inf", 0, 0},
        {"nan", 0, 0},
        {"1,000", 1, 1},
        {"2147483647", 2147483647.0, 2147483647},
        {"2147483648", 2147483648.0, 2147483647},
        {"-2147483649", -2147483649.0, -2147483647 - 1},
        {"1e400", std::numeric_limits<double>::infinity(), 2147483647},
        {"-1e400", -std::numeric_limits<double>::infinity(), -2147483647 - 1},
        {"1e-400", 0, 0},
        {"0.000e99999999999999999999", 0, 0},
        {"12" + Gbk("三十"), 12, 12},  // GBK letters end the number
        {Gbk("三") + "12", 0, 0},
        {"\xA3\x31", 0, 0},  // 0xA3 with a trail below 0xA1 is no full-width form
        {"5\xA1\xA1"
         "6",
         5, 5},  // an ideographic space inside ends the number
        {"4\x00"
         "5"s,
         4, 4},           // NUL ends it
        {"8\xA3", 8, 8},  // a lone lead byte at the end
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const double number = TextToNumber(c.text);
        // EXPECT_DOUBLE_EQ allows a few steps of rounding and would take the largest finite double
        // for infinity, so infinities are compared exactly.
        if (std::isinf(c.number)) {
            EXPECT_EQ(number, c.number);
        } else {
            EXPECT_DOUBLE_EQ(number, c.number);
        }
        EXPECT_EQ(TextToInt(c.text), c.integer);
    }
}

TEST(TextToNumberTest, LongTextsAreExact) {
    EXPECT_DOUBLE_EQ(TextToNumber(std::string(5000, '0') + "42"), 42.0);
    EXPECT_DOUBLE_EQ(TextToNumber("1" + std::string(400, '0')), std::numeric_limits<double>::infinity());
    // The digits alone mean 1e-401, which a double cannot hold; the exponent has to be combined
    // with them before the conversion to reach 0.1.
    EXPECT_DOUBLE_EQ(TextToNumber("0." + std::string(400, '0') + "1e400"), 0.1);
    EXPECT_EQ(TextToInt(std::string(100000, '9')), 2147483647);
}

}  // namespace
}  // namespace korvani
