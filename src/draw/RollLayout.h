#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvani {

// Lays out the entries of the rolling display: after entry j comes four blanks when j is not a
// multiple of the column count and CR LF when it is. The blanks are only written once another
// entry follows, so the last entry shown never ends in blanks, while its CR LF stays. A column
// count below 1 is taken as one column.
//
// Rolling frames append a whole batch; the final selection appends winners one by one and may stop
// early.
class RollLayout {
public:
    explicit RollLayout(int32_t columns);

    void Append(std::string_view entry);
    const std::string& Text() const { return m_text; }
    std::string Take() { return std::move(m_text); }
    void Reserve(size_t bytes) { m_text.reserve(bytes); }

private:
    int32_t m_columns;
    int32_t m_inRow = 0;  // entries already in the current row
    bool m_blanksPending = false;
    std::string m_text;
};

}  // namespace korvani
