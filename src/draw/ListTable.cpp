/*
 * Keeps the cells of all rows in parallel arrays of start, length and column, while m_rowFirstCell
 * holds the index of each row's first cell, so a row ends where the next one starts. The top bit
 * of a length tells whether the bytes lie in m_text or in the shared text. Rows are filled in
 * order, BeginRow first and then cells with rising columns; the binary searches behind Cell and
 * ClearCells depend on that order. SetSharedText has to come before AddSharedCell, which drops its
 * cell while there is no shared text. Two free functions convert between column numbers and sheet
 * letters.
 */
#include "draw/ListTable.h"

#include <algorithm>
#include <cstdint>

namespace korvani {

void ListTable::BeginRow() {
    m_rowFirstCell.push_back(m_cellColumn.size());
    // Once MarkRow has created the marks, each new row needs one too, so that the array stays as
    // long as the row list.
    if (!m_rowMarks.empty()) m_rowMarks.push_back(static_cast<uint8_t>(RowMark::Shown));
}

void ListTable::AddStored(uint32_t column, uint64_t start, uint32_t length) {
    if (m_rowFirstCell.empty()) BeginRow();
    m_cellStart.push_back(start);
    m_cellLength.push_back(length);
    m_cellColumn.push_back(column);
    m_columnCount = std::max(m_columnCount, column + 1);
    if (m_used.size() <= column) m_used.resize(column + 1);
    m_used[column] = true;
}

void ListTable::AddCell(uint32_t column, std::string_view utf8) {
    if (m_rowFirstCell.empty()) BeginRow();
    if (utf8.empty()) return;
    const uint64_t start = m_text.size();
    m_text.append(utf8);
    // The top bit is taken by the shared flag, so the stored length is capped at 0x7FFFFFFF.
    AddStored(column, start, static_cast<uint32_t>(std::min<size_t>(utf8.size(), kShared - 1)));
}

void ListTable::SetSharedText(std::shared_ptr<const std::string> text) {
    m_shared = std::move(text);
}

void ListTable::AddSharedCell(uint32_t column, uint64_t offset, uint32_t length) {
    if (m_rowFirstCell.empty()) BeginRow();
    if (length == 0 || !m_shared || offset + length > m_shared->size()) return;
    AddStored(column, offset, length | kShared);
}

size_t ListTable::FindCell(size_t row, uint32_t column) const {
    if (row >= m_rowFirstCell.size()) return SIZE_MAX;
    const size_t first = m_rowFirstCell[row];
    const size_t last = row + 1 < m_rowFirstCell.size() ? m_rowFirstCell[row + 1] : m_cellColumn.size();
    const auto begin = m_cellColumn.begin() + static_cast<ptrdiff_t>(first);
    const auto end = m_cellColumn.begin() + static_cast<ptrdiff_t>(last);
    const auto found = std::lower_bound(begin, end, column);
    if (found == end || *found != column) return SIZE_MAX;
    return static_cast<size_t>(found - m_cellColumn.begin());
}

size_t ListTable::ClearCells(size_t row, uint32_t first, uint32_t last) {
    if (row >= m_rowFirstCell.size()) return 0;
    const size_t begin = m_rowFirstCell[row];
    const size_t end = row + 1 < m_rowFirstCell.size() ? m_rowFirstCell[row + 1] : m_cellColumn.size();
    size_t cleared = 0;
    auto cell = std::lower_bound(m_cellColumn.begin() + static_cast<ptrdiff_t>(begin),
                                 m_cellColumn.begin() + static_cast<ptrdiff_t>(end), first);
    for (; cell != m_cellColumn.begin() + static_cast<ptrdiff_t>(end) && *cell <= last; ++cell) {
        uint32_t& length = m_cellLength[static_cast<size_t>(cell - m_cellColumn.begin())];
        if ((length & ~kShared) != 0) ++cleared;
        // The cell stays in the arrays with length zero and its flag intact, so the indexes in
        // m_rowFirstCell remain valid; CellCount and ColumnCount do not shrink.
        length &= kShared;
    }
    if (cleared > 0) {
        // A column whose only text was cleared no longer counts as used.
        for (uint32_t column = first; column <= last && column < m_used.size(); ++column)
            m_used[column] = false;
        // Other rows may still hold text in these columns, so the whole table is gone through
        // again.
        for (size_t i = 0; i < m_cellColumn.size(); ++i) {
            const uint32_t column = m_cellColumn[i];
            if (column >= first && column <= last && (m_cellLength[i] & ~kShared) != 0) m_used[column] = true;
        }
    }
    return cleared;
}

void ListTable::MarkRow(size_t row, RowMark mark) {
    if (row >= RowCount()) return;
    if (m_rowMarks.empty()) {
        if (mark == RowMark::Shown) return;
        m_rowMarks.assign(RowCount(), static_cast<uint8_t>(RowMark::Shown));
    }
    const RowMark old = static_cast<RowMark>(m_rowMarks[row]);
    // The old mark leaves its count before the new one enters, so marking a row twice counts it
    // once.
    if (old == RowMark::Hidden) --m_hiddenRows;
    if (old == RowMark::Filtered) --m_filteredRows;
    if (mark == RowMark::Hidden) ++m_hiddenRows;
    if (mark == RowMark::Filtered) ++m_filteredRows;
    m_rowMarks[row] = static_cast<uint8_t>(mark);
}

std::string_view ListTable::Cell(size_t row, uint32_t column) const {
    const size_t cell = FindCell(row, column);
    if (cell == SIZE_MAX) return {};
    const uint32_t length = m_cellLength[cell];
    if ((length & kShared) != 0)
        return std::string_view(*m_shared).substr(m_cellStart[cell], length & ~kShared);
    return std::string_view(m_text).substr(m_cellStart[cell], length);
}

size_t ListTable::MemoryBytes() const {
    // Counts reserved capacity, not used size, and the shared text in full even if others hold it
    // too.
    return m_text.capacity() + (m_shared ? m_shared->capacity() : 0) +
           m_cellStart.capacity() * sizeof(uint64_t) + m_cellLength.capacity() * sizeof(uint32_t) +
           m_cellColumn.capacity() * sizeof(uint32_t) + m_rowFirstCell.capacity() * sizeof(uint64_t) +
           m_rowMarks.capacity() + m_used.capacity() / 8;
}

std::string ColumnLetters(uint32_t column) {
    std::string letters;
    // Letters have no zero digit, hence the n - 1 in each step: column 27 gives n = 28, digit 1
    // (B), then n = 1, digit 0 (A), so "AB". 64 bits keep the + 1 from wrapping.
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
        // Letters count from A = 1: "ab" gives 1 * 26 + 2 = 28, so column 27. XFD gives 16384, the
        // limit itself, and column 16383.
        n = n * 26 + (upper - 'A' + 1);
    }
    return n <= kSheetColumnLimit ? n - 1 : -1;
}

}  // namespace korvani
