#include <windows.h>

#include <cstdint>

#include "platform/GbkConversion.h"

// The converter over the Windows GBK code page (936). Invalid input is refused as glibc's iconv
// refuses it: no best-fit guesses, no silent substitutions.

namespace korvani {

namespace {

constexpr UINT kGbkCodePage = 936;

// Appends the conversion of `in`, whole, through UTF-16; false when any of it does not convert.
bool ConvertWhole(GbkConverter::Direction direction, std::string_view in, std::string& out) {
    if (in.empty()) return true;
    const bool toUtf8 = direction == GbkConverter::Direction::GbkToUtf8;
    const UINT from = toUtf8 ? kGbkCodePage : CP_UTF8;
    const UINT to = toUtf8 ? CP_UTF8 : kGbkCodePage;
    const int inLength = static_cast<int>(in.size());
    const int wideLength = ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), inLength, nullptr, 0);
    if (wideLength <= 0) return false;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), inLength, wide.data(), wideLength);
    // Code page 936 gives GBK's user-defined areas private-use characters; iconv's GBK has none.
    for (const wchar_t c : wide) {
        if (c >= 0xE000 && c <= 0xF8FF) return false;
    }
    // UTF-8 refuses nothing it can hold; GBK must not put a stand-in in place of what it lacks.
    const DWORD flags = toUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const defaultUsed = toUtf8 ? nullptr : &usedDefault;
    const int outLength =
        ::WideCharToMultiByte(to, flags, wide.data(), wideLength, nullptr, 0, nullptr, defaultUsed);
    if (outLength <= 0 || usedDefault) return false;
    const size_t kept = out.size();
    out.resize(kept + static_cast<size_t>(outLength));
    ::WideCharToMultiByte(to, flags, wide.data(), wideLength, out.data() + kept, outLength, nullptr, nullptr);
    return true;
}

// The length of the character that starts `in`, or 0 when no character starts there.
size_t CharacterLength(GbkConverter::Direction direction, std::string_view in) {
    const size_t longest = direction == GbkConverter::Direction::GbkToUtf8 ? 2 : 4;
    std::string scratch;
    for (size_t n = 1; n <= longest && n <= in.size(); ++n) {
        scratch.clear();
        if (ConvertWhole(direction, in.substr(0, n), scratch)) return n;
    }
    return 0;
}

}  // namespace

GbkConverter::GbkConverter(Direction direction)
    : m_cd(reinterpret_cast<void*>(static_cast<uintptr_t>(direction == Direction::GbkToUtf8 ? 1 : 2))) {}

GbkConverter::~GbkConverter() = default;

void GbkConverter::Convert(std::string_view in, std::string& out, std::string_view replacement) {
    const Direction direction =
        reinterpret_cast<uintptr_t>(m_cd) == 1 ? Direction::GbkToUtf8 : Direction::Utf8ToGbk;
    if (ConvertWhole(direction, in, out)) return;
    // Character by character, so each bad byte is passed over on its own.
    size_t pos = 0;
    while (pos < in.size()) {
        const size_t length = CharacterLength(direction, in.substr(pos));
        if (length == 0) {
            out.append(replacement);
            ++pos;
            continue;
        }
        ConvertWhole(direction, in.substr(pos, length), out);
        pos += length;
    }
}

bool GbkConverter::ConvertExact(std::string_view in, std::string& out) {
    const Direction direction =
        reinterpret_cast<uintptr_t>(m_cd) == 1 ? Direction::GbkToUtf8 : Direction::Utf8ToGbk;
    return ConvertWhole(direction, in, out);
}

}  // namespace korvani
