#include "platform/GbkEncoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace korvani {

namespace {

iconv_t Handle(void* cd) {
    return static_cast<iconv_t>(cd);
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

GbkEncoder::GbkEncoder() : m_cd(::iconv_open("GBK", "UTF-8")) {}

GbkEncoder::~GbkEncoder() {
    if (Handle(m_cd) != reinterpret_cast<iconv_t>(-1)) ::iconv_close(Handle(m_cd));
}

bool GbkEncoder::Append(std::string_view utf8, std::string& out, std::vector<char32_t>& missing) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        out.append(utf8);
        return true;
    }
    const size_t kept = out.size();
    bool whole = Handle(m_cd) != reinterpret_cast<iconv_t>(-1);
    if (!whole) {
        missing.push_back(0xFFFD);
        return false;
    }
    ::iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = ::iconv(Handle(m_cd), &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A character without a GBK form (or a broken sequence): note it and go on, so that the
        // operator sees every such character of the text at once.
        whole = false;
        size_t length = 1;
        const size_t at = static_cast<size_t>(src - utf8.data());
        const char32_t cp = CodePointAt(utf8, at, &length);
        if (std::find(missing.begin(), missing.end(), cp) == missing.end()) missing.push_back(cp);
        src += length;
        srcLeft -= length;
    }
    if (!whole) out.resize(kept);
    return whole;
}

}  // namespace korvani
