#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/Sha256.h"
#include "platform/FileIo.h"
#include "platform/LocalTime.h"

namespace korvani {

class IniFile;
class ParticipantPool;
struct DrawState;

// The outcome of the draws beyond the screen: the results log (抽奖结果.txt, one line per winner
// and per forfeit), the progress file (进度.a, the bare list of winners) and the per-tier counts
// (jindu/计数1..计数8 of the configuration file). Texts are GBK and are rewritten whole from
// memory; a failed write keeps everything in memory, so the next write brings it to disk.
class DrawRecords {
public:
    // The results log text as the results viewer shows it.
    const std::string& ResultsText() const { return m_results; }
    // Appends a winner's line: the entry, "  ------  ", the tier's text, CR LF.
    void AppendResult(std::string_view winner, std::string_view tierText);
    // Appends bytes as they stand (a forfeit line).
    void AppendResultsText(std::string_view bytes);
    // The SHA-256 of the results log text, kept up as it grows: a draw's hash costs its own lines.
    std::string ResultsSha256() const;

    // Appends a winner and CR LF to the winners of this run.
    void AddNewWinner(std::string_view winner);
    const std::string& NewWinners() const { return m_newWinners; }
    const std::string& ResumedProgress() const { return m_resumedProgress; }
    // What 进度.a holds: the resumed list followed by this run's winners.
    std::string ProgressFileText() const;

    // Writes the results log text to AppDir/抽奖结果.txt. False when the file could not be written.
    bool WriteResultsLog(const std::filesystem::path& appDir) const;
    // Writes AppDir/进度.a and jindu/计数1 .. 计数8 from state.drawnCount, together as in
    // CommitDrawFiles. False when any of them was not written.
    bool WriteProgress(const std::filesystem::path& appDir, IniFile& ini, const DrawState& state) const;

    // What CommitDrawFiles could not write. The set is all or nothing, so a file that blocks it
    // keeps the others back too; the flags name the file at fault (both when no single one is).
    struct CommitOutcome {
        bool resultsFailed = false;   // 抽奖结果.txt
        bool progressFailed = false;  // 进度.a or the counts
        bool configFailed = false;    // the counts, when the configuration file is at fault
        // The set is committed but a file refused its new bytes (a locked file): its journal keeps
        // the new bytes, and the next commit or the next start finishes it.
        bool pending = false;
        FileError cause = FileError::None;
        bool Failed() const { return resultsFailed || progressFailed; }
    };
    // Writes 抽奖结果.txt, 进度.a and jindu/计数1 .. 计数8 so that they reach the disk together or
    // not at all: a crash at any moment leaves the three as they were before or as they are now.
    // Counts that already stand in the configuration file are left as they are. When the
    // configuration file cannot be edited (it exists but cannot be read), the two texts are still
    // written together and the counts are reported as not written.
    CommitOutcome CommitDrawFiles(const std::filesystem::path& appDir, IniFile& ini,
                                  const DrawState& state) const;

    // Forgets what the files on disk were known to hold, so the next commit gives them whole.
    void ForgetDiskState() const {
        m_resultsOnDisk.reset();
        m_progressOnDisk.reset();
    }

    // Continues an interrupted event: restores the counts from jindu/计数k, the results log text
    // from 抽奖结果.txt (empty when missing) and the resumed list from 进度.a; with repeats off,
    // takes exactly one pool entry out per non-empty line of 进度.a, in one pass over the pool.
    // 进度.a is split at CR LF; a lone CR belongs to its line. Returns the number of entries removed.
    size_t ResumeFromDisk(const std::filesystem::path& appDir, IniFile& ini, DrawState& state,
                          ParticipantPool& pool, bool allowRepeat);

    // A fresh run (no resume) keeps what the results file holds: when it is not empty it is copied
    // into 历史抽奖记录 under the date-and-time name of `when` (or, when that folder cannot take it,
    // beside the results file under the same name) before this run's first draw replaces it. False
    // when there was something to keep and it could not be copied anywhere; each commit of the
    // results then tries the copy again first, and fails while it cannot be made.
    bool KeepEarlierResults(const std::filesystem::path& appDir, const LocalDateTime& when);
    // True once KeepEarlierResults found nothing to keep or copied it: the results file on disk may
    // then be replaced by this run's (even empty) results.
    bool EarlierResultsKept() const { return m_earlierResultsKept; }
    // Where the earlier results were copied; empty when there was nothing to keep.
    const std::filesystem::path& EarlierResultsCopy() const { return m_earlierCopy; }

    static std::filesystem::path ResultsLogPath(const std::filesystem::path& appDir);
    static std::filesystem::path ProgressFilePath(const std::filesystem::path& appDir);

private:
    CommitOutcome Commit(const std::filesystem::path& appDir, IniFile& ini, const DrawState& state,
                         bool withResults) const;

    // What a file of ours holds on disk as this run last wrote or read it: its length and the stamp
    // that tells whether anyone changed it since. A file known this way is extended, not rewritten.
    struct OnDisk {
        uint64_t size = 0;
        FileStamp stamp;
    };

    std::string m_results;
    Sha256 m_resultsHash;
    mutable std::optional<OnDisk> m_resultsOnDisk;
    mutable std::optional<OnDisk> m_progressOnDisk;
    std::string m_resumedProgress;
    std::string m_newWinners;
    // The copy of earlier results is owed while a fresh run could not make it; a commit retries it.
    mutable bool m_earlierResultsKept = false;
    mutable std::optional<LocalDateTime> m_keepOwedAt;
    mutable std::filesystem::path m_earlierCopy;
};

// The draw's files that still refuse the bytes a commit gave them (a locked file): the commit then
// stays pending, and the files do not agree until they are freed.
struct DrawFilesRecovery {
    std::vector<std::string> blocked;  // file names, UTF-8
    FileError cause = FileError::None;
};
// Start-up, before anything reads the draw's files: finishes or discards a commit of them that a
// crash interrupted and removes stale temporary files of ours in AppDir and its history and
// picture folders.
DrawFilesRecovery RecoverDrawFiles(const std::filesystem::path& appDir);

// The lines of 进度.a as resuming applies them: split at CR LF; the text after the last CR LF is a
// line when not empty.
std::vector<std::string_view> SplitProgressLines(std::string_view text);

// True when AppDir/进度.a exists: start-up then offers to continue the last event.
bool ProgressFileExists(const std::filesystem::path& appDir);

// The texts of the resume question (UTF-8): Yes continues, No starts afresh.
inline constexpr std::string_view kResumeQuestion =
    "    是否继续上次抽奖?\r\n\r\n    选 【是】 为继续上一次保存的抽奖进度\r\n\r\n    选 【否】 "
    "为完全重新开始抽奖";
inline constexpr std::string_view kResumeCaption = "提示";
inline constexpr std::string_view kResumeSplashText = "正在载入抽奖进度，请稍后...";

}  // namespace korvani
