#include "app/SpreadsheetCommands.h"

#include "draw/AuditWinners.h"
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
                                            const std::filesystem::path& file, std::string* error) {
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

    SheetContent sheet;
    sheet.name = "中奖结果";
    sheet.header = {"序号", "奖项"};
    if (withJoined) sheet.header.emplace_back("中奖人");
    if (withColumns) {
        for (const std::string& name : columns->names) sheet.header.push_back(utf8(name));
    }
    sheet.dateTimeColumns = {sheet.header.size()};
    sheet.header.emplace_back("时间");
    sheet.header.emplace_back("备注");
    sheet.numberColumns = {0};

    size_t winners = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ResultRow& row = rows[i];
        std::vector<std::string> cells;
        std::string note;
        switch (row.kind) {
            case ResultRow::Kind::Winner:
                ++winners;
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
        sheet.rows.push_back(std::move(cells));
    }
    if (!WriteXlsx(file, sheet, error)) return std::nullopt;
    return winners;
}

}  // namespace korvani
