/*
 * Decodes GBK to UTF-8 through one iconv descriptor held for the object's life. ASCII text is
 * returned as it is; other text is converted in pieces of up to 512 bytes, after a reset that
 * clears any state left by the previous text.
 */
#include "platform/GbkDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace korvani {

namespace {

iconv_t Handle(void* cd) {
    return static_cast<iconv_t>(cd);
}

}  // namespace

GbkDecoder::GbkDecoder() : m_cd(::iconv_open("UTF-8", "GBK")) {}

GbkDecoder::~GbkDecoder() {
    if (Handle(m_cd) != reinterpret_cast<iconv_t>(-1)) ::iconv_close(Handle(m_cd));
}

std::string GbkDecoder::ToUtf8(std::string_view gbk) {
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return (c & 0x80) == 0; })) return std::string(gbk);
    std::string out;
    if (Handle(m_cd) == reinterpret_cast<iconv_t>(-1)) return out;
    ::iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
    out.reserve(gbk.size() * 3 / 2 + 4);
    char* src = const_cast<char*>(gbk.data());
    size_t srcLeft = gbk.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = ::iconv(Handle(m_cd), &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // A full buffer is no error: the next round resumes at `src`.
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // U+FFFD in UTF-8, one for each byte skipped.
        out.append("\xEF\xBF\xBD");
        ++src;
        --srcLeft;
    }
    return out;
}

}  // namespace korvani
