/*
 * Guesses the encoding of a text from its bytes and turns it into UTF-8. DetectEncoding goes from
 * the surest sign to the weakest: byte order mark, NUL pattern, validity as a whole, then line by
 * line. DecodeToUtf8 takes that answer and sends the bytes to the matching decoder. For mixed
 * text, decoding and the two line reports all rest on ForEachLine and KindOf, so their line
 * numbers and their judgement of each line agree.
 */
#include "draw/TextDecoding.h"

#include <algorithm>
#include <optional>

#include "draw/JsonValue.h"
#include "platform/GbkConversion.h"

namespace korvani {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char32_t kReplacement = 0xFFFD;

unsigned char Byte(std::string_view text, size_t i) {
    return static_cast<unsigned char>(text[i]);
}

std::string DecodeUtf16(std::string_view bytes, bool littleEndian) {
    std::string out;
    // Each 2-byte unit gives at most 3 bytes of UTF-8.
    out.reserve(bytes.size() * 3 / 2);
    const size_t units = bytes.size() / 2;
    const auto unitAt = [&](size_t i) -> char32_t {
        const unsigned char a = Byte(bytes, 2 * i);
        const unsigned char b = Byte(bytes, 2 * i + 1);
        return littleEndian ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
    };
    for (size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        // A high surrogate counts only with a low one right after it: D83C DF81 gives 0x10000 +
        // 0xF000 + 0x381 = U+1F381, and both units are consumed. A surrogate left alone becomes
        // U+FFFD, as it has no valid UTF-8 form.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
    }
    // An odd last byte is half a unit; the mark shows that something was cut off.
    if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
    return out;
}

// Valid UTF-8 passes as it is; every byte that does not start a valid sequence becomes U+FFFD.
std::string RepairUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t length = 1;
        const std::string_view rest = bytes.substr(i, 4);
        const unsigned char lead = Byte(bytes, i);
        // The lead byte only proposes a length; IsValidUtf8 then judges the sequence. C0, C1 and
        // bytes above F4 cannot start one and keep length 1, which sends them to the replacement.
        if (lead >= 0xC2 && lead <= 0xF4) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0x80 || (length > 1 && rest.size() >= length && IsValidUtf8(rest.substr(0, length)))) {
            out.append(rest.substr(0, length));
        } else {
            // Steps a single byte, so a valid character right after a broken lead is not lost. 41
            // E4 BD gives "A" and two U+FFFD.
            length = 1;
            AppendUtf8(out, kReplacement);
        }
        i += length;
    }
    return out;
}

// Characters a list in UTF-8 is made of; a GBK line that happens to be valid UTF-8 makes others.
bool ListCharacter(char32_t cp) {
    return cp < 0x80 || cp == 0xB7 || (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x2E80 && cp <= 0x9FFF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Unclear is valid UTF-8 with at least one character outside ListCharacter; Other is not valid
// UTF-8 and is read as GBK.
enum class LineKind { Ascii, Utf8, Unclear, Other };

// Calls visit with the 1-based line number, the line without its '\n' (a '\r' stays) and the
// offset where it ends. Cutting at that byte cannot split a character, since neither GBK nor UTF-8
// uses 0x0A inside one. A final '\n' starts no further line.
template <typename Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
    size_t start = 0;
    size_t number = 1;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        visit(number++, bytes.substr(start, end - start), end);
        start = end + 1;
    }
}

LineKind KindOf(std::string_view line) {
    bool ascii = true;
    for (const char c : line) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return LineKind::Ascii;
    if (!IsValidUtf8(line)) return LineKind::Other;
    // The validity check above must come first: Utf8CodePointAt relies on valid text for its
    // lengths.
    for (size_t i = 0; i < line.size();) {
        size_t length = 1;
        if (!ListCharacter(Utf8CodePointAt(line, i, &length))) return LineKind::Unclear;
        i += length;
    }
    return LineKind::Utf8;
}

// UTF-16 without a byte order mark: plain text has no NUL bytes, but UTF-16 has one in every
// character of the Latin range (digits, commas, line ends), always on the same side.
std::optional<TextEncoding> Utf16WithoutBom(std::string_view bytes) {
    // Looks at no more than the first 64 KiB.
    const size_t pairs = std::min<size_t>(bytes.size(), 1 << 16) / 2;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == '\0' ? 1 : 0;
        oddZeros += bytes[2 * i + 1] == '\0' ? 1 : 0;
    }
    // Without this, empty input would pass the next test as 0 >= 0.
    if (pairs == 0) return std::nullopt;
    // At least a tenth of the pairs must have a NUL on one side, and the other side at most a
    // twentieth of that number. Of 100 pairs, 40 odd NULs allow 2 even ones. The high byte comes
    // second in little-endian, so odd NULs mean LE.
    if (oddZeros * 10 >= pairs && evenZeros * 20 <= oddZeros) return TextEncoding::Utf16LeNoBom;
    if (evenZeros * 10 >= pairs && oddZeros * 20 <= evenZeros) return TextEncoding::Utf16BeNoBom;
    return std::nullopt;
}

std::string DecodeMixed(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    ForEachLine(bytes, [&](size_t, std::string_view line, size_t end) {
        const LineKind kind = KindOf(line);
        // An Unclear line is kept as UTF-8, which is why UnclearMixedLines reports it separately.
        out += kind == LineKind::Other ? GbkToUtf8(line) : std::string(line);
        // `end` equals the size only when the last line had no '\n', so none is added that was not
        // there.
        if (end < bytes.size()) out.push_back('\n');
    });
    return out;
}

}  // namespace

TextEncoding DetectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) return TextEncoding::Utf8Bom;
    if (bytes.starts_with("\xFF\xFE")) return TextEncoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return TextEncoding::Utf16Be;
    // Must precede the UTF-8 test: NUL is a valid UTF-8 character too, so Latin text in UTF-16
    // could pass as UTF-8.
    if (const std::optional<TextEncoding> utf16 = Utf16WithoutBom(bytes)) return *utf16;
    if (IsValidUtf8(bytes)) return TextEncoding::Utf8;
    // One line that is clearly UTF-8 makes the text Mixed. Unclear lines alone do not, as GBK may
    // produce them by chance.
    bool utf8Line = false;
    ForEachLine(bytes, [&](size_t, std::string_view line, size_t) {
        utf8Line = utf8Line || KindOf(line) == LineKind::Utf8;
    });
    return utf8Line ? TextEncoding::Mixed : TextEncoding::Gbk;
}

std::vector<size_t> UnclearMixedLines(std::string_view bytes) {
    std::vector<size_t> lines;
    ForEachLine(bytes, [&](size_t number, std::string_view line, size_t) {
        if (KindOf(line) == LineKind::Unclear) lines.push_back(number);
    });
    return lines;
}

std::vector<size_t> GbkLinesOfMixed(std::string_view bytes) {
    std::vector<size_t> lines;
    ForEachLine(bytes, [&](size_t number, std::string_view line, size_t) {
        if (KindOf(line) == LineKind::Other) lines.push_back(number);
    });
    return lines;
}

std::string_view EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf8Bom:
            return "UTF-8（带BOM）";
        case TextEncoding::Gbk:
            return "GBK";
        case TextEncoding::Utf16Le:
            return "UTF-16 LE（带BOM）";
        case TextEncoding::Utf16Be:
            return "UTF-16 BE（带BOM）";
        case TextEncoding::Utf16LeNoBom:
            return "UTF-16 LE（无BOM）";
        case TextEncoding::Utf16BeNoBom:
            return "UTF-16 BE（无BOM）";
        case TextEncoding::Mixed:
            return "UTF-8与GBK混合（逐行识别）";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string DecodeToUtf8(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return RepairUtf8(bytes);
        case TextEncoding::Utf8Bom:
            // A byte order mark is believed without checking what follows, so the rest may still
            // need repair. The mark is removed only if present, so bytes already stripped of it
            // work too.
            return RepairUtf8(bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes);
        case TextEncoding::Gbk:
            return GbkToUtf8(bytes);
        case TextEncoding::Utf16Le:
            return DecodeUtf16(bytes.starts_with("\xFF\xFE") ? bytes.substr(2) : bytes, true);
        case TextEncoding::Utf16Be:
            return DecodeUtf16(bytes.starts_with("\xFE\xFF") ? bytes.substr(2) : bytes, false);
        case TextEncoding::Utf16LeNoBom:
            return DecodeUtf16(bytes, true);
        case TextEncoding::Utf16BeNoBom:
            return DecodeUtf16(bytes, false);
        case TextEncoding::Mixed:
            return DecodeMixed(bytes);
    }
    return {};
}

// U+4E2D takes the three-byte branch and gives E4 B8 AD. Surrogates are not filtered here;
// DecodeUtf16 replaces them before calling.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// `pos` must lie inside the text; the length is then at least 1, which keeps KindOf's loop moving.
char32_t Utf8CodePointAt(std::string_view utf8, size_t pos, size_t* length) {
    const unsigned char c = Byte(utf8, pos);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (pos + n > utf8.size()) n = utf8.size() - pos;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    // Each following byte adds its low six bits: E4 B8 AD goes 4, 0x138, 0x4E2D.
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (Byte(utf8, pos + k) & 0x3F);
    *length = n;
    return cp;
}

}  // namespace korvani
