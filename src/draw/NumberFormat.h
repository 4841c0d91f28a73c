#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvani {

// A number cell's text as a spreadsheet shows it through the cell's number format: leading
// zeros ("000000"), fixed decimals, percent, currency and thousands separators, literal text,
// dates and times (also the Chinese ones such as yyyy"年"m"月"d"日"), in either date system.
//
// `code` is the format code of the cell ("General", "0.00%", "yyyy-mm-dd", ...). Colours and
// locale tags are dropped; a currency tag such as [$¥-804] keeps its symbol. Fractions, which no
// participant list uses, are shown as General.
std::string FormatNumber(double value, std::string_view code, bool date1904 = false);

// The format code of a built-in number format id as a Chinese (simplified) spreadsheet program
// shows it; empty for an id that has none, which is then shown as General.
std::string_view BuiltInNumberFormat(uint32_t id);

// Whether the format code shows dates or times.
bool IsDateFormat(std::string_view code);

// General: an integer without ".0", anything else with at most 15 significant digits.
std::string GeneralNumberText(double value);

// A number written as a sheet stores it: an optional sign, digits with at most one point, an
// optional exponent, XML white space around it allowed and nothing else ("1.0" is a number,
// "1,0", "0x10", "inf" and "" are not).
std::optional<double> ParseStrictNumber(std::string_view text);

// An ISO 8601 date or date-time ("2019-03-01", "2019-03-01T09:30:00", "T09:30:00" and an
// optional trailing "Z") as a date serial of the given system; nothing when it is not one.
std::optional<double> IsoDateSerial(std::string_view text, bool date1904);

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

}  // namespace korvani
