#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

    // Appends a winner and CR LF to the winners of this run.
    void AddNewWinner(std::string_view winner);
    const std::string& NewWinners() const { return m_newWinners; }
    const std::string& ResumedProgress() const { return m_resumedProgress; }
    // What 进度.a holds: the resumed list followed by this run's winners.
    std::string ProgressFileText() const;

    // Writes the results log text to AppDir/抽奖结果.txt. False when the file could not be written.
    bool WriteResultsLog(const std::filesystem::path& appDir) const;
    // Writes AppDir/进度.a, then jindu/计数1 .. 计数8 from state.drawnCount. False when any write
    // failed; every write is tried.
    bool WriteProgress(const std::filesystem::path& appDir, IniFile& ini, const DrawState& state) const;

    // Continues an interrupted event: restores the counts from jindu/计数k, the results log text
    // from 抽奖结果.txt (empty when missing) and the resumed list from 进度.a; with repeats off,
    // takes exactly one pool entry out per non-empty line of 进度.a, in one pass over the pool.
    // 进度.a is split at CR LF; a lone CR belongs to its line. Returns the number of entries removed.
    size_t ResumeFromDisk(const std::filesystem::path& appDir, IniFile& ini, DrawState& state,
                          ParticipantPool& pool, bool allowRepeat);

    static std::filesystem::path ResultsLogPath(const std::filesystem::path& appDir);
    static std::filesystem::path ProgressFilePath(const std::filesystem::path& appDir);

private:
    std::string m_results;
    std::string m_resumedProgress;
    std::string m_newWinners;
};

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
