/*
 * Fixes how cell numbers turn into the text a spreadsheet would show, for custom format codes and
 * for built-in ids, and how number and ISO date text is read back. A built-in id first becomes a
 * format code, which then goes through FormatNumber like a custom one. Dates are day serials with
 * the time as a fraction of a day, so it is the code that decides whether a value shows as a
 * number or a date.
 */
#include "draw/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvani {
namespace {

TEST(NumberFormatTest, ShowsNumbersAsASpreadsheetDoes) {
    // Halves round up on the decimal digits: 1.005 is stored slightly below that value and still
    // gives 1.01. Each comma after the last digit place divides by 1000, so 1234567 under "0.0,,"
    // shows as 1.2. A second section shows negative numbers without adding a minus, and a third
    // takes zero.
    const struct {
        double value;
        const char* code;
        const char* shown;
    } cases[] = {
        {123, "000000", "000123"},
        {12345, "\"工号\"000000", "工号012345"},
        {13800138000, "000 0000 0000", "138 0013 8000"},
        {0.15, "0%", "15%"},
        {0.15, "0.00%", "15.00%"},
        {1234.5, "¥#,##0.00", "¥1,234.50"},
        {1234.5, "[$¥-804]#,##0.00", "¥1,234.50"},
        {1234.5, "[$$-409]#,##0.00", "$1,234.50"},
        {-1234.5, "¥#,##0.00", "-¥1,234.50"},
        {1234567, "#,##0", "1,234,567"},
        {0, "#,##0", "0"},
        {0.5, "#,##0", "1"},
        {2.5, "0", "3"},
        {0.125, "0.00", "0.13"},
        {1.005, "0.00", "1.01"},
        {1234.5678, "#,##0.00", "1,234.57"},
        {-5, "0.0", "-5.0"},
        {-5, "0.0;(0.0)", "(5.0)"},
        {0, "0;-0;\"零\"", "零"},
        {5, "0.00_);(0.00)", "5.00 "},
        {-5, "0.00_);[Red](0.00)", "(5.00)"},
        {1234567, "#,##0,", "1,235"},
        {1234567, "0.0,,", "1.2"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.00012, "0.00E+00", "1.20E-04"},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {1, "0.0#", "1.0"},
        {0.5, "#.##", ".5"},
        {3, "[Red]0.00", "3.00"},
        {123, "@", "123"},
        {7, "\"No.\"General", "No.7"},
        {0.1 + 0.2, "General", "0.3"},
        {12345678901234, "General", "12345678901234"},
        {150, "[<100]\"小\";\"大\"", "大"},
        {50, "[<100]\"小\";\"大\"", "小"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.code), c.shown) << c.value << " " << c.code;
}

TEST(NumberFormatTest, ShowsDatesAndTimes) {
    // In the 1900 system serial 60 is 29 February 1900, a day that did not exist but that
    // spreadsheets count all the same, so 61 is 1 March. The 1904 system starts with 0 at
    // 1904-01-01. Seconds are rounded: 0.999999 of a day is 86399.91 s and shows as midnight,
    // while 0.99998 is 86398.27 s and shows as 23:59:58. 2958466 is the day after 9999-12-31 and
    // falls back to the plain number.
    const struct {
        double value;
        const char* code;
        bool date1904;
        const char* shown;
    } cases[] = {
        {43525, "yyyy-mm-dd", false, "2019-03-01"},
        {44027, "yyyy\"年\"m\"月\"d\"日\"", false, "2020年7月15日"},
        {44027, "yyyy年m月d日", false, "2020年7月15日"},
        {42875.3958333333, "yyyy-mm-dd hh:mm", false, "2017-05-20 09:30"},
        {42875.3958333333, "yyyy/m/d h:mm:ss", false, "2017/5/20 9:30:00"},
        {43525, "mmm d, yyyy", false, "Mar 1, 2019"},
        {43525, "dddd d mmmm yy", false, "Friday 1 March 19"},
        {43525, "yyyy-m-d aaaa", false, "2019-3-1 星期五"},
        {43525, "[$-804]yyyy-mm-dd", false, "2019-03-01"},
        {0.5, "h:mm AM/PM", false, "12:00 PM"},
        {0.75, "上午/下午h\"时\"mm\"分\"", false, "下午6时00分"},
        {1.5, "[h]:mm:ss", false, "36:00:00"},
        {1.5 / 86400, "mm:ss.0", false, "00:01.5"},
        {0.99998, "hh:mm:ss", false, "23:59:58"},
        {0.999999, "hh:mm:ss", false, "00:00:00"},
        {1, "yyyy-mm-dd", false, "1900-01-01"},
        {59, "yyyy-mm-dd", false, "1900-02-28"},
        {60, "yyyy-mm-dd", false, "1900-02-29"},
        {61, "yyyy-mm-dd", false, "1900-03-01"},
        {0, "yyyy-mm-dd", true, "1904-01-01"},
        {42875, "yyyy-mm-dd", true, "2021-05-21"},
        {2958466, "yyyy-mm-dd", false, "2958466"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.code, c.date1904), c.shown) << c.value << " " << c.code;
}

TEST(NumberFormatTest, BuiltInFormatsAreTheChineseOnes) {
    const struct {
        uint32_t id;
        double value;
        const char* shown;
    } cases[] = {
        {0, 1001, "1001"},
        {1, 2.5, "3"},
        {2, 2.5, "2.50"},
        {3, 12345, "12,345"},
        {4, 12345, "12,345.00"},
        {7, -1234.5, "¥-1,234.50"},
        {9, 0.15, "15%"},
        {10, 0.155, "15.50%"},
        {14, 43525, "2019/3/1"},
        {22, 42875.3958333333, "2017/5/20 9:30"},
        {31, 43525, "2019年3月1日"},
        {27, 43525, "2019年3月"},
        {20, 0.5, "12:00"},
        {49, 12, "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, BuiltInNumberFormat(c.id)), c.shown) << c.id;
    EXPECT_EQ(BuiltInNumberFormat(163), "");
    EXPECT_TRUE(IsDateFormat(BuiltInNumberFormat(14)));
    EXPECT_TRUE(IsDateFormat("yyyy\"年\"m\"月\""));
    EXPECT_FALSE(IsDateFormat("0.00"));
    // Letters in quotes are shown as text, so the d and y of "day" do not make this a date.
    EXPECT_FALSE(IsDateFormat("\"day\"0"));
}

TEST(NumberFormatTest, NumbersAreParsedStrictly) {
    // The whole text has to be a decimal number, apart from blanks around it. Hexadecimal, inf and
    // nan, which strtod would take, give no value.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1", 1},    {" 12\n", 12}, {"1.0", 1},    {"-1.5E3", -1500}, {"+3", 3},
        {".5", 0.5}, {"1,0", {}},   {"0x10", {}},  {"inf", {}},       {"", {}},
        {"1e", {}},  {"1.2.3", {}}, {"12abc", {}}, {"nan", {}},       {"-", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseStrictNumber(c.text), c.value) << c.text;
}

TEST(NumberFormatTest, IsoDatesBecomeSerials) {
    const struct {
        const char* text;
        bool date1904;
        std::optional<double> serial;
    } cases[] = {
        {"2019-03-01", false, 43525},    {"2019-03-01T12:00:00Z", false, 43525.5},
        {"1900-01-01", false, 1},        {"1900-03-01", false, 61},
        {"1904-01-02", true, 1},         {"2019-13-01", false, {}},
        {"2019-03-01 12:00", false, {}}, {"yesterday", false, {}},
        {"T06:00:00", false, 0.25},
    };
    for (const auto& c : cases) {
        const std::optional<double> serial = IsoDateSerial(c.text, c.date1904);
        // Both sides must agree on having a value before either is dereferenced.
        ASSERT_EQ(serial.has_value(), c.serial.has_value()) << c.text;
        if (serial) {
            EXPECT_NEAR(*serial, *c.serial, 1e-9) << c.text;
        }
    }
}

}  // namespace
}  // namespace korvani
