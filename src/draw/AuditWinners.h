#pragma once

#include <filesystem>
#include <vector>

#include "draw/ResultsLogRows.h"

namespace korvani {

// The winners of the audit record (抽奖审计记录.jsonl in AppDir), in draw order, with the time of
// their draw ("2026-12-16 14:03:05", local time). A "reset" line starts the list afresh. A missing
// record gives none; a damaged line is passed over.
std::vector<TimedWinner> ReadAuditWinners(const std::filesystem::path& appDir);

}  // namespace korvani
