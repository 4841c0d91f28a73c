#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// The rows and cells of a list to import (a sheet, a CSV file, a text file), as UTF-8 text.
// Storage is compact, for lists of millions of rows: every cell's bytes back to back, plus its end
// offset and column. Empty cells are not stored, so a sheet with a far-right cell or a gap in its
// rows costs nothing for the cells in between.
class ListTable {
public:
    // Starts the next row; cells added afterwards belong to it.
    void BeginRow();
    // Adds a cell to the current row (a row is begun when there is none). Columns are 0-based
    // and rise within a row; an empty text stores nothing.
    void AddCell(uint32_t column, std::string_view utf8);

    size_t RowCount() const { return m_rowFirstCell.size(); }
    // One more than the highest column holding a cell; 0 for a table without cells.
    uint32_t ColumnCount() const { return m_columnCount; }
    // Whether any row holds a cell in this column.
    bool ColumnUsed(uint32_t column) const { return column < m_used.size() && m_used[column]; }
    // The cell's text; empty when the row or the cell does not exist.
    std::string_view Cell(size_t row, uint32_t column) const;
    size_t MemoryBytes() const;

private:
    std::string m_text;
    std::vector<uint64_t> m_cellEnd;
    std::vector<uint32_t> m_cellColumn;
    std::vector<uint64_t> m_rowFirstCell;
    uint32_t m_columnCount = 0;
    std::vector<bool> m_used;
};

// "A", "B", ..., "Z", "AA", ... for a 0-based column.
std::string ColumnLetters(uint32_t column);
// The 0-based column of letters such as "C" or "ab"; -1 when they are not letters or lie beyond
// the last column a sheet may have (XFD).
int64_t ColumnFromLetters(std::string_view letters);

// Sheets end at this column and row (XFD1048576).
inline constexpr uint32_t kSheetColumnLimit = 16'384;
inline constexpr uint32_t kSheetRowLimit = 1'048'576;

}  // namespace korvani
