#include "draw/ListTable.h"

#include <algorithm>

namespace korvani {

void ListTable::BeginRow() {
    m_rowFirstCell.push_back(m_cellEnd.size());
}

void ListTable::AddCell(uint32_t column, std::string_view utf8) {
    if (m_rowFirstCell.empty()) BeginRow();
    if (utf8.empty()) return;
    m_text.append(utf8);
    m_cellEnd.push_back(m_text.size());
    m_cellColumn.push_back(column);
    m_columnCount = std::max(m_columnCount, column + 1);
    if (m_used.size() <= column) m_used.resize(column + 1);
    m_used[column] = true;
}

std::string_view ListTable::Cell(size_t row, uint32_t column) const {
    if (row >= m_rowFirstCell.size()) return {};
    const size_t first = m_rowFirstCell[row];
    const size_t last = row + 1 < m_rowFirstCell.size() ? m_rowFirstCell[row + 1] : m_cellEnd.size();
    const auto begin = m_cellColumn.begin() + static_cast<ptrdiff_t>(first);
    const auto end = m_cellColumn.begin() + static_cast<ptrdiff_t>(last);
    const auto found = std::lower_bound(begin, end, column);
    if (found == end || *found != column) return {};
    const size_t cell = static_cast<size_t>(found - m_cellColumn.begin());
    const size_t start = cell == 0 ? 0 : m_cellEnd[cell - 1];
    return std::string_view(m_text).substr(start, m_cellEnd[cell] - start);
}

size_t ListTable::MemoryBytes() const {
    return m_text.capacity() + m_cellEnd.capacity() * sizeof(uint64_t) +
           m_cellColumn.capacity() * sizeof(uint32_t) + m_rowFirstCell.capacity() * sizeof(uint64_t) +
           m_used.capacity() / 8;
}

std::string ColumnLetters(uint32_t column) {
    std::string letters;
    uint64_t n = uint64_t{column} + 1;
    while (n > 0) {
        const uint64_t digit = (n - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        n = (n - 1) / 26;
    }
    return letters;
}

int64_t ColumnFromLetters(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return -1;
    int64_t n = 0;
    for (const char c : letters) {
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') return -1;
        n = n * 26 + (upper - 'A' + 1);
    }
    return n <= kSheetColumnLimit ? n - 1 : -1;
}

}  // namespace korvani
