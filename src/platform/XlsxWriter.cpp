/*
 * Writes sheets of text cells to an .xlsx workbook through libxlsxwriter, as numbers or date-times
 * where a column is marked so and the text fits. WriteXlsx first lets Refusal check the limits of
 * every sheet, then builds the workbook under a temporary name beside the target and renames it
 * over the target only after it has closed without error. Each sheet's rows are gone through
 * twice, once to measure column widths and once to write from top to bottom. A failure at any step
 * tries to remove the temporary file and reports a message.
 */
#include "platform/XlsxWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/FileIo.h"
#include "platform/XlsxReader.h"

namespace korvani {

namespace {

constexpr double kMaxColumnWidth = 80;
constexpr double kMinColumnWidth = 6;

// Takes digits only, so a sign or space inside a field fails. On failure value may hold a partial
// number.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Takes only the 19-character form, such as 2024-03-05 07:08:09 with separators at 4, 7, 10, 13
// and 16. Anything else gives nothing, and the caller then does not write the cell as a date-time.
std::optional<lxw_datetime> ParseDateTime(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) || !ReadDigits(text, 8, 2, day) ||
        !ReadDigits(text, 11, 2, hour) || !ReadDigits(text, 14, 2, minute) ||
        !ReadDigits(text, 17, 2, second))
        return std::nullopt;
    // Excel's default date system starts in 1900, so earlier years are turned down. The time
    // fields need no lower bound, since ReadDigits takes no sign.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    return lxw_datetime{year, month, day, hour, minute, static_cast<double>(second)};
}

bool InColumns(const std::vector<size_t>& columns, size_t column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

}  // namespace

// Adds width at a character's lead byte and nothing for continuation bytes (0x80 to 0xBF): 编号A is
// 2 + 2 + 1 = 5.
double TextDisplayWidth(const std::string& utf8) {
    double width = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            width += 1;
        } else if (c >= 0xC0) {
            // Characters of three or more bytes are the CJK ones a column must give two widths.
            width += c >= 0xE0 ? 2 : 1;
        }
    }
    return width;
}

namespace {

// Where a cell sits, as the operator finds it in the workbook.
std::string CellPlace(const SheetContent& sheet, size_t row, size_t column) {
    // Row 0 is the header, so adding 1 gives the number Excel shows. The column title is left out
    // for the header itself and for cells beyond it.
    std::string place = "工作表“" + sheet.name + "”第" + std::to_string(row + 1) + "行";
    if (column < sheet.header.size() && row > 0) place += "“" + sheet.header[column] + "”一栏";
    return place;
}

// Why the sheets cannot be written as they are; empty when they can.
std::string Refusal(const std::vector<SheetContent>& sheets) {
    for (const SheetContent& sheet : sheets) {
        // The header takes one of the sheet's rows, hence the + 1 here and the - 1 in the message.
        if (sheet.rows.size() + 1 > kSheetRowLimit)
            return "工作表“" + sheet.name + "”有" + std::to_string(sheet.rows.size()) +
                   "行，超过Excel一个工作表能放的" + std::to_string(kSheetRowLimit - 1) + "行，没有导出。";
        // r counts rows as in the finished sheet, header first, so CellPlace can take it
        // unchanged; its cells are in rows[r - 1].
        for (size_t r = 0; r <= sheet.rows.size(); ++r) {
            const std::vector<std::string>& cells = r == 0 ? sheet.header : sheet.rows[r - 1];
            for (size_t c = 0; c < cells.size(); ++c) {
                const size_t length = Utf8CharCount(cells[c]);
                if (length > kCellTextLimit)
                    return CellPlace(sheet, r, c) + "有" + std::to_string(length) +
                           "个字符，超过Excel一个单元格最多能放的" + std::to_string(kCellTextLimit) +
                           "个字符，没有导出。";
            }
        }
    }
    return {};
}

}  // namespace

std::optional<size_t> WriteXlsx(const std::filesystem::path& file, const std::vector<SheetContent>& sheets,
                                std::string* error) {
    // In the target's own folder, so that the final rename need not cross file systems. The random
    // part keeps two exports to the same name apart.
    const std::filesystem::path temporary =
        file.parent_path() / PathFromText(".~" + PathText(file.filename()) + "." +
                                          std::to_string(std::random_device{}()) + ".tmp");
    // Also runs before the temporary file exists, so the outcome of the removal is ignored.
    const auto fail = [&](const std::string& message) -> std::optional<size_t> {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        if (error != nullptr) *error = message;
        return std::nullopt;
    };
    if (const std::string refusal = Refusal(sheets); !refusal.empty()) return fail(refusal);

    lxw_workbook_options options{};
    // The library then holds only the current row and flushes it when a later one begins, so cells
    // must be written row by row, downwards.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(PathText(temporary).c_str(), &options);
    if (workbook == nullptr) return fail("无法创建文件：" + PathText(file));
    // Any step that goes wrong abandons the whole workbook: nothing half written is kept.
    const auto abandon = [&](const std::string& message) {
        // Closing frees the workbook and also writes out its file, so it must come before fail
        // removes that file. The workbook must not be used afterwards.
        workbook_close(workbook);
        return fail(message + "，没有导出。");
    };
    const auto broken = [&file](const std::string& what, lxw_error code) {
        return "写入" + PathText(file) + "时" + what + "出错（" + lxw_strerror(code) + "）";
    };
    // Both formats belong to the workbook and are freed with it.
    lxw_format* bold = workbook_add_format(workbook);
    lxw_format* dateTime = workbook_add_format(workbook);
    if (bold == nullptr || dateTime == nullptr) return abandon("无法创建文件的格式：" + PathText(file));
    format_set_bold(bold);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");

    size_t written = 0;
    for (const SheetContent& sheet : sheets) {
        // With a null name the library picks its default one, such as Sheet1.
        lxw_worksheet* worksheet =
            workbook_add_worksheet(workbook, sheet.name.empty() ? nullptr : sheet.name.c_str());
        if (worksheet == nullptr) return abandon("无法在文件里建立工作表“" + sheet.name + "”");

        std::vector<double> widths(sheet.header.size(), kMinColumnWidth);
        const auto widen = [&widths](size_t column, const std::string& text) {
            // A row may have more cells than the header.
            if (column >= widths.size()) widths.resize(column + 1, kMinColumnWidth);
            // Two characters are added as a margin: a text of width 10 gives 12, one of width 3
            // stays at the minimum of 6, and one of width 200 stops at 80.
            widths[column] = std::max(widths[column], std::min(kMaxColumnWidth, TextDisplayWidth(text) + 2));
        };
        for (size_t c = 0; c < sheet.header.size(); ++c) widen(c, sheet.header[c]);
        for (const auto& row : sheet.rows) {
            for (size_t c = 0; c < row.size(); ++c) widen(c, row[c]);
        }
        // Column sizes and the frozen header must be set before the rows in constant-memory mode.
        for (size_t c = 0; c < widths.size(); ++c) {
            const lxw_error set = worksheet_set_column(worksheet, static_cast<lxw_col_t>(c),
                                                       static_cast<lxw_col_t>(c), widths[c], nullptr);
            if (set != LXW_NO_ERROR) return abandon(broken("设置列宽", set));
        }
        worksheet_freeze_panes(worksheet, 1, 0);
        for (size_t c = 0; c < sheet.header.size(); ++c) {
            const lxw_error put = worksheet_write_string(worksheet, 0, static_cast<lxw_col_t>(c),
                                                         sheet.header[c].c_str(), bold);
            if (put != LXW_NO_ERROR) return abandon(broken(CellPlace(sheet, 0, c), put));
        }
        lxw_row_t r = 1;
        for (const auto& row : sheet.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                // Empty text must not reach the number test: it has nothing left unread, so it
                // would pass and be written as 0.
                if (row[c].empty()) continue;
                const auto column = static_cast<lxw_col_t>(c);
                long long number = 0;
                const char* end = row[c].data() + row[c].size();
                const bool numeric = InColumns(sheet.numberColumns, c) &&
                                     std::from_chars(row[c].data(), end, number).ptr == end;
                std::optional<lxw_datetime> when;
                if (InColumns(sheet.dateTimeColumns, c)) when = ParseDateTime(row[c]);
                lxw_error put = LXW_NO_ERROR;
                // Tested first, so a column in both lists gets a date-time wherever the text fits
                // that form.
                if (when) {
                    put = worksheet_write_datetime(worksheet, r, column, &*when, dateTime);
                } else if (numeric) {
                    put = worksheet_write_number(worksheet, r, column, static_cast<double>(number), nullptr);
                } else {
                    put = worksheet_write_string(worksheet, r, column, row[c].c_str(), nullptr);
                }
                if (put != LXW_NO_ERROR) return abandon(broken(CellPlace(sheet, r, c), put));
            }
            ++r;
        }
        written += sheet.rows.size();
    }
    // The file is put together here, so a full disk may show up only now. The workbook is freed
    // even on error, so this path calls fail and not abandon, which would close it twice.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        return fail("无法写入文件：" + PathText(file) + "（" + lxw_strerror(closed) + "）");
    // The same replacing rename as every other write, so an open workbook of the same name is
    // refused (Windows) or replaced whole, never left half written.
    if (!RenamePath(temporary, file)) return fail("无法写入文件：" + PathText(file));
    return written;
}

}  // namespace korvani
