/*
 * Makes, reads and compares the short form of a SHA-256. ShortCheckCode puts blanks between the
 * groups, while CheckCodeMatches wants twelve bare lower-case digits, so a shown or typed code has
 * to pass through ParseCheckCode first.
 */
#include "draw/CheckCode.h"

namespace korvani {

namespace {

constexpr size_t kCodeDigits = 12;
constexpr size_t kGroupDigits = 4;

std::optional<char> LowerHex(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) return c;
    if (c >= 'A' && c <= 'F') return static_cast<char>(c - 'A' + 'a');
    return std::nullopt;
}

}  // namespace

std::string ShortCheckCode(std::string_view sha256Hex) {
    std::string code;
    for (size_t i = 0; i < kCodeDigits; ++i) {
        const std::optional<char> digit = i < sha256Hex.size() ? LowerHex(sha256Hex[i]) : std::nullopt;
        if (!digit) return {};
        // Blanks go in front of digits 4 and 8, counted from 0, so none stands at either end.
        if (i > 0 && i % kGroupDigits == 0) code.push_back(' ');
        code.push_back(*digit);
    }
    return code;
}

std::optional<std::string> ParseCheckCode(std::string_view typed) {
    std::string digits;
    for (const char c : typed) {
        if (c == ' ' || c == '\t') continue;
        const std::optional<char> digit = LowerHex(c);
        if (!digit || digits.size() == kCodeDigits) return std::nullopt;
        digits.push_back(*digit);
    }
    if (digits.size() != kCodeDigits) return std::nullopt;
    return digits;
}

bool CheckCodeMatches(std::string_view code, std::string_view sha256Hex) {
    if (code.size() != kCodeDigits || sha256Hex.size() < kCodeDigits) return false;
    for (size_t i = 0; i < kCodeDigits; ++i) {
        // Only the hash is lowered. A character of it that is no hex digit gives an empty
        // optional, which equals no character.
        if (LowerHex(sha256Hex[i]) != code[i]) return false;
    }
    return true;
}

}  // namespace korvani
