#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvani {

// Where printed lines go, in the printer's device pixels. Lines start at the left and top margins
// and each moves the next one down by the font's height plus 2. Before a line is placed, when
// something is already on the page and the line would reach past the page height less the top
// margin, a new page begins and the line goes to the top margin there. Lines are never wrapped.
class PrintPager {
public:
    struct Place {
        int32_t page = 0;  // counted from 0
        int32_t top = 0;
    };

    PrintPager(int32_t pageHeight, int32_t topMargin, int32_t fontHeight);

    Place Next();
    int32_t Pages() const { return m_page + 1; }

    static constexpr int32_t kLineGap = 2;

private:
    int32_t m_pageHeight;
    int32_t m_topMargin;
    int32_t m_fontHeight;
    int32_t m_page = 0;
    int32_t m_top;
    bool m_pageUsed = false;
};

// The lines of a text to print: a line ends at CR LF, at a lone CR or at a lone LF. A line end at
// the very end of the text starts no further line, and an empty text has no lines.
std::vector<std::string_view> SplitPrintLines(std::string_view text);

}  // namespace korvani
