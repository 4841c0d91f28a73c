#include "platform/GbkEncoder.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <memory>

namespace korvani {

namespace {

// The GBK code of every character of the Basic Multilingual Plane (GBK holds nothing beyond it):
// 0 when there is none, a value below 0x100 for a single byte, the two bytes otherwise. Built once
// from iconv, so a list of millions of names is converted by lookup instead of a call per name.
using GbkTable = std::array<uint16_t, 0x10000>;

std::unique_ptr<GbkTable> BuildTable() {
    auto table = std::make_unique<GbkTable>();
    table->fill(0);
    iconv_t cd = ::iconv_open("GBK", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (uint32_t cp = 1; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
        char out[8];
        char* src = in;
        size_t srcLeft = sizeof in;
        char* dst = out;
        size_t dstLeft = sizeof out;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) continue;
        const size_t length = static_cast<size_t>(dst - out);
        const auto byte = [&out](size_t i) {
            return static_cast<uint16_t>(static_cast<unsigned char>(out[i]));
        };
        if (length == 1) (*table)[cp] = byte(0);
        if (length == 2) (*table)[cp] = static_cast<uint16_t>((byte(0) << 8) | byte(1));
    }
    ::iconv_close(cd);
    return table;
}

const GbkTable& Table() {
    static const std::unique_ptr<GbkTable> table = BuildTable();
    return *table;
}

// The code point starting at `pos` of UTF-8 text, and its length in bytes.
char32_t CodePointAt(std::string_view utf8, size_t pos, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char c = byte(pos);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n = std::min(n, utf8.size() - pos);
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (byte(pos + k) & 0x3F);
    *length = n;
    return cp;
}

}  // namespace

GbkEncoder::GbkEncoder() : m_table(&Table()) {}

GbkEncoder::~GbkEncoder() = default;

bool GbkEncoder::Append(std::string_view utf8, std::string& out, std::vector<char32_t>& missing) {
    const GbkTable& table = *static_cast<const GbkTable*>(m_table);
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
        const uint16_t code = cp < 0x10000 ? table[cp] : 0;
        if (code == 0) {
            // Noted, and the text goes on, so the operator sees every such character at once.
            whole = false;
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
