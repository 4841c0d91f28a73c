/*
 * Turns the text of the results log into rows, gives winners their times and cuts the rows into
 * sheets. ParseResultsLog comes first, since AssignWinnerTimes walks its Winner rows backwards and
 * writes into them. SplitIntoSheets sees only a row count and returns index ranges, so those hold
 * only while the rows keep their order and number.
 */
#include "draw/ResultsLogRows.h"

#include <algorithm>

#include "platform/GbkLiteral.h"

namespace korvani {

std::vector<ResultRow> ParseResultsLog(std::string_view text) {
    const std::string& winnerMark = Gbk("  ------  ");
    const std::string& forfeitOpen = Gbk("（");
    const std::string& forfeitClose = Gbk("---放弃领奖）");
    std::vector<ResultRow> rows;
    size_t ordinal = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        ResultRow row;
        // Forfeits are tested before winners, so typed text that holds the winner mark still makes
        // a forfeit. The length test keeps the subtraction below from wrapping.
        if (line.size() >= forfeitOpen.size() + forfeitClose.size() && line.starts_with(forfeitOpen) &&
            line.ends_with(forfeitClose)) {
            row.kind = ResultRow::Kind::Forfeit;
            row.entry =
                line.substr(forfeitOpen.size(), line.size() - forfeitOpen.size() - forfeitClose.size());
            // Two wins of one text take two forfeits: the first marks the later win, the second
            // the earlier one. Without a match the tier stays empty.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                if (it->kind == ResultRow::Kind::Winner && !it->forfeited && it->entry == row.entry) {
                    it->forfeited = true;
                    row.tier = it->tier;
                    break;
                }
            }
        } else if (const size_t mark = line.rfind(winnerMark); mark != std::string_view::npos) {
            row.kind = ResultRow::Kind::Winner;
            row.ordinal = ++ordinal;
            row.entry = line.substr(0, mark);
            row.tier = line.substr(mark + winnerMark.size());
        } else {
            row.entry = line;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void AssignWinnerTimes(std::vector<ResultRow>& rows, const std::vector<TimedWinner>& audited) {
    size_t next = audited.size();
    for (auto it = rows.rbegin(); it != rows.rend() && next > 0; ++it) {
        if (it->kind != ResultRow::Kind::Winner) continue;
        --next;
        // A mismatch still uses up both sides, so pairing goes purely by position: three winners
        // against five audited ones meet indexes 4, 3 and 2.
        if (audited[next].entry == it->entry) it->time = audited[next].time;
    }
}

std::vector<ResultsSheet> SplitIntoSheets(size_t rowCount, size_t rowsPerSheet) {
    // With zero rows per sheet `end` would stay at `begin` and the loop below would not finish.
    rowsPerSheet = std::max<size_t>(rowsPerSheet, 1);
    std::vector<ResultsSheet> sheets;
    size_t begin = 0;
    do {
        const size_t end = begin + std::min(rowsPerSheet, rowCount - begin);
        sheets.push_back(
            {sheets.empty() ? "中奖结果" : "结果" + std::to_string(sheets.size() + 1), begin, end});
        begin = end;
    } while (begin < rowCount);
    return sheets;
}

}  // namespace korvani
