#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "draw/ListTable.h"

namespace korvani {

// One sheet to write: a bold header row that stays in view while the rows scroll, and rows of
// text cells (UTF-8). Columns are sized to their longest text.
struct SheetContent {
    std::string name;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // Columns whose cells are whole numbers, written as numbers so that they sort as numbers.
    std::vector<size_t> numberColumns;
    // Columns whose cells are local date-times "YYYY-MM-DD HH:MM:SS", written as date-time values
    // (shown as such) so that they sort and calculate as times; any other text stays text.
    std::vector<size_t> dateTimeColumns;
};

// Writes an .xlsx workbook of `sheets`, in order, with libxlsxwriter. The workbook is written
// beside `file` under a temporary name and renamed over it, so an existing file is replaced whole
// or not at all. Every cell is checked before anything is written: a text past kCellTextLimit
// characters, or a sheet past kSheetRowLimit rows, refuses the workbook naming where it is.
// Returns the number of rows written below the headers, all sheets together; nothing, with `error`
// (UTF-8) set, when the workbook could not be written whole.
std::optional<size_t> WriteXlsx(const std::filesystem::path& file, const std::vector<SheetContent>& sheets,
                                std::string* error);

// The characters a cell holds at most.
inline constexpr size_t kCellTextLimit = 32'767;

// The display width of a text in a spreadsheet column, in character widths: a wide (CJK)
// character counts two.
double TextDisplayWidth(const std::string& utf8);

}  // namespace korvani
