#include "draw/EventVerifier.h"

#include <array>

#include "draw/AuditLog.h"
#include "draw/AuditRecord.h"
#include "draw/AuditRecordReader.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRandom.h"
#include "draw/DrawRecords.h"
#include "draw/JsonValue.h"
#include "draw/ParticipantPool.h"
#include "platform/FileIo.h"
#include "platform/GbkConversion.h"

namespace korvani {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kResultSeparator = "  ------  ";

std::string Quoted(std::string_view gbk) {
    return "“" + GbkToUtf8(gbk) + "”";
}

std::string LineLabel(size_t number) {
    return "第" + std::to_string(number) + "行：";
}

std::string_view ResumeText(ResumeChoice choice) {
    switch (choice) {
        case ResumeChoice::Continued:
            return "继续上次的抽奖";
        case ResumeChoice::StartedAfresh:
            return "重新开始抽奖";
        case ResumeChoice::NothingToResume:
            break;
    }
    return "没有可继续的进度";
}

const JsonValue* Field(const JsonValue& object, std::string_view key, JsonValue::Kind kind) {
    const JsonValue* value = object.Find(key);
    return value != nullptr && value->kind == kind ? value : nullptr;
}

std::optional<std::string> StringField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = Field(object, key, JsonValue::Kind::String);
    if (value == nullptr) return std::nullopt;
    return value->text;
}

std::optional<bool> BoolField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = Field(object, key, JsonValue::Kind::Bool);
    if (value == nullptr) return std::nullopt;
    return value->boolean;
}

std::optional<uint64_t> UnsignedField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value == nullptr ? std::nullopt : value->AsUnsigned();
}

std::optional<int64_t> IntegerField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value == nullptr ? std::nullopt : value->AsInteger();
}

// A draw as the record states it, with its texts back in GBK.
struct RecordedDraw {
    uint64_t tier = 0;
    std::string tierText;
    int64_t first = 0;
    int64_t last = 0;
    uint32_t seed = 0;
    uint64_t poolCount = 0;
    int64_t quota = 0;
    bool allowRepeat = false;
    std::vector<uint64_t> positions;
    std::vector<std::string> winners;
    std::vector<bool> designated;
    std::array<std::string, 3> designatedTexts;
};

// Reads a draw object; on a missing or malformed field, names it in `problem`.
std::optional<RecordedDraw> ReadDraw(const JsonValue& object, std::string& problem) {
    RecordedDraw draw;
    auto missing = [&](std::string_view field) {
        problem = "字段“" + std::string(field) + "”缺失或格式有误";
        return std::nullopt;
    };
    const std::optional<uint64_t> tier = UnsignedField(object, "tier");
    if (!tier || *tier > 8) return missing("tier");
    draw.tier = *tier;
    if (const JsonValue* gbk = Field(object, "tierNameGbk", JsonValue::Kind::String)) {
        JsonValue holder;
        holder.kind = JsonValue::Kind::Object;
        holder.members.emplace_back("gbk", *gbk);
        std::optional<std::string> text = RecordTextToGbk(holder);
        if (!text) return missing("tierNameGbk");
        draw.tierText = std::move(*text);
    } else {
        const std::optional<std::string> name = StringField(object, "tierName");
        std::optional<std::string> text = name ? Utf8ToGbkExact(*name) : std::nullopt;
        if (!text) return missing("tierName");
        draw.tierText = std::move(*text);
    }
    const std::optional<int64_t> first = IntegerField(object, "first");
    const std::optional<int64_t> last = IntegerField(object, "last");
    const std::optional<uint64_t> seed = UnsignedField(object, "seed");
    const std::optional<uint64_t> poolCount = UnsignedField(object, "poolCount");
    const std::optional<int64_t> quota = IntegerField(object, "quota");
    const std::optional<bool> allowRepeat = BoolField(object, "allowRepeat");
    if (!first) return missing("first");
    if (!last) return missing("last");
    if (!seed || *seed > UINT32_MAX) return missing("seed");
    if (!poolCount) return missing("poolCount");
    if (!quota) return missing("quota");
    if (!allowRepeat) return missing("allowRepeat");
    draw.first = *first;
    draw.last = *last;
    draw.seed = static_cast<uint32_t>(*seed);
    draw.poolCount = *poolCount;
    draw.quota = *quota;
    draw.allowRepeat = *allowRepeat;

    const JsonValue* positions = Field(object, "positions", JsonValue::Kind::Array);
    if (positions == nullptr) return missing("positions");
    for (const JsonValue& item : positions->items) {
        const std::optional<uint64_t> position = item.AsUnsigned();
        if (!position) return missing("positions");
        draw.positions.push_back(*position);
    }
    const JsonValue* winners = Field(object, "winners", JsonValue::Kind::Array);
    if (winners == nullptr) return missing("winners");
    for (const JsonValue& item : winners->items) {
        std::optional<std::string> text =
            item.kind == JsonValue::Kind::Object ? RecordTextToGbk(item) : std::nullopt;
        const std::optional<bool> designated =
            item.kind == JsonValue::Kind::Object ? BoolField(item, "designated") : std::nullopt;
        if (!text || !designated) return missing("winners");
        draw.winners.push_back(std::move(*text));
        draw.designated.push_back(*designated);
    }
    const JsonValue* designatedTexts = Field(object, "designatedTexts", JsonValue::Kind::Array);
    if (designatedTexts == nullptr || designatedTexts->items.size() != 3) return missing("designatedTexts");
    for (size_t i = 0; i < 3; ++i) {
        const JsonValue& item = designatedTexts->items[i];
        std::optional<std::string> text =
            item.kind == JsonValue::Kind::Object ? RecordTextToGbk(item) : std::nullopt;
        if (!text) return missing("designatedTexts");
        draw.designatedTexts[i] = std::move(*text);
    }
    return draw;
}

// The winner lines of a results log, in order; forfeit lines are passed over.
std::vector<std::string_view> ResultWinnerLines(std::string_view results) {
    std::vector<std::string_view> lines;
    for (std::string_view line : SplitProgressLines(results)) {
        if (line.find(kResultSeparator) != std::string_view::npos) lines.push_back(line);
    }
    return lines;
}

// Whether a line is a session line saying that the line before it never reached the files.
bool SaysPreviousUnsaved(const RecordLine& line) {
    if (line.tooLong || line.bytes.find("\"unsavedPrevious\"") == std::string::npos) return false;
    const JsonParseResult parsed = ParseJson(line.bytes);
    if (!parsed.value || parsed.value->kind != JsonValue::Kind::Object) return false;
    const std::optional<std::string> type = StringField(*parsed.value, "type");
    const std::optional<bool> unsaved = BoolField(*parsed.value, "unsavedPrevious");
    return type == "session" && unsaved == true;
}

class Replay {
public:
    Replay(const std::filesystem::path& dir, EventVerdict& verdict) : m_dir(dir), m_verdict(verdict) {}

    // `unsaved`: the next line says this one never reached the files; a draw or forfeit it names
    // then did not happen as far as the event goes on.
    void Line(size_t number, const RecordLine& line, bool last, bool unsaved) {
        m_line = number;
        m_unsaved = unsaved;
        const std::string expectedPrev = m_prevHash;
        m_prevHash = line.sha256;
        if (line.tooLong) return Fault(AuditFault::LineTooLong, "这一行超出了审计记录行应有的长度");
        if (!line.terminated && last) {
            Fault(AuditFault::TornLine, "最后一行没有换行符：写入时被中断了");
        }
        if (!IsValidUtf8(line.bytes)) return Fault(AuditFault::InvalidUtf8, "这一行不是有效的UTF-8文本");
        const JsonParseResult parsed = ParseJson(line.bytes);
        if (!parsed.value) {
            if (parsed.truncated) {
                if (line.terminated) Fault(AuditFault::TornLine, "这一行不是一条完整的记录：写入时被中断了");
                return;
            }
            return Fault(AuditFault::InvalidJson, "不是JSON格式的记录（第" +
                                                      std::to_string(parsed.errorOffset + 1) + "个字节：" +
                                                      parsed.error + "）");
        }
        const JsonValue& object = *parsed.value;
        const std::optional<std::string> type = StringField(object, "type");
        const std::optional<std::string> prev = StringField(object, "prev");
        if (object.kind != JsonValue::Kind::Object || !type || !prev || !StringField(object, "time"))
            return Fault(AuditFault::BadRecord, "这一行缺少“type”、“time”或“prev”字段");
        if (*prev != expectedPrev) {
            Fault(AuditFault::ChainBroken, number == 1 ? "第一行不是审计记录的开头：它前面的行缺失了"
                                                       : "“prev”不是第" + std::to_string(number - 1) +
                                                             "行的哈希值：此前有记录行被修改、删除或插入过");
        }
        if (*type == "session") return Session(object);
        if (*type == "draw") return Draw(object);
        if (*type == "forfeit") return Forfeit(object);
        if (*type == "list") return List(object);
        if (*type == "reset") {
            Report(LineLabel(number) + "软件初始化");
            m_inSession = false;
            return;
        }
        Fault(AuditFault::UnknownType, "未知的记录类型“" + *type + "”");
    }

    void CheckResults() {
        // A run that starts afresh keeps the old results file until its first draw rewrites it.
        if (!m_resultsKnown || m_resultsStale) return;
        const std::string results = ReadWholeFile(DrawRecords::ResultsLogPath(m_dir)).value_or(std::string());
        const std::vector<std::string_view> actual = ResultWinnerLines(results);
        const std::vector<std::string_view> expected = ResultWinnerLines(m_results);
        m_line = 0;
        if (actual == expected) {
            Report("抽奖结果.txt：" + std::to_string(actual.size()) + "位中奖人与审计记录一致");
            return;
        }
        size_t i = 0;
        while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
        std::string detail = "抽奖结果.txt的第" + std::to_string(i + 1) + "条中奖记录与审计记录不符：";
        detail += i < actual.size() ? "文件中是" + Quoted(actual[i]) : "文件到此结束";
        detail +=
            i < expected.size() ? "，审计记录中是" + Quoted(expected[i]) : "，审计记录中已没有更多中奖人";
        Fault(AuditFault::ResultsDiffer, detail);
    }

private:
    void Report(std::string text) { m_verdict.report.push_back(std::move(text)); }

    void Fault(AuditFault fault, std::string detail) {
        const std::string where = m_line == 0 ? std::string() : LineLabel(m_line);
        Report(where + detail);
        m_verdict.findings.push_back({m_line, fault, std::move(detail)});
    }

    // A fresh pool from the list, as start-up loads it; reused while no draw has touched it.
    bool FreshPool() {
        if (m_poolPristine) return true;
        m_pool = ParticipantPool();
        if (!LoadPoolFromFile(m_pool, ParticipantListPath(m_dir))) return false;
        m_poolPristine = true;
        return true;
    }

    void Session(const JsonValue& object) {
        const std::optional<std::string> listSha = StringField(object, "listSha256");
        const std::optional<uint64_t> listCount = UnsignedField(object, "listCount");
        const std::optional<std::string> resumeName = StringField(object, "resume");
        const std::optional<ResumeChoice> resume =
            resumeName ? ResumeChoiceFromName(*resumeName) : std::nullopt;
        const std::optional<bool> allowRepeat = BoolField(object, "allowRepeat");
        m_inSession = false;
        if (!listSha || !listCount || !resume || !allowRepeat)
            return Fault(AuditFault::BadRecord, "启动记录缺少字段或有字段格式有误");
        m_inSession = true;
        m_sessionOk = true;
        m_sessionDraws = 0;
        // A session on another list is a fault once it draws: until then a list line (an import
        // before the first draw) may still bring it onto the folder's list.
        FreshPool();
        CheckList(*listSha, *listCount, "这次启动所用的名单");
        if (*resume == ResumeChoice::Continued) {
            const std::optional<std::string> progressSha = StringField(object, "progressSha256");
            // A fresh run that saved nothing leaves the event before it in the files, and a later
            // run may continue that one.
            if (progressSha && m_progress.empty() && m_results.empty() &&
                *progressSha != Sha256Hex(m_progress) && *progressSha == Sha256Hex(m_progressBeforeFresh)) {
                m_progress = m_progressBeforeFresh;
                m_results = m_resultsBeforeFresh;
            }
            if (!progressSha || *progressSha != Sha256Hex(m_progress)) {
                m_sessionOk = false;
                Fault(AuditFault::ProgressMismatch, "继续抽奖时恢复的进度与此前记录的抽奖结果不一致");
            }
            if (!*allowRepeat) {
                m_pool.RemoveOnePerLine(SplitProgressLines(m_progress));
                m_poolPristine = false;
            }
            if (!m_progress.empty() && !m_progress.ends_with(kCrLf)) m_progress.append(kCrLf);
            m_resultsStale = false;
        } else {
            m_progressBeforeFresh = std::move(m_progress);
            m_resultsBeforeFresh = std::move(m_results);
            m_progress.clear();
            m_results.clear();
            m_resultsStale = true;
        }
        m_resultsKnown = true;
        Report(LineLabel(m_line) + "启动（" + std::string(ResumeText(*resume)) + "，名单" +
               std::to_string(*listCount) + "条）" +
               (!m_sessionOk    ? "：不符"
                : m_listProblem ? "：目前用的是另一份名单"
                                : "：通过"));
    }

    // Names the list a session, or an import in it, works on; a difference becomes a fault at the
    // session's first draw.
    void CheckList(std::string_view listSha, uint64_t listCount, std::string_view who) {
        m_listProblem.reset();
        if (listSha != m_verdict.listSha256) {
            m_listProblem = {AuditFault::ListMismatch,
                             std::string(who) + "与文件夹中的名单不是同一份（其SHA-256是" +
                                 std::string(listSha) + "，文件夹中名单的SHA-256是" + m_verdict.listSha256 +
                                 "）",
                             m_line};
        } else if (listCount != m_pool.Count()) {
            m_listProblem = {AuditFault::CountMismatch,
                             std::string(who) + "有" + std::to_string(listCount) + "条，文件夹中的名单读入" +
                                 std::to_string(m_pool.Count()) + "条",
                             m_line};
        }
    }

    void List(const JsonValue& object) {
        const std::optional<std::string> listSha = StringField(object, "listSha256");
        const std::optional<uint64_t> listCount = UnsignedField(object, "listCount");
        if (!listSha || !listCount) return Fault(AuditFault::BadRecord, "更换名单的记录缺少字段");
        if (m_inSession && m_sessionDraws > 0)
            return Fault(AuditFault::ListMismatch, "这次启动的第一轮抽奖之后名单又被更换了");
        FreshPool();
        CheckList(*listSha, *listCount, "导入的名单");
        Report(LineLabel(m_line) + "导入新名单（" + std::to_string(*listCount) + "条）" +
               (m_listProblem ? "：不是文件夹中的名单" : "：通过"));
    }

    void Draw(const JsonValue& object) {
        ++m_verdict.draws;
        const size_t findingsBefore = m_verdict.findings.size();
        std::string problem;
        const std::optional<RecordedDraw> draw = ReadDraw(object, problem);
        std::string title = LineLabel(m_line) + "抽奖";
        if (draw) {
            title += " " + GbkToUtf8(draw->tierText) + " 第" + std::to_string(draw->first) +
                     (draw->last == draw->first ? std::string() : "-" + std::to_string(draw->last)) + "名";
        }
        if (!draw) {
            Fault(AuditFault::BadRecord, problem);
        } else if (m_unsaved) {
            // Drawn and recorded, but the run ended before the files (and so the hall) had it.
            --m_verdict.draws;
            Report(title + "：未曾保存，不计入本次活动");
            return;
        } else if (!m_inSession) {
            Fault(AuditFault::NoSession, "这轮抽奖之前没有启动记录");
        } else {
            ++m_sessionDraws;
            if (m_listProblem) {
                // Named at the line that chose the list.
                const size_t drawLine = m_line;
                m_line = m_listProblem->line;
                Fault(m_listProblem->fault, m_listProblem->detail);
                m_line = drawLine;
                m_listProblem.reset();
                m_sessionOk = false;
            }
            ReplayDraw(*draw);
        }
        const bool ok = m_verdict.findings.size() == findingsBefore;
        if (ok) ++m_verdict.drawsOk;
        Report(title + (ok ? "：通过" : "：不符"));
    }

    void ReplayDraw(const RecordedDraw& draw) {
        const size_t count = draw.winners.size();
        if (draw.positions.size() != count || draw.last != draw.first + static_cast<int64_t>(count) - 1) {
            Fault(AuditFault::OrdinalsDiffer, "记录中的first、last、positions与winners人数对不上");
        }
        if (m_pool.Count() != draw.poolCount) {
            Fault(AuditFault::PoolCountDiffers, "这轮抽奖前待抽名单中有" + std::to_string(m_pool.Count()) +
                                                    "条，记录中是" + std::to_string(draw.poolCount) + "条");
        }
        DrawRandom random;
        random.Seed(draw.seed);
        for (size_t j = 0; j < count; ++j) {
            const std::string ordinal =
                "第" + std::to_string(draw.first + static_cast<int64_t>(j)) + "位中奖人";
            if (m_pool.Count() == 0) {
                Fault(AuditFault::PoolRanOut, "抽" + ordinal + "之前待抽名单已经空了");
                return;
            }
            const size_t position = random.Next(m_pool.Count());
            if (j < draw.positions.size() && draw.positions[j] != position) {
                Fault(AuditFault::PositionDiffers, ordinal + "在记录中的位置是" +
                                                       std::to_string(draw.positions[j]) +
                                                       "，由种子算出的位置是" + std::to_string(position));
            }
            std::string winner(m_pool.EntryAt(position));
            if (const std::string* designatedWinner = DesignatedWinnerFor(
                    draw.first + static_cast<int64_t>(j), draw.quota, draw.designatedTexts)) {
                winner = *designatedWinner;
            }
            const bool designated = IsDesignatedWinner(winner, draw.designatedTexts);
            if (winner != draw.winners[j]) {
                Fault(AuditFault::WinnerDiffers,
                      ordinal + "在记录中是" + Quoted(draw.winners[j]) + "，重放抽出的是" + Quoted(winner));
            }
            if (designated != draw.designated[j]) {
                Fault(AuditFault::DesignatedDiffers,
                      ordinal + std::string(designated ? "是指定中奖人，记录中却没有标为指定中奖人"
                                                       : "不是指定中奖人，记录中却标为指定中奖人"));
            }
            RemoveDrawnEntry(m_pool, position, draw.allowRepeat, designated);
            m_poolPristine = false;
            m_resultsStale = false;
            m_progress.append(winner).append(kCrLf);
            m_results.append(winner).append(kResultSeparator).append(draw.tierText).append(kCrLf);
        }
    }

    void Forfeit(const JsonValue& object) {
        const std::optional<std::string> text = RecordTextToGbk(object);
        if (!text) return Fault(AuditFault::BadRecord, "放弃领奖的记录中没有可读的名单文字");
        Report(LineLabel(m_line) + "放弃领奖 " + Quoted(*text) +
               (m_unsaved ? "：未曾保存，不计入本次活动" : ""));
    }

    std::filesystem::path m_dir;
    EventVerdict& m_verdict;
    size_t m_line = 0;
    std::string m_prevHash{kFirstPrev};
    ParticipantPool m_pool;
    bool m_poolPristine = false;
    bool m_inSession = false;
    bool m_sessionOk = true;
    bool m_unsaved = false;
    size_t m_sessionDraws = 0;
    struct ListProblem {
        AuditFault fault;
        std::string detail;
        size_t line = 0;
    };
    std::optional<ListProblem> m_listProblem;
    // What 进度.a and the winner lines of 抽奖结果.txt hold after the lines replayed so far.
    std::string m_progress;
    std::string m_results;
    // The same before the last fresh run, which goes on in the files until that run saves a draw.
    std::string m_progressBeforeFresh;
    std::string m_resultsBeforeFresh;
    bool m_resultsKnown = false;
    bool m_resultsStale = false;
};

}  // namespace

std::optional<ListFingerprint> FingerprintList(const std::filesystem::path& listFile) {
    std::optional<std::string> sha = FileSha256Hex(listFile);
    if (!sha) return std::nullopt;
    ParticipantPool pool;
    if (!LoadPoolFromFile(pool, listFile)) return std::nullopt;
    return ListFingerprint{std::move(*sha), pool.Count()};
}

EventVerdict VerifyEvent(const std::filesystem::path& dir, const VerifyOptions& options) {
    EventVerdict verdict;
    const std::filesystem::path listPath = ParticipantListPath(dir);
    std::optional<std::string> listSha = FileSha256Hex(listPath);
    if (!listSha) {
        verdict.unusable = true;
        verdict.findings.push_back({0, AuditFault::NoList, "无法读取名单文件：" + listPath.string()});
        verdict.report.push_back(verdict.findings.back().detail);
        return verdict;
    }
    verdict.listSha256 = std::move(*listSha);

    const std::filesystem::path recordPath = AuditLog::RecordPath(dir);
    AuditRecordReader reader(options.maxLineBytes);
    if (!reader.Open(recordPath)) {
        verdict.unusable = true;
        verdict.findings.push_back({0, AuditFault::NoRecord, "无法读取审计记录：" + recordPath.string()});
        verdict.report.push_back(verdict.findings.back().detail);
        return verdict;
    }

    Replay replay(dir, verdict);
    RecordLine line;
    RecordLine next;
    size_t number = 0;
    bool have = reader.Next(line);
    while (have) {
        const bool haveNext = reader.Next(next);
        replay.Line(++number, line, !haveNext, haveNext && SaysPreviousUnsaved(next));
        std::swap(line, next);
        have = haveNext;
    }
    if (reader.Failed()) {
        verdict.findings.push_back({number + 1, AuditFault::NoRecord, "审计记录无法读到末尾"});
        verdict.report.push_back(verdict.findings.back().detail);
    }
    if (number == 0) {
        verdict.findings.push_back({0, AuditFault::NoRecord, "审计记录是空的"});
        verdict.report.push_back(verdict.findings.back().detail);
    }
    replay.CheckResults();

    verdict.ok = verdict.findings.empty();
    std::string summary = "共" + std::to_string(verdict.draws) + "次抽奖，" +
                          std::to_string(verdict.drawsOk) + "次通过；名单SHA-256 " + verdict.listSha256 +
                          "；";
    summary += verdict.ok ? "审计记录核对无误：OK"
                          : "发现" + std::to_string(verdict.findings.size()) + "处问题：NOT OK";
    verdict.report.push_back(summary);
    return verdict;
}

}  // namespace korvani
