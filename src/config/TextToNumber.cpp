/*
 * Reads the decimal number at the front of GBK text without copying the text as a whole. A cursor
 * gives one folded ASCII character at a time, and TextToNumber gathers the accepted ones into a
 * plain string that std::from_chars converts. While gathering, it also tracks the power of ten of
 * the first non-zero digit, because from_chars reports overflow and underflow with the same error.
 * TextToInt builds on that result and narrows it.
 */
#include "config/TextToNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace korvani {

namespace {

// Walks GBK text one character at a time, giving full-width forms of ASCII as their ASCII byte.
// Any other two-byte character reads as a control byte, which ends a number.
class FoldedCursor {
public:
    explicit FoldedCursor(std::string_view text) : m_text(text) {}

    char Peek() const {
        size_t width = 0;
        return Decode(m_pos, width);
    }
    void Advance() {
        size_t width = 0;
        Decode(m_pos, width);
        m_pos += width;
    }

private:
    // Gives the folded character at pos and, in width, the bytes it takes. At the end width is 0,
    // so Advance stays put and Peek keeps returning NUL, which is neither digit nor space and
    // stops each loop.
    char Decode(size_t pos, size_t& width) const {
        if (pos >= m_text.size()) {
            width = 0;
            return '\0';
        }
        const auto lead = static_cast<unsigned char>(m_text[pos]);
        // A lead byte that is the last byte of the text has no trail, so it is taken alone rather
        // than reading past the end.
        if (lead < 0x81 || pos + 1 >= m_text.size()) {
            width = 1;
            return static_cast<char>(lead);
        }
        width = 2;
        const auto trail = static_cast<unsigned char>(m_text[pos + 1]);
        // Full-width ASCII sits 0x80 above its plain byte in the trail: 0xA3 0xB5 gives 0x35, the
        // digit 5.
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return static_cast<char>(trail - 0x80);
        if (lead == 0xA1 && trail == 0xA1) return ' ';
        return '\x01';  // any other two-byte character: not part of a number
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

double TextToNumber(std::string_view gbk) {
    FoldedCursor cursor(gbk);
    while (IsSpace(cursor.Peek())) cursor.Advance();

    bool negative = false;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') {
        negative = cursor.Peek() == '-';
        cursor.Advance();
    }

    // The number without its sign, as plain ASCII for from_chars.
    std::string digits;
    // Counts digits on both sides of the point, zeros included, so that a lone sign or point is
    // told from a real 0.
    size_t mantissaDigits = 0;
    // Decimal exponent of the first non-zero digit, to tell overflow from underflow.
    long long leadingMagnitude = 0;
    bool seenNonZero = false;
    size_t integerDigits = 0;
    while (IsDigit(cursor.Peek())) {
        const char c = cursor.Peek();
        if (!seenNonZero && c != '0') seenNonZero = true;
        // Leading zeros are left out: 00120 counts 3 digits, so its magnitude is 2.
        if (seenNonZero) ++integerDigits;
        digits.push_back(c);
        ++mantissaDigits;
        cursor.Advance();
    }
    if (seenNonZero) leadingMagnitude = static_cast<long long>(integerDigits) - 1;
    if (cursor.Peek() == '.') {
        std::string fraction;
        cursor.Advance();
        long long position = 0;
        while (IsDigit(cursor.Peek())) {
            const char c = cursor.Peek();
            --position;
            if (!seenNonZero && c != '0') {
                seenNonZero = true;
                // In .0042 the 4 is the third place after the point, so the magnitude is -3.
                leadingMagnitude = position;
            }
            fraction.push_back(c);
            ++mantissaDigits;
            cursor.Advance();
        }
        // A point with no digits after it is dropped, so "12." is converted as "12".
        if (!fraction.empty()) {
            digits.push_back('.');
            digits += fraction;
        }
    }
    if (mantissaDigits == 0) return 0.0;

    long long exponent = 0;
    if (cursor.Peek() == 'e' || cursor.Peek() == 'E') {
        // The exponent counts only when at least one digit follows its optional sign.
        FoldedCursor probe = cursor;
        probe.Advance();
        bool exponentNegative = false;
        if (probe.Peek() == '+' || probe.Peek() == '-') {
            exponentNegative = probe.Peek() == '-';
            probe.Advance();
        }
        if (IsDigit(probe.Peek())) {
            std::string exponentText = exponentNegative ? "e-" : "e";
            while (IsDigit(probe.Peek())) {
                const char c = probe.Peek();
                // The cap keeps a very long exponent from overflowing this counter. The text for
                // from_chars still receives every digit.
                if (exponent < 1'000'000'000LL) exponent = exponent * 10 + (c - '0');
                exponentText.push_back(c);
                probe.Advance();
            }
            if (exponentNegative) exponent = -exponent;
            digits += exponentText;
        }
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves value untouched here, so the size is worked out from the digits: 1e400
        // gives 0 + 400 and infinity, 0.001e-400 gives -3 - 400 and 0.
        value =
            (seenNonZero && leadingMagnitude + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int32_t TextToInt(std::string_view gbk) {
    const double value = std::trunc(TextToNumber(gbk));
    if (std::isnan(value)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to int32_t
    // is undefined. Infinity from an overflowing number ends here too.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace korvani
