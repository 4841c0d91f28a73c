#include "app/SpreadsheetCommands.h"

#include "draw/DrawCycle.h"
#include "draw/DrawMessage.h"
#include "draw/Event.h"
#include "draw/ListImport.h"
#include "draw/ResultsLogRows.h"
#include "draw/AuditWinners.h"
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
    SheetContent sheet;
    sheet.name = "中奖结果";
    sheet.header = {"序号", "奖项", "中奖人", "时间", "备注"};
    sheet.numberColumns = {0};
    size_t winners = 0;
    GbkDecoder decoder;
    const auto utf8 = [&decoder](std::string_view gbk) { return decoder.ToUtf8(gbk); };
    for (const ResultRow& row : rows) {
        switch (row.kind) {
            case ResultRow::Kind::Winner:
                ++winners;
                sheet.rows.push_back({std::to_string(row.ordinal), utf8(row.tier), utf8(row.entry), row.time,
                                      row.forfeited ? "已放弃领奖" : ""});
                break;
            case ResultRow::Kind::Forfeit:
                sheet.rows.push_back({"", "", utf8(row.entry), "", "放弃领奖"});
                break;
            case ResultRow::Kind::Other:
                sheet.rows.push_back({"", "", utf8(row.entry), "", ""});
                break;
        }
    }
    if (!WriteXlsx(file, sheet, error)) return std::nullopt;
    return winners;
}

}  // namespace korvani
