#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// The one conversion between GBK, which the program's files and the core hold, and UTF-8 (the
// audit record, file names, imported text). GBK is the host's (glibc's) table. Every conversion
// outside the windows goes through here; the windows' QString texts go through GbkText.

// A converter in one direction, opened once for many texts (opening one costs more than
// converting a short text). Not shared between threads.
class GbkConverter {
public:
    enum class Direction { GbkToUtf8, Utf8ToGbk };
    explicit GbkConverter(Direction direction);
    ~GbkConverter();
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;

    // Appends the conversion of `in` to `out`. Each byte that starts no character (or only a
    // cut-off one) is passed over and `replacement` appended in its place.
    void Convert(std::string_view in, std::string& out, std::string_view replacement);
    // Appends the conversion of `in` to `out` and returns true; false at the first byte that
    // starts no character, with `out` then as it was.
    bool ConvertExact(std::string_view in, std::string& out);

private:
    void* m_cd;
};

// Bytes that start no GBK character become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
// Bytes that start no character GBK holds become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// Only where nothing is lost: nothing when the bytes are not valid or do not come back the same.
std::optional<std::string> GbkToUtf8Exact(std::string_view gbk);
std::optional<std::string> Utf8ToGbkExact(std::string_view utf8);

// GBK to UTF-8 for many texts with one converter, as GbkToUtf8 converts each.
class GbkDecoder {
public:
    std::string ToUtf8(std::string_view gbk);

private:
    GbkConverter m_converter{GbkConverter::Direction::GbkToUtf8};
};

// UTF-8 text to GBK without changing it: a character that GBK cannot hold is reported, never
// replaced. Characters are looked up in a table built once from the conversion, so a list of
// millions of names costs no conversion call per name.
class GbkEncoder {
public:
    GbkEncoder();

    // Appends the GBK bytes of `utf8` to `out` and returns true. When some characters have no GBK
    // form, appends them to `missing` (each once, in text order), leaves `out` as it was and
    // returns false.
    bool Append(std::string_view utf8, std::string& out, std::vector<char32_t>& missing);

private:
    const void* m_table;
};

}  // namespace korvani
