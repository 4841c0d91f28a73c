#include "draw/DrawRecords.h"

#include <array>
#include <cstdint>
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

// Copies a results file with text in it into the archive under `when`, or, when the archive folder
// cannot take it, beside the results file under the same name. Nothing to keep (no file, or an
// empty one) gives an empty path; a copy that could not be made anywhere gives nothing.
std::optional<std::filesystem::path> CopyEarlierResults(const std::filesystem::path& appDir,
                                                        const LocalDateTime& when) {
    const std::filesystem::path log = DrawRecords::ResultsLogPath(appDir);
    std::error_code error;
    // Only a regular file with text in it is worth keeping (and only that can be copied).
    const bool regular = std::filesystem::is_regular_file(log, error);
    if (!regular) return std::filesystem::path();
    const uintmax_t size = std::filesystem::file_size(log, error);
    if (error) return std::nullopt;
    if (size == 0) return std::filesystem::path();
    std::filesystem::create_directory(ArchiveFolder(appDir), error);
    const std::filesystem::path archived = ArchivePath(appDir, when);
    if (CopyFileAtomic(log, archived)) return archived;
    const std::filesystem::path beside = appDir / PathFromText(ArchiveFileName(when));
    if (CopyFileAtomic(log, beside)) return beside;
    return std::nullopt;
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
    const size_t from = m_results.size();
    m_results.append(winner);
    m_results.append("  ------  ");
    m_results.append(tierText);
    m_results.append(kCrLf);
    m_resultsHash.Update(std::string_view(m_results).substr(from));
}

void DrawRecords::AppendResultsText(std::string_view bytes) {
    m_results.append(bytes);
    m_resultsHash.Update(bytes);
}

std::string DrawRecords::ResultsSha256() const {
    Sha256 copy = m_resultsHash;
    return copy.FinishHex();
}

void DrawRecords::AddNewWinner(std::string_view winner) {
    m_newWinners.append(winner);
    m_newWinners.append(kCrLf);
}

std::string DrawRecords::ProgressFileText() const {
    return m_resumedProgress + m_newWinners;
}

std::filesystem::path DrawRecords::ResultsLogPath(const std::filesystem::path& appDir) {
    return appDir / u8"抽奖结果.txt";
}

std::filesystem::path DrawRecords::ProgressFilePath(const std::filesystem::path& appDir) {
    return appDir / u8"进度.a";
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
        const std::optional<std::filesystem::path> kept = CopyEarlierResults(appDir, *m_keepOwedAt);
        m_earlierResultsKept = kept.has_value();
        if (kept) {
            m_earlierCopy = *kept;
            m_keepOwedAt.reset();
        }
    }
    // The earlier results are never replaced before they are safe somewhere.
    if (withResults && m_keepOwedAt) {
        CommitOutcome refused;
        refused.resultsFailed = true;
        return refused;
    }
    // A file this run knows on disk, unchanged since, is extended by what is new; any other is
    // given whole. Either way the set reaches the disk together.
    const auto knownTail = [](const std::filesystem::path& path, const std::optional<OnDisk>& known,
                              size_t length) -> std::optional<uint64_t> {
        FileStamp now;
        if (!known || known->size > length || TakeFileStamp(path, now) != StampResult::Present ||
            now != known->stamp)
            return std::nullopt;
        return known->size;
    };
    std::vector<FileReplacement> files;
    std::string progressWhole;
    std::string_view progressTail;
    const size_t progressLength = m_resumedProgress.size() + m_newWinners.size();
    const std::optional<uint64_t> progressAt =
        knownTail(ProgressFilePath(appDir), m_progressOnDisk, progressLength);
    if (progressAt) {
        // The progress text is the resumed list and this run's winners; only the new end is written.
        if (*progressAt >= m_resumedProgress.size()) {
            progressTail = std::string_view(m_newWinners).substr(*progressAt - m_resumedProgress.size());
        } else {
            progressWhole = ProgressFileText().substr(*progressAt);
            progressTail = progressWhole;
        }
    } else {
        progressWhole = ProgressFileText();
    }
    const std::optional<uint64_t> resultsAt =
        withResults ? knownTail(ResultsLogPath(appDir), m_resultsOnDisk, m_results.size()) : std::nullopt;
    if (withResults) {
        if (!resultsAt) {
            files.push_back({ResultsLogPath(appDir), m_results});
        } else if (*resultsAt < m_results.size()) {
            files.push_back(
                {ResultsLogPath(appDir), std::string_view(m_results).substr(*resultsAt), resultsAt});
        }
    }
    const size_t resultsIndex = files.empty() ? SIZE_MAX : 0;
    if (!progressAt) {
        files.push_back({ProgressFilePath(appDir), progressWhole});
    } else if (!progressTail.empty()) {
        files.push_back({ProgressFilePath(appDir), progressTail, progressAt});
    }
    const bool iniBeside = SameFolder(ini.Path().parent_path(), appDir);
    std::optional<std::string> config;
    if (!changed.empty() && iniBeside) {
        config = ini.EditedBytes(changed);
        if (config) files.push_back({ini.Path(), *config});
    }
    const size_t configIndex = config ? files.size() - 1 : SIZE_MAX;
    CommitOutcome outcome;
    const CommitResult result = ReplaceFilesTogether(appDir, files);
    if (!result) {
        // What the files hold now is known only to the journal: the next commit gives them whole.
        ForgetDiskState();
        outcome.pending = result.state == CommitState::Pending;
        outcome.cause = LastFileError();
        const bool resultsAtFault = result.failed == resultsIndex;
        outcome.configFailed = result.failed == configIndex;
        outcome.resultsFailed = withResults && (resultsAtFault || result.failed >= files.size());
        outcome.progressFailed = !resultsAtFault;
        return outcome;
    }
    // Both files now hold what this run has: the next commit extends them.
    const auto known = [](const std::filesystem::path& path, size_t length) -> std::optional<OnDisk> {
        OnDisk disk{length, {}};
        if (TakeFileStamp(path, disk.stamp) != StampResult::Present ||
            disk.stamp.size != static_cast<int64_t>(length))
            return std::nullopt;
        return disk;
    };
    if (withResults) m_resultsOnDisk = known(ResultsLogPath(appDir), m_results.size());
    m_progressOnDisk = known(ProgressFilePath(appDir), progressLength);
    if (changed.empty()) return outcome;
    if (config) {
        ini.Replaced(std::move(*config));
    } else if (iniBeside) {
        outcome.progressFailed = true;
        outcome.configFailed = true;
    } else {
        // A configuration file kept elsewhere cannot join the set; it follows at once.
        if (!ini.WriteSettings(changed)) {
            outcome.progressFailed = true;
            outcome.configFailed = true;
        }
    }
    return outcome;
}

size_t DrawRecords::ResumeFromDisk(const std::filesystem::path& appDir, IniFile& ini, DrawState& state,
                                   ParticipantPool& pool, bool allowRepeat) {
    for (int k = 1; k <= kTierCount; ++k) {
        state.drawnCount[static_cast<size_t>(k - 1)] =
            TextToInt(ini.ReadSetting(kSectionJindu, DrawnCountKey(k)));
    }

    // What the files hold as read: later commits extend them while nobody else changes them.
    OnDisk progressDisk;
    OnDisk resultsDisk;
    const bool progressStamped =
        TakeFileStamp(ProgressFilePath(appDir), progressDisk.stamp) == StampResult::Present;
    const bool resultsStamped =
        TakeFileStamp(ResultsLogPath(appDir), resultsDisk.stamp) == StampResult::Present;
    m_resumedProgress = ReadWholeFile(ProgressFilePath(appDir)).value_or(std::string());
    m_results = ReadWholeFile(ResultsLogPath(appDir)).value_or(std::string());
    m_resultsHash = Sha256();
    m_resultsHash.Update(m_results);
    progressDisk.size = m_resumedProgress.size();
    resultsDisk.size = m_results.size();
    m_progressOnDisk = progressStamped && progressDisk.stamp.size == static_cast<int64_t>(progressDisk.size)
                           ? std::optional<OnDisk>(progressDisk)
                           : std::nullopt;
    m_resultsOnDisk = resultsStamped && resultsDisk.stamp.size == static_cast<int64_t>(resultsDisk.size)
                          ? std::optional<OnDisk>(resultsDisk)
                          : std::nullopt;

    size_t removed = 0;
    if (!allowRepeat) removed = pool.RemoveOnePerLine(SplitProgressLines(m_resumedProgress));

    // A list cut short after its last entry (no final CR LF) would otherwise run into the next
    // winner written after it.
    if (!m_resumedProgress.empty() && !m_resumedProgress.ends_with(kCrLf)) m_resumedProgress.append(kCrLf);
    return removed;
}

DrawFilesRecovery RecoverDrawFiles(const std::filesystem::path& appDir) {
    const JointCommitRecovery recovery = RecoverJointCommit(appDir);
    RemoveStaleTemporaries(ArchiveFolder(appDir));
    RemoveStaleTemporaries(appDir / u8"奖品图片");
    return {recovery.blocked, recovery.blockedBy};
}

bool DrawRecords::KeepEarlierResults(const std::filesystem::path& appDir, const LocalDateTime& when) {
    const std::optional<std::filesystem::path> kept = CopyEarlierResults(appDir, when);
    m_earlierResultsKept = kept.has_value();
    m_earlierCopy = kept.value_or(std::filesystem::path());
    m_keepOwedAt = m_earlierResultsKept ? std::nullopt : std::optional<LocalDateTime>(when);
    return m_earlierResultsKept;
}

bool ProgressFileExists(const std::filesystem::path& appDir) {
    return IsRegularFile(DrawRecords::ProgressFilePath(appDir));
}

}  // namespace korvani
