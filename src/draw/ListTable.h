#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// How a row of a sheet stood: shown, hidden by hand, or hidden by the sheet's filter.
enum class RowMark : uint8_t { Shown, Hidden, Filtered };

// What reading a sheet left out or noticed besides the cells themselves.
struct ReadNotes {
    size_t errorCells = 0;    // #N/A, #REF!, #DIV/0!, ...: read as empty
    size_t mergedValues = 0;  // values under a merged range other than its first cell: dropped
};

// The rows and cells of a list to import (a sheet, a CSV file, a text file), as UTF-8 text.
// Storage is compact, for lists of millions of rows: every cell's bytes back to back, plus its
// place and column. Empty cells are not stored, so a sheet with a far-right cell or a gap in its
// rows costs nothing for the cells in between. A workbook's shared strings are kept once and
// cells point into them, so a string used by many cells costs its bytes once.
class ListTable {
public:
    // Starts the next row; cells added afterwards belong to it.
    void BeginRow();
    // Adds a cell to the current row (a row is begun when there is none). Columns are 0-based
    // and rise within a row; an empty text stores nothing.
    void AddCell(uint32_t column, std::string_view utf8);
    // The text that AddSharedCell points into (a workbook's shared strings back to back).
    void SetSharedText(std::shared_ptr<const std::string> text);
    // Adds a cell whose text is `length` bytes of the shared text from `offset`.
    void AddSharedCell(uint32_t column, uint64_t offset, uint32_t length);
    // Empties the row's cells from `first` to `last` column; how many held text.
    size_t ClearCells(size_t row, uint32_t first, uint32_t last);

    void MarkRow(size_t row, RowMark mark);
    RowMark MarkOf(size_t row) const {
        return row < m_rowMarks.size() ? static_cast<RowMark>(m_rowMarks[row]) : RowMark::Shown;
    }
    size_t HiddenRowCount() const { return m_hiddenRows; }
    size_t FilteredRowCount() const { return m_filteredRows; }
    ReadNotes& Notes() { return m_notes; }
    const ReadNotes& Notes() const { return m_notes; }

    size_t RowCount() const { return m_rowFirstCell.size(); }
    size_t CellCount() const { return m_cellColumn.size(); }
    // One more than the highest column holding a cell; 0 for a table without cells.
    uint32_t ColumnCount() const { return m_columnCount; }
    // Whether any row holds a cell in this column.
    bool ColumnUsed(uint32_t column) const { return column < m_used.size() && m_used[column]; }
    // The cell's text; empty when the row or the cell does not exist.
    std::string_view Cell(size_t row, uint32_t column) const;
    size_t MemoryBytes() const;

private:
    static constexpr uint32_t kShared = 0x8000'0000u;
    void AddStored(uint32_t column, uint64_t start, uint32_t length);
    size_t FindCell(size_t row, uint32_t column) const;

    std::string m_text;
    std::shared_ptr<const std::string> m_shared;
    std::vector<uint64_t> m_cellStart;
    std::vector<uint32_t> m_cellLength;  // kShared set: the text lies in m_shared
    std::vector<uint32_t> m_cellColumn;
    std::vector<uint64_t> m_rowFirstCell;
    std::vector<uint8_t> m_rowMarks;  // empty until a row is marked
    size_t m_hiddenRows = 0;
    size_t m_filteredRows = 0;
    ReadNotes m_notes;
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
