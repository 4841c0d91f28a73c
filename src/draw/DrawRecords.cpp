#include "draw/DrawRecords.h"

#include <array>
#include <optional>
#include <system_error>
#include <vector>

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"
#include "draw/ArchiveName.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "platform/FileCopy.h"
#include "platform/FileIo.h"
#include "platform/JointCommit.h"

namespace korvani {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Copies a results file with text in it into the archive under `when`; true when there was nothing
// to keep (no file, or an empty one) or the copy was made.
bool CopyEarlierResults(const std::filesystem::path& appDir, const LocalDateTime& when) {
    const std::filesystem::path log = DrawRecords::ResultsLogPath(appDir);
    std::error_code error;
    // Only a regular file with text in it is worth keeping (and only that can be copied).
    const bool regular = std::filesystem::is_regular_file(log, error);
    if (!regular || std::filesystem::file_size(log, error) == 0 || error) return !regular || !error;
    std::filesystem::create_directory(ArchiveFolder(appDir), error);
    return CopyFileAtomic(log, ArchivePath(appDir, when));
}

}  // namespace

std::vector<std::string_view> SplitProgressLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find(kCrLf, begin);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(begin));
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + kCrLf.size();
    }
    return lines;
}

void DrawRecords::AppendResult(std::string_view winner, std::string_view tierText) {
    m_results.append(winner);
    m_results.append("  ------  ");
    m_results.append(tierText);
    m_results.append(kCrLf);
}

void DrawRecords::AppendResultsText(std::string_view bytes) {
    m_results.append(bytes);
}

void DrawRecords::AddNewWinner(std::string_view winner) {
    m_newWinners.append(winner);
    m_newWinners.append(kCrLf);
}

std::string DrawRecords::ProgressFileText() const {
    return m_resumedProgress + m_newWinners;
}

std::filesystem::path DrawRecords::ResultsLogPath(const std::filesystem::path& appDir) {
    return appDir / "抽奖结果.txt";
}

std::filesystem::path DrawRecords::ProgressFilePath(const std::filesystem::path& appDir) {
    return appDir / "进度.a";
}

bool DrawRecords::WriteResultsLog(const std::filesystem::path& appDir) const {
    return WriteFileAtomic(ResultsLogPath(appDir), m_results);
}

bool DrawRecords::WriteProgress(const std::filesystem::path& appDir, IniFile& ini,
                                const DrawState& state) const {
    return !Commit(appDir, ini, state, false).progressFailed;
}

DrawRecords::CommitOutcome DrawRecords::CommitDrawFiles(const std::filesystem::path& appDir, IniFile& ini,
                                                        const DrawState& state) const {
    return Commit(appDir, ini, state, true);
}

DrawRecords::CommitOutcome DrawRecords::Commit(const std::filesystem::path& appDir, IniFile& ini,
                                               const DrawState& state, bool withResults) const {
    std::array<std::string, kTierCount> counts;
    std::vector<IniFile::Setting> changed;
    for (int k = 1; k <= kTierCount; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        counts[i] = std::to_string(state.drawnCount[i]);
        // A draw changes one count: the others are left as they stand.
        if (ini.ReadSetting(kSectionJindu, DrawnCountKey(k)) != counts[i])
            changed.push_back({kSectionJindu, DrawnCountKey(k), counts[i]});
    }
    // A fresh run whose copy of the earlier results could not be made tries again before its results
    // replace them (the disk may have room again).
    if (withResults && m_keepOwedAt) {
        m_earlierResultsKept = CopyEarlierResults(appDir, *m_keepOwedAt);
        if (m_earlierResultsKept) m_keepOwedAt.reset();
    }
    const std::string progress = ProgressFileText();
    std::vector<FileReplacement> files = {{ProgressFilePath(appDir), progress}};
    if (withResults) files.insert(files.begin(), {ResultsLogPath(appDir), m_results});
    const bool iniBeside = SameFolder(ini.Path().parent_path(), appDir);
    std::optional<std::string> config;
    if (!changed.empty() && iniBeside) {
        config = ini.EditedBytes(changed);
        if (config) files.push_back({ini.Path(), *config});
    }
    CommitOutcome outcome;
    size_t failed = 0;
    if (!ReplaceFilesTogether(appDir, files, &failed)) {
        const bool resultsAtFault = withResults && failed == 0;
        outcome.resultsFailed = withResults && (resultsAtFault || failed == files.size());
        outcome.progressFailed = !resultsAtFault;
        return outcome;
    }
    if (changed.empty()) return outcome;
    if (config) {
        ini.Replaced(std::move(*config));
    } else if (iniBeside) {
        outcome.progressFailed = true;
    } else {
        // A configuration file kept elsewhere cannot join the set; it follows at once.
        if (!ini.WriteSettings(changed)) outcome.progressFailed = true;
    }
    return outcome;
}

size_t DrawRecords::ResumeFromDisk(const std::filesystem::path& appDir, IniFile& ini, DrawState& state,
                                   ParticipantPool& pool, bool allowRepeat) {
    for (int k = 1; k <= kTierCount; ++k) {
        state.drawnCount[static_cast<size_t>(k - 1)] =
            TextToInt(ini.ReadSetting(kSectionJindu, DrawnCountKey(k)));
    }

    m_resumedProgress = ReadWholeFile(ProgressFilePath(appDir)).value_or(std::string());
    m_results = ReadWholeFile(ResultsLogPath(appDir)).value_or(std::string());

    size_t removed = 0;
    if (!allowRepeat) removed = pool.RemoveOnePerLine(SplitProgressLines(m_resumedProgress));

    // A list cut short after its last entry (no final CR LF) would otherwise run into the next
    // winner written after it.
    if (!m_resumedProgress.empty() && !m_resumedProgress.ends_with(kCrLf)) m_resumedProgress.append(kCrLf);
    return removed;
}

void RecoverDrawFiles(const std::filesystem::path& appDir) {
    RecoverJointCommit(appDir);
    RemoveStaleTemporaries(ArchiveFolder(appDir));
    RemoveStaleTemporaries(appDir / "奖品图片");
}

bool DrawRecords::KeepEarlierResults(const std::filesystem::path& appDir, const LocalDateTime& when) {
    m_earlierResultsKept = CopyEarlierResults(appDir, when);
    m_keepOwedAt = m_earlierResultsKept ? std::nullopt : std::optional<LocalDateTime>(when);
    return m_earlierResultsKept;
}

bool ProgressFileExists(const std::filesystem::path& appDir) {
    return IsRegularFile(DrawRecords::ProgressFilePath(appDir));
}

}  // namespace korvani
