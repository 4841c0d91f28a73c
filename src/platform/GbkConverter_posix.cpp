/*
 * Implements GbkConverter with an iconv descriptor kept in the class's untyped handle. Both
 * conversions reset the descriptor, so nothing carries over from an earlier text, then pass the
 * input through a small stack buffer until it is used up. They part at a refused byte: Convert
 * puts in the replacement and goes on, ConvertExact undoes its output and stops.
 */
#include <iconv.h>

#include <cerrno>

#include "platform/GbkConversion.h"

// The converter over glibc's iconv.

namespace korvani {

namespace {

iconv_t Handle(void* cd) {
    return static_cast<iconv_t>(cd);
}

bool IsOpen(void* cd) {
    // iconv_open signals failure with -1, not null.
    return Handle(cd) != reinterpret_cast<iconv_t>(-1);
}

}  // namespace

GbkConverter::GbkConverter(Direction direction)
    : m_cd(direction == Direction::GbkToUtf8 ? ::iconv_open("UTF-8", "GBK") : ::iconv_open("GBK", "UTF-8")) {}

GbkConverter::~GbkConverter() {
    if (IsOpen(m_cd)) ::iconv_close(Handle(m_cd));
}

void GbkConverter::Convert(std::string_view in, std::string& out, std::string_view replacement) {
    if (!IsOpen(m_cd)) {
        out.append(in);
        return;
    }
    ::iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = ::iconv(Handle(m_cd), &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // E2BIG only means the buffer is full; `src` has moved past what was converted, so the
        // next round continues there.
        if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
        out.append(replacement);
        // iconv leaves `src` at the refused sequence. Stepping over one byte ensures progress and
        // tries the next byte as a new start.
        ++src;
        --srcLeft;
    }
}

bool GbkConverter::ConvertExact(std::string_view in, std::string& out) {
    if (!IsOpen(m_cd)) return false;
    const size_t kept = out.size();
    ::iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[512];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = ::iconv(Handle(m_cd), &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // Earlier rounds may already have appended pieces, so all of them are dropped. A
            // character cut off at the end lands here too.
            out.resize(kept);
            return false;
        }
    }
    return true;
}

}  // namespace korvani
