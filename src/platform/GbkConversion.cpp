/*
 * Converts between GBK and UTF-8 on top of GbkConverter: with replacements, exactly with a
 * round-trip check, or for many texts at low cost. The one-shot functions open a converter on each
 * call, while GbkDecoder keeps one open. GbkEncoder calls no converter per text: it looks
 * characters up in a table that the first encoder builds through ConvertExact and later ones
 * share, read-only.
 */
#include "platform/GbkConversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace korvani {

namespace {

// U+FFFD as UTF-8 bytes, so it belongs only in UTF-8 output; the GBK direction uses '?'.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
    GbkConverter converter(GbkConverter::Direction::GbkToUtf8);
    std::string out;
    out.reserve(gbk.size() * 2 + 4);
    converter.Convert(gbk, out, kReplacementCharacter);
    return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
    GbkConverter converter(GbkConverter::Direction::Utf8ToGbk);
    std::string out;
    out.reserve(utf8.size() + 4);
    converter.Convert(utf8, out, "?");
    return out;
}

std::optional<std::string> GbkToUtf8Exact(std::string_view gbk) {
    GbkConverter toUtf8(GbkConverter::Direction::GbkToUtf8);
    GbkConverter toGbk(GbkConverter::Direction::Utf8ToGbk);
    std::string utf8;
    std::string back;
    // The comparison catches bytes that decode well but encode to a different GBK code, which
    // would change the text when written back.
    if (!toUtf8.ConvertExact(gbk, utf8) || !toGbk.ConvertExact(utf8, back) || back != gbk)
        return std::nullopt;
    return utf8;
}

// Text that is not valid UTF-8 never comes back the same, since what comes back is valid UTF-8.
std::optional<std::string> Utf8ToGbkExact(std::string_view utf8) {
    GbkConverter toGbk(GbkConverter::Direction::Utf8ToGbk);
    GbkConverter toUtf8(GbkConverter::Direction::GbkToUtf8);
    std::string gbk;
    std::string back;
    if (!toGbk.ConvertExact(utf8, gbk) || !toUtf8.ConvertExact(gbk, back) || back != utf8)
        return std::nullopt;
    return gbk;
}

std::string GbkDecoder::ToUtf8(std::string_view gbk) {
    // ASCII bytes are the same in both encodings, so such text, or an empty one, skips the
    // converter.
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return (c & 0x80) == 0; })) return std::string(gbk);
    std::string out;
    // A two-byte GBK character takes at most three bytes in UTF-8: 10 bytes in reserve 19. Text
    // with many replacements just grows the string further.
    out.reserve(gbk.size() * 3 / 2 + 4);
    m_converter.Convert(gbk, out, kReplacementCharacter);
    return out;
}

namespace {

// The GBK code of every character of the Basic Multilingual Plane (GBK holds nothing beyond it):
// 0 when there is none, a value below 0x100 for a single byte, the two bytes otherwise.
using GbkTable = std::array<uint16_t, 0x10000>;

// Writes each code point as UTF-8 and asks the converter for its GBK form; a refusal leaves the 0
// from fill(). The table takes 128 KiB, hence the heap.
std::unique_ptr<GbkTable> BuildTable() {
    auto table = std::make_unique<GbkTable>();
    table->fill(0);
    GbkConverter converter(GbkConverter::Direction::Utf8ToGbk);
    std::string utf8;
    std::string gbk;
    // Starts at 1 because a 0 entry means "none"; Append copies a NUL itself, as ASCII.
    for (uint32_t cp = 1; cp < 0x10000; ++cp) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        utf8.clear();
        if (cp < 0x80) {
            utf8.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // U+4E2D, for example, becomes E4 B8 AD.
            utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        gbk.clear();
        if (!converter.ConvertExact(utf8, gbk)) continue;
        const auto byte = [&gbk](size_t i) {
            return static_cast<uint16_t>(static_cast<unsigned char>(gbk[i]));
        };
        if (gbk.size() == 1) (*table)[cp] = byte(0);
        // The first byte goes in the high half, the order in which Append writes them out: D6 D0
        // is stored as 0xD6D0.
        if (gbk.size() == 2) (*table)[cp] = static_cast<uint16_t>((byte(0) << 8) | byte(1));
    }
    return table;
}

const GbkTable& Table() {
    // A local static is initialised once even when several threads arrive together; the others
    // wait for the table.
    static const std::unique_ptr<GbkTable> table = BuildTable();
    return *table;
}

// The code point starting at `pos` of UTF-8 text, and its length in bytes.
char32_t CodePointAt(std::string_view utf8, size_t pos, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char c = byte(pos);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Keeps a character cut off at the end from being read past the text. `pos` lies inside the
    // text, so n stays at least 1 and the caller moves forward.
    n = std::min(n, utf8.size() - pos);
    // The masks strip the length marker from the first byte. E4 B8 AD starts as 4, then becomes
    // 0x138 and finally 0x4E2D.
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (byte(pos + k) & 0x3F);
    *length = n;
    return cp;
}

}  // namespace

// The encoder does not own the table, which is shared by the whole process.
GbkEncoder::GbkEncoder() : m_table(&Table()) {}

bool GbkEncoder::Append(std::string_view utf8, std::string& out, std::vector<char32_t>& missing) {
    const GbkTable& table = *static_cast<const GbkTable*>(m_table);
    // Bytes go into `out` as they are found; on a missing character the text is cut back to this
    // length.
    const size_t kept = out.size();
    bool whole = true;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char c = utf8[pos];
        if ((c & 0x80) == 0) {
            out.push_back(c);
            ++pos;
            continue;
        }
        size_t length = 1;
        const char32_t cp = CodePointAt(utf8, pos, &length);
        pos += length;
        // Characters past the table's end, such as U+1F600, count as missing instead of being
        // looked up.
        const uint16_t code = cp < 0x10000 ? table[cp] : 0;
        if (code == 0) {
            // Noted, and the text goes on, so the operator sees every such character at once.
            whole = false;
            // `missing` is not cleared first, so one list passed for many texts gathers each
            // character once over all of them.
            if (std::find(missing.begin(), missing.end(), cp) == missing.end()) missing.push_back(cp);
        } else if (code < 0x100) {
            out.push_back(static_cast<char>(code));
        } else {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
    }
    if (!whole) out.resize(kept);
    return whole;
}

}  // namespace korvani
