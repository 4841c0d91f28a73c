#include "app/SpreadsheetCommands.h"

#include "draw/DrawCycle.h"
#include "draw/DrawMessage.h"
#include "draw/ListImport.h"
#include "draw/ResultsLogRows.h"
#include "platform/AuditWinners.h"
#include "platform/GbkDecoder.h"
#include "platform/XlsxWriter.h"

namespace korvani {

ListWriteOutcome WriteImportedList(const std::filesystem::path& appDir, const ImportedList& list) {
    if (list.entryCount == 0) return {false, std::string(kImportNoEntries)};
    if (list.entryCount > kPoolLimit) return {false, std::string(kPoolTooLargeMessage.text)};
    switch (WriteParticipantList(appDir, list.fileBytes)) {
        case ListWriteResult::Written:
            break;
        case ListWriteResult::BackupFailed:
            return {false,
                    "无法保存原名单的备份（抽奖号码库_bak.txt），新名单没有写入。请检查目录是否可写：" +
                        appDir.string()};
        case ListWriteResult::WriteFailed:
            return {false, "无法写入抽奖号码库.txt，原名单没有改变。请检查目录是否可写：" + appDir.string()};
    }
    std::string message = "已导入" + std::to_string(list.entryCount) + "条名单。";
    if (list.repeatsDropped > 0) message += "去掉重复" + std::to_string(list.repeatsDropped) + "条。";
    if (list.unencodableCount > 0)
        message += "跳过无法保存的" + std::to_string(list.unencodableCount) + "行。";
    return {true, message};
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
