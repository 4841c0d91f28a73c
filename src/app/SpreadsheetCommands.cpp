#include "app/SpreadsheetCommands.h"

#include <algorithm>
#include <iterator>

#include "draw/AuditLog.h"
#include "draw/AuditRecord.h"
#include "draw/AuditWinners.h"
#include "draw/CheckCode.h"
#include "draw/DrawCycle.h"
#include "draw/DrawMessage.h"
#include "draw/Event.h"
#include "draw/ListColumns.h"
#include "draw/ListImport.h"
#include "draw/ResultsLogRows.h"
#include "platform/GbkConversion.h"
#include "platform/XlsxWriter.h"

namespace korvani {

ListWriteOutcome WriteImportedList(const std::filesystem::path& appDir, const ImportedList& list) {
    // The same write as the window's import, record line first; the count is what the loader takes
    // from the list, as the next start's session line will say.
    ParticipantPool pool;
    if (list.entryCount > 0 && list.entryCount <= kPoolLimit) LoadPoolFromBytes(pool, list.fileBytes);
    AuditLog audit(appDir);
    const ImportResult result = WriteParticipantListRecorded(appDir, audit, list, pool.Count());
    return {result.imported, result.message};
}

std::optional<size_t> ExportResultsWorkbook(const std::filesystem::path& appDir, std::string_view resultsGbk,
                                            const std::filesystem::path& file, std::string* error,
                                            size_t rowsPerSheet) {
    std::vector<ResultRow> rows = ParseResultsLog(resultsGbk);
    AssignWinnerTimes(rows, ReadAuditWinners(appDir));
    GbkDecoder decoder;
    const auto utf8 = [&decoder](std::string_view gbk) { return decoder.ToUtf8(gbk); };

    // An imported list's columns stand in place of the joined entry when every row splits back into
    // them; when only some do, the joined entry stays beside them, and those rows keep just that.
    const std::optional<ListColumns> columns = ReadListColumns(appDir);
    std::vector<std::optional<std::vector<std::string>>> split(rows.size());
    size_t splitRows = 0;
    if (columns) {
        for (size_t i = 0; i < rows.size(); ++i) {
            split[i] = SplitEntry(rows[i].entry, columns->joiner, columns->names.size());
            if (split[i]) ++splitRows;
        }
    }
    const bool withColumns = splitRows > 0;
    const bool withJoined = !withColumns || splitRows < rows.size();

    std::vector<std::string> header = {"序号", "奖项"};
    if (withJoined) header.emplace_back("中奖人");
    if (withColumns) {
        for (const std::string& name : columns->names) header.push_back(utf8(name));
    }
    const size_t timeColumn = header.size();
    header.emplace_back("时间");
    header.emplace_back("备注");

    std::vector<std::vector<std::string>> table;
    table.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        std::vector<std::string> cells;
        std::string note;
        switch (row.kind) {
            case ResultRow::Kind::Winner:
                cells = {std::to_string(row.ordinal), utf8(row.tier)};
                note = row.forfeited ? "已放弃领奖" : "";
                break;
            case ResultRow::Kind::Forfeit:
                cells = {"", utf8(row.tier)};
                note = "放弃领奖";
                break;
            case ResultRow::Kind::Other:
                cells = {"", ""};
                break;
        }
        if (withJoined) cells.push_back(utf8(row.entry));
        if (withColumns) {
            for (size_t c = 0; c < columns->names.size(); ++c)
                cells.push_back(split[i] ? utf8((*split[i])[c]) : std::string());
        }
        cells.push_back(row.kind == ResultRow::Kind::Winner ? row.time : std::string());
        cells.push_back(std::move(note));
        table.push_back(std::move(cells));
    }

    // What a sheet cannot hold goes on to the next one, each under the same header.
    std::vector<SheetContent> sheets;
    for (const ResultsSheet& part : SplitIntoSheets(table.size(), rowsPerSheet)) {
        SheetContent& sheet = sheets.emplace_back();
        sheet.name = part.name;
        sheet.header = header;
        sheet.dateTimeColumns = {timeColumn};
        sheet.numberColumns = {0};
        sheet.rows.assign(std::make_move_iterator(table.begin() + static_cast<std::ptrdiff_t>(part.begin)),
                          std::make_move_iterator(table.begin() + static_cast<std::ptrdiff_t>(part.end)));
    }
    // The audit record's end as it stands now, on a sheet of its own so that the results keep
    // their plain table.
    if (const std::optional<std::string> code = AuditCheckCodeLine(appDir)) {
        SheetContent& sheet = sheets.emplace_back();
        sheet.name = "审计校验码";
        sheet.header = {*code};
    }

    const std::optional<size_t> written = WriteXlsx(file, sheets, error);
    if (!written) return std::nullopt;
    if (*written != rows.size()) {
        if (error != nullptr)
            *error = "只写入了" + std::to_string(*written) + "行，少于应有的" + std::to_string(rows.size()) +
                     "行，导出的文件不完整。";
        return std::nullopt;
    }
    return static_cast<size_t>(std::count_if(
        rows.begin(), rows.end(), [](const ResultRow& row) { return row.kind == ResultRow::Kind::Winner; }));
}

std::optional<std::string> AuditCheckCodeLine(const std::filesystem::path& appDir) {
    AuditLog audit(appDir);
    const std::optional<std::string> head = audit.HeadSha256();
    if (!head) return "审计校验码：审计记录无法读取";
    if (*head == kFirstPrev) return std::nullopt;
    const std::string code = ShortCheckCode(*head);
    if (code.empty()) return "审计校验码：审计记录无法读取";
    return "审计校验码：" + code;
}

}  // namespace korvani
