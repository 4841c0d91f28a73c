#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// The encodings a participant list may arrive in. A file with a byte order mark is taken at its
// word; without one, NUL bytes in the high half of most characters are UTF-16, text that is valid
// UTF-8 is UTF-8, and anything else is GBK, the code page Chinese Windows programs save in. A file
// whose lines are partly UTF-8 and partly not (a line pasted from elsewhere) is Mixed: each line
// is decoded in its own encoding, so no line turns into mojibake.
enum class TextEncoding { Utf8, Utf8Bom, Gbk, Utf16Le, Utf16Be, Utf16LeNoBom, Utf16BeNoBom, Mixed };

TextEncoding DetectEncoding(std::string_view bytes);
// For a Mixed file: the 1-based lines that are valid UTF-8 yet hold characters that a GBK line
// may also make (accented letters, Cyrillic, ...), so that their encoding cannot be told.
std::vector<size_t> UnclearMixedLines(std::string_view bytes);
// For a Mixed file: the 1-based lines read as GBK.
std::vector<size_t> GbkLinesOfMixed(std::string_view bytes);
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
