#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// Writes an .xlsx workbook with libxlsxwriter. The workbook is written beside `file` under a
// temporary name and renamed over it, so an existing file is replaced whole or not at all.
// False, with `error` (UTF-8) set, when it could not be written.
bool WriteXlsx(const std::filesystem::path& file, const SheetContent& sheet, std::string* error);

// The display width of a text in a spreadsheet column, in character widths: a wide (CJK)
// character counts two.
double TextDisplayWidth(const std::string& utf8);

}  // namespace korvani
