#pragma once

#include <filesystem>

#include "config/ResetTemplate.h"
#include "platform/LocalTime.h"

namespace korvani {

enum class ResetOutcome {
    Done,               // the installation is fresh: restart the program
    ConfigNotWritable,  // the new configuration could not be made; nothing was changed
    ConfigBlocked,      // something other than a file is named peizhi.a; nothing was changed
    ArchiveFailed,      // the results could not be archived; nothing was deleted
    ConfigNotReplaced,  // the new configuration could not take the old one's place; the progress,
                        // results and record are gone (archived), the old configuration stays
};

// The audit record of an event, archived and removed with the results.
inline constexpr std::string_view kAuditRecordName = "抽奖审计记录.jsonl";

// Puts the installation in AppDir back to a fresh state for a new event:
// - the new peizhi.a (ResetTemplateText and the single writes after it) is made whole in a
//   temporary file first, so the installation is never without a configuration file;
// - 抽奖结果.txt (when not empty) is copied into 历史抽奖记录 under the date and time `when`, like
//   the copy made when the program closes, and `recordArchive` (the audit record closed by its
//   reset line; empty when there is no record) is written beside it;
// - 进度.a, 抽奖结果.txt and 抽奖审计记录.jsonl are deleted; the new configuration replaces the old;
// - 底图_bak.jpg is deleted and 底图.jpg becomes 底图_bak.jpg.
// Missing files are passed over. Nothing else in AppDir is touched. Only files are deleted or
// moved, never folders.
ResetOutcome ResetInstallation(const std::filesystem::path& appDir, const ResetFields& fields,
                               const LocalDateTime& when, std::string_view recordArchive);

// The archived copy of the audit record: 历史抽奖记录/<date and time>抽奖审计记录.jsonl.
std::filesystem::path AuditArchivePath(const std::filesystem::path& appDir, const LocalDateTime& when);

}  // namespace korvani
