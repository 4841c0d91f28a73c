#include "draw/RollLayout.h"

namespace korvani {

RollLayout::RollLayout(int32_t columns) : m_columns(columns < 1 ? 1 : columns) {}

void RollLayout::Append(std::string_view entry) {
    if (m_blanksPending) m_text.append("    ");
    m_text.append(entry);
    if (++m_inRow == m_columns) {
        m_text.append("\r\n");
        m_inRow = 0;
        m_blanksPending = false;
    } else {
        m_blanksPending = true;
    }
}

}  // namespace korvani
