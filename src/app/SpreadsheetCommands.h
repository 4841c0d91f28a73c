#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvani {

struct ImportedList;

// The spreadsheet commands without a window:
//   korvani --import FILE [DIR] [--sheet N] [--columns A,C] [--joiner TEXT] [--header] [--unique]
//           [--skip-unencodable]
//   korvani --export-xlsx FILE [DIR]
// `args` are the program's arguments, the program itself first. Returns the exit code, or nothing
// when the arguments are not one of these commands.
std::optional<int> RunSpreadsheetCommand(const QStringList& args);
// The program's arguments as RunSpreadsheetCommand takes them (before any QApplication exists).
QStringList ArgumentList(int argc, char** argv);
// The lines that explain these commands and the import's options.
QString SpreadsheetHelpText();
// The import's options alone, as --help lists them below the commands.
QString SpreadsheetImportOptionsText();

// What became of writing an imported list: whether it was written, and the message (UTF-8).
struct ListWriteOutcome {
    bool written = false;
    std::string message;
};
// Refuses an empty list and one past the pool's limit; otherwise keeps the old list as the backup
// and writes the new one.
ListWriteOutcome WriteImportedList(const std::filesystem::path& appDir, const ImportedList& list);

// Writes the results log `resultsGbk` as a workbook: one row per winner in draw order with 序号,
// 奖项, 中奖人 and 时间 (from the audit record), forfeits marked. Returns the number of winners, or
// nothing with `error` (UTF-8) set.
std::optional<size_t> ExportResultsWorkbook(const std::filesystem::path& appDir, std::string_view resultsGbk,
                                            const std::filesystem::path& file, std::string* error);

}  // namespace korvani
