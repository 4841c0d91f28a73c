/*
 * Works out page and height for each printed line, and cuts a text into such lines.
 */
#include "stage/PrintPager.h"

namespace korvani {

PrintPager::PrintPager(int32_t pageHeight, int32_t topMargin, int32_t fontHeight)
    : m_pageHeight(pageHeight), m_topMargin(topMargin), m_fontHeight(fontHeight), m_top(topMargin) {}

PrintPager::Place PrintPager::Next() {
    // Widened, so an absurd page or font height cannot overflow the comparison.
    const int64_t bottom = int64_t{m_top} + m_fontHeight;
    // With page height 100, margin 10 and font height 30, lines stand at 10 and 42; the third
    // would end at 104, past 90, and opens page 1.
    if (m_pageUsed && bottom > int64_t{m_pageHeight} - m_topMargin) {
        ++m_page;
        m_top = m_topMargin;
    }
    const Place place{m_page, m_top};
    m_top += m_fontHeight + kLineGap;
    m_pageUsed = true;
    return place;
}

// The returned views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitPrintLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(text.substr(begin, i - begin));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

}  // namespace korvani
