#include "draw/DrawRecords.h"

#include <vector>

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "platform/FileIo.h"

namespace korvani {

namespace {

constexpr std::string_view kCrLf = "\r\n";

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
    bool ok = WriteFileAtomic(ProgressFilePath(appDir), ProgressFileText());
    for (int k = 1; k <= kTierCount; ++k) {
        const std::string count = std::to_string(state.drawnCount[static_cast<size_t>(k - 1)]);
        // Each key write replaces the whole configuration file with an fsync; a draw changes one
        // count, so the others are left as they stand.
        if (ini.ReadSetting(kSectionJindu, DrawnCountKey(k)) == count) continue;
        ok = ini.WriteSetting(kSectionJindu, DrawnCountKey(k), count) && ok;
    }
    return ok;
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

bool ProgressFileExists(const std::filesystem::path& appDir) {
    return IsRegularFile(DrawRecords::ProgressFilePath(appDir));
}

}  // namespace korvani
