#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// Converts UTF-8 text to GBK without changing it: a character that GBK cannot hold is reported,
// never replaced.
class GbkEncoder {
public:
    GbkEncoder();
    ~GbkEncoder();
    GbkEncoder(const GbkEncoder&) = delete;
    GbkEncoder& operator=(const GbkEncoder&) = delete;

    // Appends the GBK bytes of `utf8` to `out` and returns true. When some characters have no GBK
    // form, appends them to `missing` (each once, in text order), leaves `out` as it was and
    // returns false.
    bool Append(std::string_view utf8, std::string& out, std::vector<char32_t>& missing);

private:
    const void* m_table;
};

}  // namespace korvani
