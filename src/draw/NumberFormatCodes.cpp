/*
 * Turns a built-in number format id into its format code, and turns sheet text into doubles: plain
 * numbers through a strict grammar check, ISO dates and times through day arithmetic on
 * DaysFromCivil. The functions share no state and do not call each other, so they can be used in
 * any order. Input they do not accept comes back as an empty view or nullopt, which callers must
 * tell apart from a real zero.
 */
#include <charconv>
#include <cmath>

#include "draw/NumberFormat.h"

namespace korvani {

// Every result views a string literal, so it stays valid for the whole run and needs no copy.
std::string_view BuiltInNumberFormat(uint32_t id) {
    switch (id) {
        case 0:
            return "General";
        case 1:
            return "0";
        case 2:
            return "0.00";
        case 3:
            return "#,##0";
        case 4:
            return "#,##0.00";
        case 5:
            return "¥#,##0;¥-#,##0";
        case 6:
            return "¥#,##0;[Red]¥-#,##0";
        case 7:
            return "¥#,##0.00;¥-#,##0.00";
        case 8:
            return "¥#,##0.00;[Red]¥-#,##0.00";
        case 9:
            return "0%";
        case 10:
            return "0.00%";
        case 11:
            return "0.00E+00";
        case 12:
            return "# ?/?";
        case 13:
            return "# ?\?/?\?";
        case 14:
            return "yyyy/m/d";
        case 15:
            return "d-mmm-yy";
        case 16:
            return "d-mmm";
        case 17:
            return "mmm-yy";
        case 18:
            return "h:mm AM/PM";
        case 19:
            return "h:mm:ss AM/PM";
        case 20:
            return "h:mm";
        case 21:
            return "h:mm:ss";
        case 22:
            return "yyyy/m/d h:mm";
        case 27:
        case 36:
        case 50:
        case 52:
        case 57:
            return "yyyy\"年\"m\"月\"";
        case 28:
        case 29:
        case 51:
        case 53:
        case 54:
        case 58:
            return "m\"月\"d\"日\"";
        case 30:
            return "m-d-yy";
        case 31:
            return "yyyy\"年\"m\"月\"d\"日\"";
        case 32:
            return "h\"时\"mm\"分\"";
        case 33:
            return "h\"时\"mm\"分\"ss\"秒\"";
        case 34:
        case 55:
            return "上午/下午h\"时\"mm\"分\"";
        case 35:
        case 56:
            return "上午/下午h\"时\"mm\"分\"ss\"秒\"";
        case 37:
            return "#,##0 ;(#,##0)";
        case 38:
            return "#,##0 ;[Red](#,##0)";
        case 39:
            return "#,##0.00;(#,##0.00)";
        case 40:
            return "#,##0.00;[Red](#,##0.00)";
        case 45:
            return "mm:ss";
        case 46:
            return "[h]:mm:ss";
        case 47:
            return "mm:ss.0";
        case 48:
            return "##0.0E+0";
        case 49:
            return "@";
        default:
            // Ids in the gaps, such as 23 to 26 and 41 to 44, end up here along with everything
            // above 58.
            return {};
    }
}

// The grammar is walked by hand first, because from_chars alone would also take "inf" and "nan"
// and would stop quietly before trailing text.
std::optional<double> ParseStrictNumber(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t digitsFrom = i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point count, so "5." and ".5" pass while "", "-" and "." fail.
    // This also guarantees that text[0] exists below.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const size_t exponentFrom = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == exponentFrom) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // from_chars does not accept a leading plus, so it is skipped; a minus is left for it to read.
    const size_t start = text[0] == '+' ? 1 : 0;
    double value = 0;
    const auto parsed = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // A well-formed number can still be out of range for a double: "1e999" gives an error code
    // here and so no value.
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(value) ||
        digitsFrom > text.size())
        return std::nullopt;
    return value;
}

std::optional<double> IsoDateSerial(std::string_view text, bool date1904) {
    // Reads exactly `width` digits at `at`; running past the end or meeting a non-digit gives
    // nullopt, so callers need no length check of their own.
    const auto number = [&](size_t at, size_t width) -> std::optional<int64_t> {
        if (at + width > text.size()) return std::nullopt;
        int64_t value = 0;
        for (size_t k = at; k < at + width; ++k) {
            if (text[k] < '0' || text[k] > '9') return std::nullopt;
            value = value * 10 + (text[k] - '0');
        }
        return value;
    };
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    double serial = 0;
    size_t at = 0;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        const auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
        if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
        const int64_t days = DaysFromCivil(*y, *m, *d);
        // 2019-03-01 becomes 43525 counted from 1899-12-30, or 42063 in the 1904 system.
        serial = date1904 ? static_cast<double>(days - DaysFromCivil(1904, 1, 1))
                          : static_cast<double>(days - DaysFromCivil(1899, 12, 30));
        // 1900-03-01 is 61 and stays, while 1900-02-28 drops from 60 to 59, leaving 60 unused.
        if (!date1904 && serial < 61) serial -= 1;  // before the 29th of February 1900 that never was
        // The first date accepted is 1899-12-31 (serial 0), or 1904-01-01 in the 1904 system.
        if (serial < 0) return std::nullopt;
        at = 10;
    }
    if (at < text.size()) {
        if (text[at] != 'T') return std::nullopt;
        const auto h = number(at + 1, 2), mi = number(at + 4, 2), s = number(at + 7, 2);
        // The three reads are tested first: once the seconds were read, the text reaches at + 9,
        // so looking at both colons stays in bounds. Hour 24 and second 60 are let through.
        if (!h || !mi || !s || text[at + 3] != ':' || text[at + 6] != ':' || *h > 24 || *mi > 59 || *s > 60)
            return std::nullopt;
        double seconds = static_cast<double>(*h * 3600 + *mi * 60 + *s);
        size_t end = at + 9;
        if (end < text.size() && text[end] == '.') {
            double scale = 0.1;
            // Each further digit weighs a tenth of the one before: ".25" adds 0.2 and then 0.05.
            for (++end; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end, scale /= 10)
                seconds += (text[end] - '0') * scale;
        }
        if (end != text.size()) return std::nullopt;
        // A day is 1, so 09:30:00 adds 34200 / 86400, about 0.3958; without a date the serial is
        // that fraction alone.
        serial += seconds / 86400;
    } else if (at == 0) {
        return std::nullopt;
    }
    return serial;
}

}  // namespace korvani
