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
// - the new peizhi.a (ResetTemplateText and the single writes after it) is made whole in
//   peizhi.a.reset first, so the installation is never without a configuration file;
// - 抽奖结果.txt (when not empty) is copied into 历史抽奖记录 under the date and time `when`, like
//   the copy made when the program closes, and `recordArchive` (the audit record closed by its
//   reset line; empty when there is no record) is written beside it, with the record's torn lines
//   (抽奖审计记录_不完整行.txt) when there are any;
// - 进度.a, 抽奖结果.txt, 抽奖审计记录.jsonl and its torn lines are deleted; the new configuration
//   replaces the old;
// - 底图_bak.jpg is deleted and 底图.jpg becomes 底图_bak.jpg.
// Missing files are passed over. Nothing else in AppDir is touched. Only files are deleted or
// moved, never folders. A journal beside them lets a start after a kill at any moment finish the
// reset once the archive copies are made, or undo it before (RecoverReset).
ResetOutcome ResetInstallation(const std::filesystem::path& appDir, const ResetFields& fields,
                               const LocalDateTime& when, std::string_view recordArchive);

enum class ResetRecovery {
    None,      // no reset was interrupted
    Finished,  // it had passed the point of no return: the installation is fresh now
    Undone,    // it had not: its new configuration and archive copies are gone, the event stands
};

// Start-up, after the draw's files are recovered and before anything reads them: finishes or undoes
// a reset that a kill interrupted. Killed again, the next start does the same.
ResetRecovery RecoverReset(const std::filesystem::path& appDir);

// The archived copy of the audit record: 历史抽奖记录/<date and time>抽奖审计记录.jsonl.
std::filesystem::path AuditArchivePath(const std::filesystem::path& appDir, const LocalDateTime& when);

}  // namespace korvani
