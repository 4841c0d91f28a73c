#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// One line of the results log as the spreadsheet export lists it.
struct ResultRow {
    enum class Kind { Winner, Forfeit, Other };
    Kind kind = Kind::Other;
    size_t ordinal = 0;      // winners: 1, 2, ... in draw order; 0 otherwise
    std::string tier;        // GBK; winners, and forfeits that name a winner (that winner's tier)
    std::string entry;       // GBK: the winner, the forfeit's typed text, or the whole other line
    bool forfeited = false;  // a winner whose exact text a later forfeit line names
    std::string time;        // UTF-8, when the winner's time is known
};

// Splits the results log (GBK, lines ended by CR LF; a bare LF is taken as a line end too) into
// rows. A winner line is the entry, "  ------  " and the tier's name (split at the last such
// mark, since a tier name never holds it); a forfeit line is "（", the typed text, "---放弃领奖）".
// A forfeit marks the latest earlier winner of the same text that is not marked yet.
std::vector<ResultRow> ParseResultsLog(std::string_view gbk);

// A winner as the audit record lists it: the entry's GBK bytes and the time of the draw (UTF-8).
struct TimedWinner {
    std::string entry;
    std::string time;
};

// Gives the winner rows their times. The audit record runs across every run and reset, while the
// results log holds the winners since the last fresh start: so the log's winners are matched
// against the record's last winners, from the end, and a winner gets a time only where the texts
// agree.
void AssignWinnerTimes(std::vector<ResultRow>& rows, const std::vector<TimedWinner>& audited);

// The data rows a spreadsheet sheet holds below its header row.
inline constexpr size_t kSheetDataRows = 1'048'575;

// A run of result rows that share one sheet: rows [begin, end) under the sheet's name (UTF-8).
struct ResultsSheet {
    std::string name;
    size_t begin = 0;
    size_t end = 0;
};

// Spreads `rowCount` rows over sheets of at most `rowsPerSheet` (at least 1) rows each, in order:
// "中奖结果", then "结果2", "结果3" … for what the first cannot hold. No rows make one empty sheet.
std::vector<ResultsSheet> SplitIntoSheets(size_t rowCount, size_t rowsPerSheet = kSheetDataRows);

}  // namespace korvani
