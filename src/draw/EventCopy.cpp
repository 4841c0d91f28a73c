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

// The record's lines as parsed objects, in order; lines that are not objects are nothing.
std::vector<std::optional<JsonValue>> RecordObjects(std::string_view text) {
    std::vector<std::optional<JsonValue>> objects;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (line.empty()) continue;
        JsonParseResult parsed = ParseJson(line);
        if (parsed.value && parsed.value->kind == JsonValue::Kind::Object) {
            objects.push_back(std::move(parsed.value));
        } else {
            objects.emplace_back();
        }
    }
    return objects;
}

std::string TextField(const std::optional<JsonValue>& object, std::string_view key) {
    if (!object) return {};
    const JsonValue* value = object->Find(key);
    return value != nullptr && value->kind == JsonValue::Kind::String ? value->text : std::string();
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
    const std::vector<std::optional<JsonValue>> objects = RecordObjects(*record);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const std::string type = TextField(*it, "type");
        if (type == "copy") continue;
        if (type != "draw" && type != "forfeit") return false;
        const std::string sha = TextField(*it, "resultsSha256");
        return !sha.empty() && sha != OnDiskResultsSha(appDir);
    }
    return false;
}

std::optional<std::string> CopyNotBroughtBack(const std::filesystem::path& appDir) {
    const std::optional<std::string> record = ReadWholeFile(AuditLog::RecordPath(appDir));
    if (!record) return std::nullopt;
    const std::vector<std::optional<JsonValue>> objects = RecordObjects(*record);
    // The last copy line, unless the event went on here after it: a draw, forfeit, import or reset
    // after a later start.
    std::optional<size_t> copy;
    bool restarted = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        const std::string type = TextField(objects[i], "type");
        if (type == "copy") {
            copy = i;
            restarted = false;
        } else if (type == "session") {
            restarted = copy.has_value();
        } else if (restarted) {
            copy.reset();
            restarted = false;
        }
    }
    if (!copy) return std::nullopt;
    const std::string sha = TextField(objects[*copy], "resultsSha256");
    if (sha.empty() || sha == OnDiskResultsSha(appDir)) return std::nullopt;
    return "上次退出时，程序所在的文件夹写不进去，抽奖结果已另存到：\n" +
           TextField(objects[*copy], "folder") +
           "\n\n请把那个文件夹里的全部文件复制回程序所在的文件夹（替换同名文件）后再启动程序。在那之前，这里"
           "的抽奖"
           "结果缺少另存的那些中奖人。";
}

}  // namespace korvani
