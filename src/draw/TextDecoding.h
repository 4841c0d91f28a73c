#pragma once

#include <string>
#include <string_view>

namespace korvani {

// The encodings a participant list may arrive in. A file with a byte order mark is taken at its
// word; without one, text that is valid UTF-8 is UTF-8 and anything else is GBK, the code page
// Chinese Windows programs save in.
enum class TextEncoding { Utf8, Utf8Bom, Gbk, Utf16Le, Utf16Be };

TextEncoding DetectEncoding(std::string_view bytes);
// The name the import shows the operator (UTF-8).
std::string_view EncodingName(TextEncoding encoding);
// The text as UTF-8 without its byte order mark. Bytes that are not valid in the encoding become
// U+FFFD, which no GBK list can hold, so the import lists such rows instead of passing them on.
std::string DecodeToUtf8(std::string_view bytes, TextEncoding encoding);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
// The code point that starts at `pos` of valid UTF-8 text and the number of its bytes.
char32_t Utf8CodePointAt(std::string_view utf8, size_t pos, size_t* length);

}  // namespace korvani
