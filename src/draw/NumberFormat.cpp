/*
 * Turns a cell's number into the text a spreadsheet shows for it under a number format code.
 * FormatNumber splits the code at its semicolons, lexes up to three sections into tokens and picks
 * one by condition or by the value's sign. A section with date or time letters goes to FormatDate,
 * which splits the serial into day and time of day; the others go to FormatDigits, which spreads
 * rounded decimal digits over the placeholders. GeneralNumberText serves the plain General format
 * and the cases a format cannot show. No state is kept between calls.
 */
#include "draw/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvani {

namespace {

// The lexer assigns these kinds by character; in a date section Lex then turns Digit, Point, Comma
// and Fraction into literals or fractions of a second, so FormatDate need not know them.
enum class Kind {
    Literal,
    Digit,     // 0 # ?
    Point,     // the decimal point
    Comma,     // thousands separator or scaling
    Percent,   // %
    Exponent,  // E+ E-
    General,   // General, and @ on a number
    DatePart,  // y m d h s, elapsed [h] [m] [s], fractions of a second
    AmPm,      // AM/PM, A/P, 上午/下午
    Fraction,  // a / between digits: shown as General
};

struct Token {
    Kind kind;
    std::string text;  // literal text, the digit placeholder, the date code ("yyyy", "M", "[h]", ".00")
};

// One part of a format code between semicolons. A condition counts only if hasCondition is set;
// conditionOp can be filled without it when the number after it does not parse.
struct Section {
    std::vector<Token> tokens;
    bool isDate = false;
    bool hasCondition = false;
    // Holds at most two operator characters, so the last element stays zero and ends the string
    // for ConditionHolds.
    char conditionOp[3] = {0, 0, 0};
    double conditionValue = 0;
};

bool IsAsciiLetter(char c, char lower) {
    return c == lower || c == static_cast<char>(lower - 'a' + 'A');
}

// Length of a UTF-8 character judged by its first byte alone. The following bytes are not checked;
// callers cut with substr, which stops at the end of the code.
size_t Utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Folds ASCII letters only. `at` must not lie past the end of the text, or the unsigned
// subtraction would wrap.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        char w = word[i];
        if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
        if (c != w) return false;
    }
    return true;
}

// Splits the code at the semicolons that separate sections (not those in quotes or brackets).
std::vector<std::string_view> SplitSections(std::string_view code) {
    // The views point into `code`, which must outlive them. There is at least one section even for
    // an empty code, and "0;;" gives three, the last two empty.
    std::vector<std::string_view> sections;
    size_t start = 0;
    bool quoted = false;
    bool bracket = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after one of these is taken as it is, so an escaped semicolon does not
            // split. Skipping a single byte is enough for a multi-byte character too, as its later
            // bytes cannot equal an ASCII sign.
            ++i;
        } else if (c == ';') {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(code.substr(start));
    return sections;
}

// Joins neighbouring literals into one token, so a run of plain characters does not become a token
// for each.
void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
    if (!tokens.empty() && tokens.back().kind == Kind::Literal) {
        tokens.back().text.append(text);
    } else {
        tokens.push_back({Kind::Literal, std::string(text)});
    }
}

void Bracket(Section& section, std::string_view inner) {
    if (inner.empty()) return;
    if (inner.front() == '$') {
        // A currency and locale tag: [$¥-804] shows ¥, [$-804] nothing.
        const size_t dash = inner.find('-');
        // Takes what stands between the '$' and the dash, or everything after the '$' when there
        // is no dash.
        AddLiteral(section.tokens, inner.substr(1, dash == std::string_view::npos ? dash : dash - 1));
        return;
    }
    const char first = inner.front();
    if (first == '<' || first == '>' || first == '=') {
        size_t op = 0;
        // Reads one or two operator characters: "[>=100]" gives ">=" and leaves "100" for the
        // number.
        while (op < inner.size() && op < 2 && (inner[op] == '<' || inner[op] == '>' || inner[op] == '='))
            section.conditionOp[op] = inner[op], ++op;
        double value = 0;
        const auto parsed = std::from_chars(inner.data() + op, inner.data() + inner.size(), value);
        // A condition whose number cannot be read is dropped, and the section then counts as
        // unconditional.
        if (parsed.ec == std::errc()) {
            section.hasCondition = true;
            section.conditionValue = value;
        }
        return;
    }
    const char letter = static_cast<char>(first | 0x20);
    // Every character must be the same letter, so [hh] is elapsed hours while [Magenta] is not
    // taken for minutes. The count of letters is lost: [hh] and [h] both become "[h]".
    if ((letter == 'h' || letter == 'm' || letter == 's') &&
        std::all_of(inner.begin(), inner.end(), [&](char c) { return (c | 0x20) == letter; })) {
        section.tokens.push_back({Kind::DatePart, std::string("[") + letter + "]"});
        section.isDate = true;
    }
    // Colours, [DBNum1] and the like change no text.
}

// Reads one section from left to right, the first matching branch winning, so the order of
// branches matters: "general", "E+" and "am/pm" have to be tried before the single date letters
// they contain. Once the tokens are known, a date section gets two more passes, because the
// meaning of '.', '/' and 'm' depends on what else the section holds.
Section Lex(std::string_view code) {
    Section section;
    std::vector<Token>& tokens = section.tokens;
    size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        if (c == '"') {
            const size_t end = code.find('"', i + 1);
            // An unclosed quote runs to the end of the code; i then passes the end and the loop
            // stops.
            const size_t stop = end == std::string_view::npos ? code.size() : end;
            AddLiteral(tokens, code.substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The escaped character is measured whole so that a multi-byte one is not cut; the
            // length is 0 when the code ends here.
            const size_t length =
                i + 1 < code.size() ? Utf8Length(static_cast<unsigned char>(code[i + 1])) : 0;
            if (c == '\\') AddLiteral(tokens, code.substr(i + 1, length));
            // '_' stands for a space as wide as the next character and is shown as one blank; '*'
            // and its fill character yield nothing.
            if (c == '_') AddLiteral(tokens, " ");
            i += 1 + length;
        } else if (c == '[') {
            const size_t end = code.find(']', i);
            const size_t stop = end == std::string_view::npos ? code.size() : end;
            Bracket(section, code.substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (StartsWithNoCase(code, i, "general")) {
            tokens.push_back({Kind::General, {}});
            i += 7;
        } else if (c == '0' || c == '#' || c == '?') {
            tokens.push_back({Kind::Digit, std::string(1, c)});
            ++i;
        } else if (c == '.') {
            tokens.push_back({Kind::Point, "."});
            ++i;
        } else if (c == ',') {
            tokens.push_back({Kind::Comma, ","});
            ++i;
        } else if (c == '%') {
            tokens.push_back({Kind::Percent, "%"});
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < code.size() &&
                   (code[i + 1] == '+' || code[i + 1] == '-')) {
            tokens.push_back({Kind::Exponent, std::string(1, code[i + 1])});
            i += 2;
        } else if (c == '@') {
            tokens.push_back({Kind::General, {}});
            ++i;
        } else if (StartsWithNoCase(code, i, "am/pm") || StartsWithNoCase(code, i, "a/p")) {
            const bool full = StartsWithNoCase(code, i, "am/pm");
            tokens.push_back({Kind::AmPm, full ? "AM/PM" : "A/P"});
            i += full ? 5 : 3;
        } else if (code.substr(i).starts_with("上午/下午")) {
            tokens.push_back({Kind::AmPm, "上午/下午"});
            i += std::string_view("上午/下午").size();
        } else if (IsAsciiLetter(c, 'y') || IsAsciiLetter(c, 'm') || IsAsciiLetter(c, 'd') ||
                   IsAsciiLetter(c, 'h') || IsAsciiLetter(c, 's') || IsAsciiLetter(c, 'e') ||
                   IsAsciiLetter(c, 'a')) {
            // Date letters are stored in lower case, which leaves the capital 'M' free to mean
            // minutes later on.
            const char letter = static_cast<char>(c | 0x20);
            size_t run = i;
            while (run < code.size() && (code[run] | 0x20) == letter) ++run;
            // One or two letters 'a' are plain text; three or more ask for the Chinese weekday.
            if (letter == 'a' && run - i < 3) {
                AddLiteral(tokens, code.substr(i, run - i));
            } else {
                tokens.push_back({Kind::DatePart, std::string(run - i, letter == 'e' ? 'y' : letter)});
                section.isDate = true;
            }
            i = run;
        } else if (c == '/') {
            tokens.push_back({Kind::Fraction, "/"});
            ++i;
        } else {
            const size_t length = Utf8Length(static_cast<unsigned char>(c));
            AddLiteral(tokens, code.substr(i, length));
            i += length;
        }
    }
    if (section.isDate) {
        // In a date, '.' followed by zeros is a fraction of a second and '/' is a literal.
        std::vector<Token> dated;
        // Builds a second list, since a run of zeros shrinks to one token: "ss.00" becomes "ss"
        // and ".00". The other number signs turn into literals, as in "yyyy/m/d", where the
        // slashes would otherwise yield no text in FormatDate.
        for (size_t k = 0; k < tokens.size(); ++k) {
            if (tokens[k].kind == Kind::Point && k + 1 < tokens.size() && tokens[k + 1].text == "0") {
                std::string fraction = ".";
                while (k + 1 < tokens.size() && tokens[k + 1].kind == Kind::Digit &&
                       tokens[k + 1].text == "0")
                    fraction += '0', ++k;
                dated.push_back({Kind::DatePart, fraction});
            } else if (tokens[k].kind == Kind::Fraction || tokens[k].kind == Kind::Digit ||
                       tokens[k].kind == Kind::Point || tokens[k].kind == Kind::Comma) {
                AddLiteral(dated, tokens[k].text);
            } else {
                dated.push_back(tokens[k]);
            }
        }
        tokens = std::move(dated);
        // An m right after hours or right before seconds is minutes ("M").
        int previous = -1;
        for (size_t k = 0; k < tokens.size(); ++k) {
            if (tokens[k].kind != Kind::DatePart) continue;
            // Three or more letters are month names, so only "m" and "mm" can mean minutes.
            if (tokens[k].text[0] == 'm' && tokens[k].text.size() <= 2) {
                bool minute = previous >= 0 && (tokens[static_cast<size_t>(previous)].text[0] == 'h' ||
                                                tokens[static_cast<size_t>(previous)].text == "[h]");
                // Looks no further than the next date part, stepping over literals such as ':'. In
                // "yyyy-mm-dd hh:mm" the first "mm" stands between a year and a day and stays a
                // month; the second follows hours and becomes minutes. In "mm:ss" the seconds
                // after it decide.
                for (size_t next = k + 1; next < tokens.size() && !minute; ++next) {
                    if (tokens[next].kind != Kind::DatePart) continue;
                    minute = tokens[next].text[0] == 's' || tokens[next].text == "[s]";
                    break;
                }
                if (minute) tokens[k].text = std::string(tokens[k].text.size(), 'M');
            }
            previous = static_cast<int>(k);
        }
    }
    return section;
}

// |x| rounded half away from zero to `decimals` places, from its 15 significant digits: the
// integer digits without leading zeros and exactly `decimals` fraction digits.
void DecimalDigits(double x, int decimals, std::string& integer, std::string& fraction) {
    char buffer[48];
    // Fourteen decimals after the leading digit make 15 significant digits, which hides binary
    // noise: 1.005 prints as 1.00500000000000e+00 and so rounds to 1.01 with two decimals. x must
    // be finite, because the exponent is read from behind the 'e'.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
    std::string digits;
    digits.push_back(buffer[0]);
    digits.append(buffer + 2, 14);
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    int point = exponent + 1;  // digits before the decimal point
    // The number of digits that survive rounding. It is negative when the first digit lies more
    // than one place behind the last one shown, as for 0.0004 with two decimals (point = -3, kept
    // = -1); nothing is left to round then.
    const int kept = point + decimals;
    if (kept < 0) {
        digits.clear();
    } else {
        const bool roundUp =
            kept < static_cast<int>(digits.size()) && digits[static_cast<size_t>(kept)] >= '5';
        // Cuts the digits, or pads them with zeros when more places are wanted than the 15 digits
        // provide.
        digits.resize(static_cast<size_t>(kept), '0');
        if (roundUp) {
            int k = kept - 1;
            while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
            if (k >= 0) {
                ++digits[static_cast<size_t>(k)];
            } else {
                // The carry ran out of the front, so the number gains a digit: 9.996 with two
                // decimals goes from "999" to "000" to "1000", and point moves from 1 to 2, giving
                // "10" and "00".
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    // digits now holds point + decimals digits (point may be negative or zero).
    if (point > 0) {
        integer = digits.substr(0, static_cast<size_t>(point));
        fraction = digits.substr(static_cast<size_t>(point));
    } else {
        integer.clear();
        // The value is below 1, so zeros fill the gap after the decimal point: 0.005 with two
        // decimals has kept = 0, rounds up to "1" with point = -1 and becomes "01".
        fraction = std::string(static_cast<size_t>(std::min(-point, decimals)), '0') + digits;
    }
    fraction.resize(static_cast<size_t>(decimals), '0');
    const size_t nonZero = integer.find_first_not_of('0');
    // A zero integer part ends up empty; whether a 0 is shown for it is for the placeholders to
    // decide.
    integer.erase(0, nonZero == std::string::npos ? integer.size() : nonZero);
}

std::string Group(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Counts from the right: a comma goes in wherever a multiple of three digits remains, so
        // "1234567" becomes "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Lays the number out in four steps: sort the placeholders into integer, decimal and exponent
// places, scale the value, round it to as many decimals as there are places, then walk the tokens
// and write each one's share. The minus sign is added here when `negativeSign` asks for it;
// otherwise the section's own text has to show that the number is negative.
std::string FormatDigits(double value, const Section& section, bool negativeSign) {
    const std::vector<Token>& tokens = section.tokens;
    // tokens.size() stands for "not there", so the comparisons below work without a special case.
    size_t firstPoint = tokens.size();
    size_t exponentAt = tokens.size();
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == Kind::Point && firstPoint == tokens.size()) firstPoint = k;
        if (tokens[k].kind == Kind::Exponent && exponentAt == tokens.size()) exponentAt = k;
        if (tokens[k].kind == Kind::Fraction) return GeneralNumberText(negativeSign ? -value : value);
    }
    const size_t integerEnd = std::min(firstPoint, exponentAt);
    std::vector<size_t> integerPlaces, decimalPlaces;
    int percent = 0;
    bool thousands = false;
    int scale = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind == Kind::Percent) ++percent;
        if (tokens[k].kind != Kind::Digit) continue;
        if (k < integerEnd) integerPlaces.push_back(k);
        if (k > firstPoint && k < exponentAt) decimalPlaces.push_back(k);
    }
    for (size_t k = 0; k < tokens.size() && k < exponentAt; ++k) {
        if (tokens[k].kind != Kind::Comma) continue;
        bool digitBefore = false, digitAfter = false, integerDigitAfter = false;
        for (size_t other = 0; other < exponentAt; ++other) {
            if (tokens[other].kind != Kind::Digit) continue;
            if (other < k) digitBefore = true;
            if (other > k) digitAfter = true;
            if (other > k && other < integerEnd) integerDigitAfter = true;
        }
        // A comma between integer digits groups thousands; one after the last digit divides by 1000.
        if (digitBefore && integerDigitAfter) thousands = true;
        // "#,##0," has both kinds: its first comma groups, its last one divides, so 1234567 shows
        // as "1,235". Commas write no text themselves; Group puts them in.
        if (digitBefore && !digitAfter) ++scale;
    }
    double x = std::fabs(value);
    // Each percent sign multiplies by 100, so 0.256 under "0%" is rounded as 25.6 and shown as
    // "26%".
    for (int p = 0; p < percent; ++p) x *= 100;
    for (int s = 0; s < scale; ++s) x /= 1000;

    int exponent = 0;
    std::vector<size_t> exponentPlaces;
    if (exponentAt < tokens.size()) {
        for (size_t k = exponentAt + 1; k < tokens.size(); ++k)
            if (tokens[k].kind == Kind::Digit) exponentPlaces.push_back(k);
        const int width = std::max<int>(1, static_cast<int>(integerPlaces.size()));
        // Zero has no logarithm and keeps exponent 0.
        if (x != 0) {
            const int magnitude = static_cast<int>(std::floor(std::log10(x)));
            // With several integer places and a leading '#', the exponent moves in steps of the
            // width: 12345 under "##0.0E+0" has magnitude 4, which gives exponent 3 and "12.3E+3".
            // Otherwise all integer places are filled: "0.00E+00" gives "1.23E+04".
            const bool engineering = width > 1 && tokens[integerPlaces.front()].text == "#";
            exponent = engineering
                           ? static_cast<int>(std::floor(static_cast<double>(magnitude) / width)) * width
                           : magnitude - (width - 1);
            x /= std::pow(10.0, exponent);
            std::string i, f;
            DecimalDigits(x, static_cast<int>(decimalPlaces.size()), i, f);
            // Rounding may add an integer digit: 9.996 under "0.00E+00" would become 10.00, so the
            // exponent goes up by one and the text is "1.00E+01". This trial rounding is needed
            // because the magnitude was taken from the unrounded value.
            if (static_cast<int>(i.size()) > width && !engineering) {
                ++exponent;
                x /= 10;
            }
        }
    }
    std::string integer, fraction;
    DecimalDigits(x, static_cast<int>(decimalPlaces.size()), integer, fraction);
    // Tested after rounding, so that -0.4 under "0" shows "0" and not "-0".
    const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;

    std::string out;
    // The sign precedes all literals: -5 under "¥0" gives "-¥5".
    if (negativeSign && !zero) out.push_back('-');
    // Integer digits fill the placeholders from the right; the leftmost takes any extra digits.
    std::vector<std::string> integerText(integerPlaces.size());
    // Grouped digits go to the first integer place as one piece, and the other places stay empty.
    // Each '0' asks for at least one digit: 7 under "0,000" is padded to "0007" and shown as
    // "0,007".
    if (thousands && !integerPlaces.empty()) {
        size_t zeros = 0;
        for (const size_t k : integerPlaces) zeros += tokens[k].text == "0" ? 1 : 0;
        std::string padded = integer;
        if (padded.size() < zeros) padded.insert(0, zeros - padded.size(), '0');
        integerText.front() = Group(padded);
    } else {
        size_t have = integer.size();
        // Gives one digit to each place from the right and the remainder to the first: 1234 under
        // "0-0" becomes "123-4". Places left without a digit show a zero, a blank or nothing for
        // '0', '?' and '#'.
        for (size_t p = integerPlaces.size(); p-- > 0;) {
            const std::string& place = tokens[integerPlaces[p]].text;
            if (have > 0) {
                integerText[p] = p == 0 ? integer.substr(0, have) : integer.substr(have - 1, 1);
                have = p == 0 ? 0 : have - 1;
            } else {
                integerText[p] = place == "0" ? "0" : place == "?" ? " " : "";
            }
        }
    }
    size_t lastShownDecimal = 0;  // 1-based count of decimal places up to the last non-zero digit
    for (size_t d = 0; d < fraction.size(); ++d)
        if (fraction[d] != '0') lastShownDecimal = d + 1;
    std::string exponentDigits = std::to_string(std::abs(exponent));
    if (exponentDigits.size() < exponentPlaces.size())
        exponentDigits.insert(0, exponentPlaces.size() - exponentDigits.size(), '0');

    size_t integerIndex = 0, decimalIndex = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& token = tokens[k];
        switch (token.kind) {
            case Kind::Literal:
                // With grouping the whole number is written at the first integer place, so
                // literals between the integer places would end up behind it and are left out.
                if (!(thousands && !integerPlaces.empty() && k > integerPlaces.front() &&
                      k < integerPlaces.back()))
                    out += token.text;
                break;
            case Kind::Digit:
                if (k < integerEnd) {
                    out += integerText[integerIndex++];
                } else if (k > firstPoint && k < exponentAt) {
                    const size_t d = decimalIndex++;
                    // Digits up to the last non-zero one are written whatever the placeholder;
                    // after it '0', '?' and '#' differ. 1.5 under "0.0##" gives "1.5", and 5 under
                    // "0.##" gives "5.", as the point itself stays.
                    out += d < lastShownDecimal ? std::string(1, fraction[d])
                           : token.text == "0"  ? "0"
                           : token.text == "?"  ? " "
                                                : "";
                } else if (k > exponentAt && !exponentPlaces.empty() && k == exponentPlaces.front()) {
                    // The first exponent place writes the whole padded exponent, the others
                    // nothing.
                    out += exponentDigits;
                }
                break;
            case Kind::Point:
                if (k == firstPoint) {
                    // A format such as ".00" has no integer place to carry the integer digits, so
                    // they are written before the point: 12.5 gives "12.50".
                    if (integerPlaces.empty()) out += integer;
                    out += '.';
                }
                break;
            case Kind::Percent:
                out += '%';
                break;
            case Kind::Exponent:
                out += 'E';
                // A negative exponent shows its minus under "E-" as well as "E+"; a plus appears
                // only under "E+".
                if (exponent < 0) {
                    out += '-';
                } else if (token.text == "+") {
                    out += '+';
                }
                break;
            case Kind::General:
                out += GeneralNumberText(std::fabs(value));
                break;
            default:
                break;
        }
    }
    return out;
}

struct CivilDate {
    int64_t year, month, day, weekday;  // weekday 0 = Sunday
};

// Counts in 400-year eras of 146097 days and in years that begin on 1 March, which puts the leap
// day last and gives the months a regular pattern. The shift of 719468 moves day 0 to 1 March of
// year 0. For z = 0 the steps give era 4, year 369 of it, day 306 and month index 10, which is 1
// January 1970.
CivilDate FromDays(int64_t z) {  // days since 1970-01-01
    // Day 0 was a Thursday, hence the 4; adding 7 before the last remainder keeps days before 1970
    // from going negative.
    const int64_t weekday = ((z % 7) + 7 + 4) % 7;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day, weekday};
}

}  // namespace

// The inverse of FromDays, with the same March-based years: January and February count to the year
// before. 30 December 1899 gives -25569. Month and day are not checked.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {

std::string Padded(int64_t value, size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// Shows a serial, whole days plus a fraction for the time of day, through the tokens of a date
// section. A negative serial or one from the year 10000 on falls back to the General number.
std::string FormatDate(double serial, const Section& section, bool date1904) {
    constexpr double kLastSerial = 2958466;  // 10000-01-01
    // Serials of the 1904 system are 1462 lower for the same day, so the upper limit moves down
    // with them.
    if (serial < 0 || serial >= kLastSerial + (date1904 ? -1462 : 0)) return GeneralNumberText(serial);
    size_t precision = 0;
    bool twelveHour = false;
    for (const Token& token : section.tokens) {
        if (token.kind == Kind::DatePart && token.text[0] == '.')
            precision = std::max(precision, token.text.size() - 1);
        if (token.kind == Kind::AmPm) twelveHour = true;
    }
    // Fractions of a second stop at milliseconds, however many zeros the code has.
    precision = std::min<size_t>(precision, 3);
    int64_t unit = 1;
    for (size_t p = 0; p < precision; ++p) unit *= 10;
    const int64_t perDay = 86400 * unit;
    // Rounds once, in the finest unit shown, before splitting, so a carry reaches the minutes, the
    // hours and the day: 0.999999 without fractions is 86399.91 s, becomes 86400 and shows as day
    // 1, 0:00:00 instead of a 60th second.
    const auto total = static_cast<int64_t>(std::llround(serial * static_cast<double>(perDay)));
    const int64_t days = total / perDay;
    const int64_t inDay = total % perDay;
    const int64_t seconds = inDay / unit;
    const int64_t hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;
    // Stays in place for serials below one day, pure times, whose date reads as day 0 of January
    // 1900.
    CivilDate date{1900, 1, 0, 6};
    if (date1904) {
        date = FromDays(DaysFromCivil(1904, 1, 1) + days);
    } else if (days == 60) {
        date = {1900, 2, 29, 3};
    } else if (days > 0) {
        date = FromDays(DaysFromCivil(1899, 12, days < 60 ? 31 : 30) + days);
    }
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kChineseDays[] = {"日", "一", "二", "三", "四", "五", "六"};
    std::string out;
    for (const Token& token : section.tokens) {
        if (token.kind == Kind::Literal) {
            out += token.text;
        } else if (token.kind == Kind::AmPm) {
            const bool pm = hour >= 12;
            out += token.text == "AM/PM" ? (pm ? "PM" : "AM")
                   : token.text == "A/P" ? (pm ? "P" : "A")
                                         : (pm ? "下午" : "上午");
        } else if (token.kind == Kind::DatePart) {
            const std::string& t = token.text;
            const size_t n = t.size();
            const std::string month = kMonths[date.month - 1];
            if (t[0] == 'y') {
                out += n <= 2 ? Padded(date.year % 100, 2) : Padded(date.year, 4);
            } else if (t[0] == 'm') {
                out += n == 1   ? std::to_string(date.month)
                       : n == 2 ? Padded(date.month, 2)
                       : n == 3 ? month.substr(0, 3)
                       : n == 4 ? month
                                : month.substr(0, 1);
            } else if (t[0] == 'd') {
                out += n == 1   ? std::to_string(date.day)
                       : n == 2 ? Padded(date.day, 2)
                       : n == 3 ? std::string(kDays[date.weekday]).substr(0, 3)
                                : std::string(kDays[date.weekday]);
            } else if (t[0] == 'a') {
                out += (n >= 4 ? "星期" : "") + std::string(kChineseDays[date.weekday]);
            } else if (t[0] == 'h') {
                // On the twelve-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
                const int64_t shown = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
                out += n == 1 ? std::to_string(shown) : Padded(shown, 2);
            } else if (t[0] == 'M') {
                out += n == 1 ? std::to_string(minute) : Padded(minute, 2);
            } else if (t[0] == 's') {
                out += n == 1 ? std::to_string(second) : Padded(second, 2);
            } else if (t == "[h]") {
                // Elapsed parts include the whole days: 1.5 gives 36 under [h], 2160 under [m] and
                // 129600 under [s].
                out += std::to_string(days * 24 + hour);
            } else if (t == "[m]") {
                out += std::to_string((days * 24 + hour) * 60 + minute);
            } else if (t == "[s]") {
                out += std::to_string(days * 86400 + seconds);
            } else if (t[0] == '.') {
                // Padding to the full precision keeps leading zeros: 0.05 s under ".00" leaves 5
                // of 100 units and shows ".05". A shorter fraction in the same code takes the
                // first digits of it.
                out += '.' + Padded(inDay % unit, precision).substr(0, n - 1);
            }
        }
    }
    return out;
}

bool ConditionHolds(const Section& section, double value) {
    const std::string_view op(section.conditionOp);
    const double c = section.conditionValue;
    if (op == "<") return value < c;
    if (op == "<=") return value <= c;
    if (op == ">") return value > c;
    if (op == ">=") return value >= c;
    if (op == "<>") return value != c;
    // Reached by "=" and by operators not listed above.
    return value == c;
}

}  // namespace

std::string GeneralNumberText(double value) {
    char buffer[64];
    if (!std::isfinite(value)) return "#NUM!";
    // Whole numbers below 1e15 are written in full without an exponent; the limit also keeps the
    // conversion to long long in range.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        const auto out = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        return std::string(buffer, out.ptr);
    }
    // Fifteen significant digits drop binary noise, so 0.1 + 0.2 reads "0.3".
    const auto out = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, out.ptr);
}

std::string FormatNumber(double value, std::string_view code, bool date1904) {
    if (!std::isfinite(value)) return GeneralNumberText(value);
    if (code.empty() || (StartsWithNoCase(code, 0, "general") && code.size() == 7))
        return GeneralNumberText(value);
    const std::vector<std::string_view> parts = SplitSections(code);
    std::vector<Section> sections;
    // A fourth section formats text, so it plays no part for a number.
    for (size_t s = 0; s < std::min<size_t>(parts.size(), 3); ++s) sections.push_back(Lex(parts[s]));
    size_t chosen = 0;
    bool sign = value < 0;
    // A condition in either of the first two sections replaces the choice by sign. The first
    // section that applies is taken, and a second one without a condition accepts whatever the
    // first refused.
    if (sections[0].hasCondition || (sections.size() > 1 && sections[1].hasCondition)) {
        if (sections[0].hasCondition && ConditionHolds(sections[0], value)) {
            chosen = 0;
        } else if (sections.size() > 1 && (!sections[1].hasCondition || ConditionHolds(sections[1], value))) {
            chosen = 1;
        } else {
            // No condition holds: the third section takes the value, or the last one when there
            // are fewer.
            chosen = sections.size() > 2 ? 2 : sections.size() - 1;
        }
        sign = value < 0 && chosen == 0;
    } else if (sections.size() >= 2 && value < 0) {
        chosen = 1;
        // The second section is written for negative numbers and brings its own sign: -5 under
        // "0;(0)" gives "(5)".
        sign = false;
    } else if (sections.size() >= 3 && value == 0) {
        chosen = 2;
    }
    const Section& section = sections[chosen];
    // An empty section hides the value: under "0;;" negative numbers and zero show nothing.
    if (section.tokens.empty()) return {};
    // A negative number that still needs its sign cannot be a date and is shown as a General
    // number.
    if (section.isDate)
        return sign ? GeneralNumberText(value) : FormatDate(std::fabs(value), section, date1904);
    return FormatDigits(value, section, sign);
}

// Judges by the first section alone, so "0;yyyy" is not a date format while "[h]:mm" is.
bool IsDateFormat(std::string_view code) {
    const std::vector<std::string_view> parts = SplitSections(code);
    return !parts.empty() && Lex(parts[0]).isDate;
}

}  // namespace korvani
