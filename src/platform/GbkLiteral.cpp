#include "platform/GbkLiteral.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace korvani {

namespace {

// Converts with iconv; on an invalid sequence appends `replacement` and skips one byte.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            out.append(replacement);
            ++src;
            --srcLeft;
        }
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace

const std::string& Gbk(std::string_view utf8) {
    static std::mutex mutex;
    static std::map<std::string, std::string, std::less<>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(std::string(utf8), Convert("GBK", "UTF-8", utf8, "?")).first;
    return it->second;
}

std::string GbkToUtf8(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk, "\xEF\xBF\xBD");
}

}  // namespace korvani
