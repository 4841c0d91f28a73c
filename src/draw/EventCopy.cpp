// When the program's folder will not take the winners: the whole event saved into another folder,
// and what the record and the next start say of that copy.

#include <system_error>

#include "config/SettingsKeys.h"
#include "draw/AuditRecord.h"
#include "draw/Event.h"
#include "draw/JsonValue.h"
#include "draw/ListColumns.h"
#include "draw/ParticipantPool.h"
#include "platform/FileCopy.h"
#include "platform/FileIo.h"
#include "platform/JointCommit.h"

namespace korvani {

namespace {

constexpr std::string_view kListFingerprintFile = "名单校验码.txt";

// The type of a record line, read from its start as the program writes every line
// ({"type":"draw",...}); empty for anything else.
std::string_view LineType(std::string_view line) {
    constexpr std::string_view kStart = "{\"type\":\"";
    if (!line.starts_with(kStart)) return {};
    const size_t end = line.find('"', kStart.size());
    return end == std::string_view::npos ? std::string_view()
                                         : line.substr(kStart.size(), end - kStart.size());
}

std::string TextField(std::string_view line, std::string_view key) {
    const JsonParseResult parsed = ParseJson(line);
    if (!parsed.value || parsed.value->kind != JsonValue::Kind::Object) return {};
    const JsonValue* value = parsed.value->Find(key);
    return value != nullptr && value->kind == JsonValue::Kind::String ? value->text : std::string();
}

// What the end of the record says, read backwards from its last line over the latest run's lines
// only, so a long event costs no more at start-up than a short one.
struct RecordEnd {
    // The last draw or forfeit line, passing over lines that only name a copy.
    std::string_view lastOutcome;
    // The last copy line, when only its own lines and sessions follow it: the event has not gone on
    // here since the copy was made.
    std::string_view openCopy;
};

RecordEnd ReadRecordEnd(std::string_view record) {
    RecordEnd end;
    bool outcomeFound = false;
    bool copyDecided = false;
    bool pastSessions = false;  // behind the trailing session lines
    std::string_view rest = record;
    while (!rest.empty() && !(outcomeFound && copyDecided)) {
        if (rest.back() == '\n') {
            rest.remove_suffix(1);
            continue;
        }
        const size_t lf = rest.rfind('\n');
        const std::string_view line = lf == std::string_view::npos ? rest : rest.substr(lf + 1);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(0, lf);
        const std::string_view type = LineType(line);
        if (!outcomeFound && type != "copy") {
            outcomeFound = true;
            if (type == "draw" || type == "forfeit") end.lastOutcome = line;
        }
        if (copyDecided) continue;
        if (type == "copy") {
            end.openCopy = line;
            copyDecided = true;
        } else if (type == "session") {
            // A session before lines that are not the copy's own: the event went on after it.
            copyDecided = pastSessions;
        } else {
            pastSessions = true;
        }
    }
    return end;
}

std::string OnDiskResultsSha(const std::filesystem::path& appDir) {
    return Sha256Hex(ReadWholeFile(DrawRecords::ResultsLogPath(appDir)).value_or(std::string()));
}

}  // namespace

std::optional<SaveProblem> Event::SaveCopyInto(const std::filesystem::path& folder) {
    const auto problemFor = [](const std::filesystem::path& file) {
        return SaveProblem{DescribeFileError(LastFileError(), PathText(file))};
    };
    if (SameFolder(folder, m_appDir))
        return SaveProblem{"这是程序自己的文件夹，请选择另一个文件夹（例如U盘）。"};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (std::string_view name : {kConfigFileName, kAuditRecordFileName}) {
        if (PathExists(folder / PathFromText(name)))
            return SaveProblem{"文件夹“" + PathText(folder) +
                               "”里已经有另一次抽奖的文件，请另选一个空文件夹。"};
    }

    // The record as it stands, then every line still owed to it, chained on. The copy line comes
    // before the owed lines: a later start here that finds them unsaved says so right after them.
    std::string record = ReadWholeFile(AuditLog::RecordPath(m_appDir)).value_or(std::string());
    if (!record.empty() && record.back() != '\n') record.push_back('\n');
    const std::optional<std::string> head = m_audit.HeadSha256();
    if (!head) return problemFor(AuditLog::RecordPath(m_appDir));
    std::string prev = *head;
    std::string lines;
    const std::string time = m_audit.Timestamp();
    const auto add = [&](std::string line) {
        prev = Sha256Hex(line);
        lines.append(line).push_back('\n');
    };
    const std::optional<SessionFacts> session = m_audit.PendingSessionFacts();
    if (session) add(SessionRecordLine(*session, time, prev));
    add(CopyRecordLine(PathText(folder), m_records.ResultsSha256(), UnsavedWinners(), time, prev));
    if (m_pending && m_pending->listLine)
        add(ListRecordLine(m_pending->listLine->first, m_pending->listLine->second, time, prev));
    if (m_pending && m_pending->drawLine) add(DrawRecordLine(*m_pending->drawLine, time, prev));
    if (m_pending && m_pending->forfeitLine)
        add(ForfeitRecordLine(*m_pending->forfeitLine, m_pending->forfeitSha, time, prev));
    record += lines;

    // The configuration with the counts the winners give, so the copy goes on from them.
    std::vector<IniFile::Setting> counts;
    std::array<std::string, kTierCount> countTexts;
    for (int k = 1; k <= kTierCount; ++k) {
        countTexts[static_cast<size_t>(k - 1)] =
            std::to_string(m_state.drawnCount[static_cast<size_t>(k - 1)]);
        counts.push_back({kSectionJindu, DrawnCountKey(k), countTexts[static_cast<size_t>(k - 1)]});
    }
    const std::string config = m_config.EditedBytes(counts).value_or(std::string());

    const std::filesystem::path results = folder / u8"抽奖结果.txt";
    const std::filesystem::path progress = folder / u8"进度.a";
    const std::filesystem::path configCopy = folder / PathFromText(kConfigFileName);
    const std::filesystem::path recordCopy = folder / PathFromText(kAuditRecordFileName);
    const std::filesystem::path list = ParticipantListPath(folder);
    if (!WriteFileAtomic(results, m_records.ResultsText())) return problemFor(results);
    if (!WriteFileAtomic(progress, m_records.ProgressFileText())) return problemFor(progress);
    if (!config.empty() && !WriteFileAtomic(configCopy, config)) return problemFor(configCopy);
    // The list, or where it cannot be copied (a stick too small), its fingerprint to check it by.
    if (!CopyFileAtomic(ParticipantListPath(m_appDir), list)) {
        const std::string fingerprint = "SHA-256：" + m_audit.ListSha256() + "\r\n";
        if (!WriteFileAtomic(folder / PathFromText(kListFingerprintFile), fingerprint))
            return problemFor(list);
    }
    if (IsRegularFile(ListColumnsPath(m_appDir)))
        CopyFileAtomic(ListColumnsPath(m_appDir), ListColumnsPath(folder));
    // The record last: a copy whose record stands is whole.
    if (!WriteFileAtomic(recordCopy, record)) return problemFor(recordCopy);

    // The program's own record takes the same lines when it can, so the next start here knows of
    // the copy; the owed lines are then written.
    if (m_audit.AppendBuilt(lines, prev, session.has_value()) && m_pending) {
        m_outcomeRecorded = m_outcomeRecorded || m_pending->drawLine || m_pending->forfeitLine;
        m_pending->listLine.reset();
        m_pending->drawLine.reset();
        m_pending->forfeitLine.reset();
    }
    return std::nullopt;
}

bool RecordRunsAheadOfFiles(const std::filesystem::path& appDir) {
    const std::optional<std::string> record = ReadWholeFile(AuditLog::RecordPath(appDir));
    if (!record) return false;
    const std::string sha = TextField(ReadRecordEnd(*record).lastOutcome, "resultsSha256");
    return !sha.empty() && sha != OnDiskResultsSha(appDir);
}

std::optional<std::string> CopyNotBroughtBack(const std::filesystem::path& appDir) {
    const std::optional<std::string> record = ReadWholeFile(AuditLog::RecordPath(appDir));
    if (!record) return std::nullopt;
    const std::string_view copy = ReadRecordEnd(*record).openCopy;
    const std::string sha = TextField(copy, "resultsSha256");
    if (sha.empty() || sha == OnDiskResultsSha(appDir)) return std::nullopt;
    return "上次退出时，程序所在的文件夹写不进去，抽奖结果已另存到：\n" + TextField(copy, "folder") +
           "\n\n请把那个文件夹里的全部文件复制回程序所在的文件夹（替换同名文件）后再启动程序。在那之前，这里"
           "的抽奖"
           "结果缺少另存的那些中奖人。";
}

}  // namespace korvani
