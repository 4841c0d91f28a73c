#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "draw/ResultsLogRows.h"

namespace korvani {

// The spreadsheet work that the windows (导入名单…, 导出为Excel…) and the command line (--import,
// --export-xlsx) share.

struct ImportedList;

// What became of writing an imported list: whether it was written, and the message (UTF-8).
struct ListWriteOutcome {
    bool written = false;
    std::string message;
};
// Refuses an empty list and one past the pool's limit; otherwise keeps the old list as the backup
// and writes the new one.
ListWriteOutcome WriteImportedList(const std::filesystem::path& appDir, const ImportedList& list);

// Writes the results log `resultsGbk` as a workbook: one row per winner in draw order with 序号,
// 奖项, 中奖人, 时间 (from the audit record, as a date-time value) and 备注, forfeits marked. When
// the list was imported from joined columns, those columns (工号, 姓名, …) stand in place of 中奖人;
// when some rows do not split back into them, 中奖人 stays beside them and those rows keep only it.
// Rows past what a sheet holds (`rowsPerSheet`) go on to sheets "结果2", "结果3" …; a last small
// sheet "审计校验码" carries AuditCheckCodeLine when there is one. The workbook is written whole or
// not at all: returns the number of winners written, or nothing with `error` (UTF-8) set.
std::optional<size_t> ExportResultsWorkbook(const std::filesystem::path& appDir, std::string_view resultsGbk,
                                            const std::filesystem::path& file, std::string* error,
                                            size_t rowsPerSheet = kSheetDataRows);

// "审计校验码：3fa2 91c0 7be1" for the newest line of the audit record in `appDir` (read, never written);
// nothing when there is no record yet.
std::optional<std::string> AuditCheckCodeLine(const std::filesystem::path& appDir);

}  // namespace korvani
