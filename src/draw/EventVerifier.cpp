#include "draw/EventVerifier.h"

#include <array>
#include <deque>
#include <utility>

#include "draw/AuditLog.h"
#include "draw/AuditRecord.h"
#include "draw/AuditRecordReader.h"
#include "draw/CheckCode.h"
#include "draw/DrawRecords.h"
#include "draw/EventVerifierReplay.h"
#include "draw/EventVerifierText.h"
#include "draw/ExpectedResults.h"
#include "draw/JsonValue.h"
#include "draw/ParticipantPool.h"
#include "draw/RecordSeal.h"
#include "draw/RecordedDraw.h"
#include "platform/FileIo.h"
#include "platform/GbkConversion.h"

namespace korvani {

namespace {

using verifier_detail::LineLabel;
using verifier_detail::OrdinalText;
using verifier_detail::Quoted;
using verifier_detail::ResumeText;

// The type a line names when it starts as the program writes every line, {"type":"<letters>"; the
// JSON reader refuses a key given twice, so a line that reads at all is of that type. Nothing for
// a line that starts otherwise.
std::optional<std::string_view> LeadingType(std::string_view line) {
    constexpr std::string_view kStart = "{\"type\":\"";
    if (!line.starts_with(kStart)) return std::nullopt;
    const size_t end = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz", kStart.size());
    if (end == std::string_view::npos || line[end] != '"') return std::nullopt;
    return line.substr(kStart.size(), end - kStart.size());
}

// Whether a line is a session line saying that the line before it never reached the files.
bool SaysPreviousUnsaved(const RecordLine& line) {
    if (line.tooLong) return false;
    // A draw line, the bulk of a record, is passed over without looking through it.
    if (const std::optional<std::string_view> type = LeadingType(line.bytes); type && *type != "session")
        return false;
    if (line.bytes.find("\"unsavedPrevious\"") == std::string::npos) return false;
    const JsonParseResult parsed = ParseJson(line.bytes);
    if (!parsed.value || parsed.value->kind != JsonValue::Kind::Object) return false;
    const std::optional<std::string> type = StringField(*parsed.value, "type");
    const std::optional<bool> unsaved = BoolField(*parsed.value, "unsavedPrevious");
    return type == "session" && unsaved == true;
}

// Whether a line only says where a copy of the event was saved: it changes nothing replayed.
bool IsCopyLine(const RecordLine& line) {
    if (line.tooLong) return false;
    if (const std::optional<std::string_view> type = LeadingType(line.bytes); type && *type != "copy")
        return false;
    if (line.bytes.find("\"copy\"") == std::string::npos) return false;
    const JsonParseResult parsed = ParseJson(line.bytes);
    return parsed.value && parsed.value->kind == JsonValue::Kind::Object &&
           StringField(*parsed.value, "type") == "copy";
}

class Replay {
public:
    Replay(const std::filesystem::path& dir, EventVerdict& verdict, const VerifyOptions& options)
        : m_dir(dir), m_verdict(verdict), m_print(options.print), m_maxLineBytes(options.maxLineBytes) {}

    // `unsaved`: the next line says this one never reached the files; a draw or forfeit it names
    // then did not happen as far as the event goes on.
    void Line(size_t number, const RecordLine& line, bool last, bool unsaved) {
        m_line = number;
        m_unsaved = unsaved;
        const std::string expectedPrev = std::exchange(m_prevHash, line.sha256);
        if (line.tooLong) {
            return Fault(AuditFault::LineTooLong, "这一行长于" + std::to_string(m_maxLineBytes >> 10) +
                                                      " KiB，超出了审计记录行应有的长度，不予读取");
        }
        if (line.bytes.empty()) return Fault(AuditFault::InvalidJson, "空行：这里应当是一条记录");
        if (!line.terminated && last) {
            Fault(AuditFault::TornLine, "最后一行没有换行符：写入时被中断了");
        }
        if (!IsValidUtf8(line.bytes)) return Fault(AuditFault::InvalidUtf8, "这一行不是有效的UTF-8文本");
        const JsonParseResult& parsed = m_json.Parse(line.bytes);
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
        if (*type == "copy") {
            // The winners the program's folder would not take went into another folder with the
            // lines after this one; the record goes on as it did.
            Report(LineLabel(number) + "中奖结果另存到了“" + StringField(object, "folder").value_or("") + "”");
            return;
        }
        if (*type == "reset") {
            Report(LineLabel(number) + "软件初始化");
            // The reset removed the results and the progress with the rest of the event's files.
            m_inSession = false;
            m_expected.Clear();
            m_expectedBeforeFresh.Clear();
            m_beforeFreshKnown = true;
            m_resultsKnown = true;
            m_resultsStale = false;
            m_unreplayable = false;
            return;
        }
        Fault(AuditFault::UnknownType, "未知的记录类型“" + *type + "”");
    }

    void CheckResults() {
        m_line = 0;
        if (!m_resultsKnown) {
            return Unchecked("审计记录中没有启动记录，无从核对抽奖结果.txt");
        }
        if (m_unreplayable) {
            return Unchecked("审计记录重新开始之前的中奖人不在记录中，抽奖结果.txt无法与记录核对");
        }
        // The replay is over: the pool's memory goes before the results file is read.
        m_pool = ParticipantPool();
        m_poolPristine = false;
        m_poolLoaded = false;
        const std::filesystem::path path = DrawRecords::ResultsLogPath(m_dir);
        const ExpectedResults* expected = &m_expected;
        // A file that holds just what the replay gives is compared a slice at a time; any other is
        // read whole to find where it differs.
        if (m_resultsStale || !m_expected.FileHolds(path)) {
            std::string results;
            if (PathExists(path)) {
                std::optional<std::string> read = ReadWholeFile(path);
                if (!read) return Fault(AuditFault::ResultsDiffer, "无法读取抽奖结果.txt");
                results = std::move(*read);
            }
            if (m_resultsStale && !results.empty()) {
                // A run that starts afresh leaves the earlier results in place until its first draw
                // (or its exit) rewrites the file.
                if (!m_beforeFreshKnown) {
                    return Unchecked("抽奖结果.txt中是重新开始之前的结果，这些抽奖不在审计记录中，未能核对");
                }
                expected = &m_expectedBeforeFresh;
            }
            if (const std::optional<ExpectedResults::Difference> difference = expected->Compare(results)) {
                m_line = difference->recordLine;
                Fault(difference->forfeit ? AuditFault::ForfeitDiffers : AuditFault::ResultsDiffer,
                      difference->detail, difference->resultsLine);
                m_line = 0;
                return;
            }
        }
        Report("抽奖结果.txt：" + std::to_string(expected->Winners()) + "位中奖人和" +
               std::to_string(expected->Forfeits()) + "条放弃领奖与审计记录一致" +
               (expected == &m_expectedBeforeFresh ? "（仍是重新开始之前的结果）" : ""));
        if (expected->Forfeits() > 0) {
            Unchecked("放弃领奖的记录和抽奖结果.txt中的放弃领奖行都不写奖项，放弃的是哪个奖项无法核对");
        }
    }

    // The record's end against the published check code; without one, the end is unchecked.
    void CheckHead(const std::optional<std::string>& head, size_t lines, size_t headMatch,
                   const std::string& lastSha) {
        m_line = 0;
        if (!head) {
            Unchecked("没有用--head给出公布的校验码，记录末尾被截去、追加或改动的行无法发现");
            return;
        }
        const std::string code = ShortCheckCode(*head);
        if (lines > 0 && CheckCodeMatches(*head, lastSha)) {
            Report("审计记录末尾与公布的校验码" + code + "一致");
            return;
        }
        if (headMatch > 0) {
            m_line = headMatch + 1;
            Fault(AuditFault::HeadDiffers, "公布的校验码" + code + "是第" + std::to_string(headMatch) +
                                               "行的：此后的" + std::to_string(lines - headMatch) +
                                               "行是公布之后才加上的");
        } else {
            m_line = lines;
            Fault(AuditFault::HeadDiffers,
                  "审计记录中没有校验码为" + code + "的行：记录的末尾被截去或改动过（现在的最后一行是第" +
                      std::to_string(lines) + "行，校验码" + ShortCheckCode(lastSha) + "）");
        }
        m_line = 0;
    }

    // A fault of the folder or of reading, not of one line.
    void FolderFault(size_t line, AuditFault fault, std::string detail) {
        m_line = line;
        Fault(fault, std::move(detail));
        m_line = 0;
    }

    // A line that is printed whatever the findings before it (the results, the codes, the summary).
    void Print(std::string text) {
        if (m_print) {
            m_print(text);
        } else {
            m_verdict.report.push_back(std::move(text));
        }
    }

    void Unchecked(std::string what) {
        Print("未核对：" + what);
        m_verdict.unchecked.push_back(std::move(what));
    }

private:
    // Once the findings are past what is listed, the lines of the record are no longer reported
    // one by one: the count and the summary say the rest.
    void Report(std::string text) {
        if (m_verdict.findingCount <= kListedFindings) Print(std::move(text));
    }

    void Fault(AuditFault fault, std::string detail, size_t resultsLine = 0) {
        ++m_verdict.findingCount;
        if (m_verdict.findings.size() >= kListedFindings) return;
        Print((m_line == 0 ? std::string() : LineLabel(m_line)) + detail);
        m_verdict.findings.push_back({m_line, resultsLine, fault, std::move(detail)});
    }

    // A fresh pool from the list, as start-up loads it; reused while no draw has touched it, and
    // once loaded, made fresh again by putting back what was taken out rather than read anew.
    bool FreshPool() {
        if (m_poolPristine) return true;
        if (m_poolLoaded) {
            m_pool.RestoreAll();
        } else {
            m_pool = ParticipantPool();
            if (!LoadPoolFromFile(m_pool, ParticipantListPath(m_dir))) return false;
            m_poolLoaded = true;
        }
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
        if (const JsonValue* sealed = object.Find("sealedTail"))
            Report(SealedTailReport(m_line, UnsignedField(*sealed, "bytes")));
        if (BoolField(object, "recordRestarted") == true && Restarted(object)) return;
        if (m_unreplayable && *resume == ResumeChoice::Continued) {
            ++m_sessions;
            return Report(LineLabel(m_line) + "启动（继续上次的抽奖）：此前的中奖人不在审计记录中，无法核对");
        }
        // A fresh start draws from the whole list again, but what the files held before is unknown.
        const bool afterUnknown = std::exchange(m_unreplayable, false);
        // A session on another list is a fault once it draws: until then a list line (an import
        // before the first draw) may still bring it onto the folder's list.
        FreshPool();
        CheckList(*listSha, *listCount, "这次启动所用的名单");
        if (*resume != ResumeChoice::NothingToResume && m_sessions > 0 && !afterUnknown) {
            if (const std::optional<std::string> found = StringField(object, "resultsSha256")) {
                CheckFoundResults(*found);
            }
        }
        ++m_sessions;
        if (*resume == ResumeChoice::Continued) {
            const std::optional<std::string> progressSha = StringField(object, "progressSha256");
            // A fresh run that saved nothing leaves the event before it in the files, and a later
            // run may continue that one.
            if (progressSha && m_expected.Text().empty() && *progressSha != m_expected.ProgressSha256Hex() &&
                *progressSha == m_expectedBeforeFresh.ProgressSha256Hex()) {
                m_expected = m_expectedBeforeFresh;
            }
            if (!progressSha || *progressSha != m_expected.ProgressSha256Hex()) {
                m_sessionOk = false;
                Fault(AuditFault::ProgressMismatch, "继续抽奖时恢复的进度与此前记录的抽奖结果不一致");
            }
            if (!*allowRepeat) {
                m_pool.RemoveOnePerLine(m_expected.ProgressLines());
                m_poolPristine = false;
            }
            m_resultsStale = false;
        } else {
            // A fresh start before which nothing was drawn keeps the files of the one before it.
            if (!m_resultsStale) {
                m_expectedBeforeFresh = std::move(m_expected);
                // What the files held is known only when the record holds the runs that wrote them.
                m_beforeFreshKnown = m_sessions > 1;
            }
            m_expected.Clear();
            m_resultsStale = true;
        }
        if (afterUnknown) m_beforeFreshKnown = false;
        m_resultsKnown = true;
        Report(LineLabel(m_line) + "启动（" + std::string(ResumeText(*resume)) + "，名单" +
               std::to_string(*listCount) + "条）" +
               (!m_sessionOk    ? "：不符"
                : m_listProblem ? "：目前用的是另一份名单"
                                : "：通过"));
    }

    // The record deleted while the program ran, started again by this session line. True when the
    // event had winners then: the draws after it cannot be replayed from the list.
    bool Restarted(const JsonValue& object) {
        const std::optional<uint64_t> before = UnsignedField(object, "winnersBefore");
        m_expected.Clear();
        m_resultsStale = false;
        Fault(AuditFault::RecordRestarted, RestartedFinding(before));
        if (before == 0u) return false;
        ++m_sessions;
        m_unreplayable = true;
        m_resultsKnown = true;
        m_listProblem.reset();
        return true;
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

    // The results file as a run found it at its start is what the record left there: otherwise it
    // was changed between the runs.
    void CheckFoundResults(const std::string& found) {
        if (found == m_expected.Sha256Hex()) return;
        if (m_resultsStale && (!m_beforeFreshKnown || found == m_expectedBeforeFresh.Sha256Hex())) return;
        Fault(AuditFault::ResultsDiffer,
              "这次启动时的抽奖结果.txt与审计记录此前记下的结果不一致：它在两次运行之间被改动过");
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
        const size_t findingsBefore = m_verdict.findingCount;
        std::string problem;
        const RecordedDraw* draw = m_draws.Read(object, problem);
        std::string title = LineLabel(m_line) + "抽奖";
        if (draw) {
            title += " " + TierName(draw->tierText) + " 第" + std::to_string(draw->first) +
                     (draw->last == draw->first ? std::string() : "-" + std::to_string(draw->last)) + "名";
        }
        if (!draw) {
            Fault(AuditFault::BadRecord, problem);
        } else if (m_unsaved) {
            // Drawn and recorded, but the run ended before the files (and so the hall) had it.
            --m_verdict.draws;
            Report(title + "：未曾保存，不计入本次活动");
            return;
        } else if (m_unreplayable) {
            return Report(title + "：无法核对（审计记录重新开始之前的中奖人不在记录中）");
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
            CheckResultsSha(draw->resultsSha256, "这轮抽奖");
        }
        const bool ok = m_verdict.findingCount == findingsBefore;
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
        const size_t drawn = ReplayWinners(m_pool, draw, [&](size_t j, const ReplayedWinner& winner) {
            auto ordinal = [&] { return OrdinalText(draw.first + static_cast<int64_t>(j)); };
            if (j < draw.positions.size() && draw.positions[j] != winner.position) {
                Fault(AuditFault::PositionDiffers,
                      ordinal() + "在记录中的位置是" + std::to_string(draw.positions[j]) +
                          "，由种子算出的位置是" + std::to_string(winner.position));
            }
            if (winner.text != draw.winners[j]) {
                Fault(AuditFault::WinnerDiffers, ordinal() + "在记录中是" + Quoted(draw.winners[j]) +
                                                     "，重放抽出的是" + Quoted(winner.text));
            }
            if (winner.designated != draw.designated[j]) {
                Fault(AuditFault::DesignatedDiffers,
                      ordinal() + std::string(winner.designated ? "是指定中奖人，记录中却没有标为指定中奖人"
                                                                : "不是指定中奖人，记录中却标为指定中奖人"));
            }
            m_poolPristine = false;
            m_resultsStale = false;
            m_expected.AddWinner(winner.text, draw.tierText, m_line);
        });
        if (drawn < count) {
            Fault(AuditFault::PoolRanOut,
                  "抽" + OrdinalText(draw.first + static_cast<int64_t>(drawn)) + "之前待抽名单已经空了");
        }
    }

    void Forfeit(const JsonValue& object) {
        const std::optional<std::string> text = RecordTextToGbk(object);
        if (!text) return Fault(AuditFault::BadRecord, "放弃领奖的记录中没有可读的名单文字");
        if (!m_unsaved && !m_unreplayable) {
            m_expected.AddForfeit(*text, m_line);
            CheckResultsSha(StringField(object, "resultsSha256"), "这次放弃领奖");
        }
        Report(LineLabel(m_line) + "放弃领奖 " + Quoted(*text) +
               (m_unsaved        ? "：未曾保存，不计入本次活动"
                : m_unreplayable ? "：无法核对"
                                 : ""));
    }

    // A draw or forfeit line names the results file as it leaves it; older records do not.
    void CheckResultsSha(const std::optional<std::string>& recorded, std::string_view what) {
        if (!recorded || *recorded == m_expected.Sha256Hex()) return;
        Fault(AuditFault::ResultsDiffer,
              std::string(what) + "记下的抽奖结果.txt的SHA-256与按审计记录得出的结果不一致");
    }

    // A draw's tier as the report names it (UTF-8); the draws of a tier follow one another.
    const std::string& TierName(const std::string& gbk) {
        if (!m_tierGbk || *m_tierGbk != gbk) {
            m_tierGbk = gbk;
            m_tierUtf8 = GbkToUtf8(gbk);
        }
        return m_tierUtf8;
    }

    std::filesystem::path m_dir;
    EventVerdict& m_verdict;
    // The storage of the last line read, reused for the next: a record holds many lines alike.
    JsonReader m_json;
    DrawReader m_draws;
    std::optional<std::string> m_tierGbk;
    std::string m_tierUtf8;
    size_t m_line = 0;
    std::string m_prevHash{kFirstPrev};
    ParticipantPool m_pool;
    bool m_poolPristine = false;
    bool m_poolLoaded = false;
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
    std::function<void(const std::string&)> m_print;
    size_t m_maxLineBytes = kMaxVerifiedLineBytes;
    size_t m_sessions = 0;
    // What 抽奖结果.txt (and with it 进度.a) holds after the lines replayed so far.
    ExpectedResults m_expected;
    // The same before the last fresh run, which goes on in the files until that run saves a draw.
    ExpectedResults m_expectedBeforeFresh;
    bool m_beforeFreshKnown = false;
    bool m_resultsKnown = false;
    bool m_resultsStale = false;
    // The record started again while the event had winners it no longer holds: nothing after it
    // can be replayed until a fresh start or a reset.
    bool m_unreplayable = false;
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
    Replay replay(dir, verdict, options);
    const std::filesystem::path listPath = ParticipantListPath(dir);
    std::optional<std::string> listSha = FileSha256Hex(listPath);
    if (!listSha) {
        verdict.unusable = true;
        replay.FolderFault(0, AuditFault::NoList, "无法读取名单文件：" + PathText(listPath));
        return verdict;
    }
    verdict.listSha256 = std::move(*listSha);
    verdict.listCode = ShortCheckCode(verdict.listSha256);

    const std::filesystem::path recordPath = AuditLog::RecordPath(dir);
    AuditRecordReader reader(options.maxLineBytes);
    if (!reader.Open(recordPath)) {
        verdict.unusable = true;
        replay.FolderFault(0, AuditFault::NoRecord, "无法读取审计记录：" + PathText(recordPath));
        return verdict;
    }

    // The lines read ahead of the one replayed: whether a session says the line before it never
    // reached the files looks past the lines that only name a copy of the event (a few at most).
    constexpr size_t kCopyLinesLookedPast = 16;
    std::deque<RecordLine> ahead;
    bool readAll = false;
    const auto readAhead = [&](size_t wanted) {
        while (!readAll && ahead.size() < wanted) {
            RecordLine read;
            if (!reader.Next(read)) {
                readAll = true;
                break;
            }
            ahead.push_back(std::move(read));
        }
    };
    size_t number = 0;
    size_t headMatch = 0;  // the last line whose code is the published one
    std::string lastSha(kFirstPrev);
    readAhead(1);
    while (!ahead.empty()) {
        RecordLine line = std::move(ahead.front());
        ahead.pop_front();
        readAhead(1);
        size_t look = 0;
        while (look < ahead.size() && look < kCopyLinesLookedPast && IsCopyLine(ahead[look])) readAhead(++look + 1);
        const bool unsaved = look < ahead.size() && SaysPreviousUnsaved(ahead[look]);
        replay.Line(++number, line, ahead.empty(), unsaved);
        if (options.head && CheckCodeMatches(*options.head, line.sha256)) headMatch = number;
        lastSha = std::move(line.sha256);
    }
    if (reader.Failed()) replay.FolderFault(number + 1, AuditFault::NoRecord, "审计记录无法读到末尾");
    if (number == 0) replay.FolderFault(0, AuditFault::NoRecord, "审计记录是空的");
    replay.CheckResults();
    replay.CheckHead(options.head, number, headMatch, lastSha);

    verdict.headLine = number;
    verdict.headCode = ShortCheckCode(lastSha);
    if (number > 0) {
        replay.Print("审计记录最后一行（第" + std::to_string(number) + "行）的校验码：" + verdict.headCode);
    }
    replay.Print("名单校验码：" + verdict.listCode);
    if (verdict.findingCount > verdict.findings.size()) {
        replay.Print("…… 另有" + std::to_string(verdict.findingCount - verdict.findings.size()) +
                     "处问题未逐一列出");
    }
    verdict.ok = verdict.findingCount == 0;
    std::string summary = "共" + std::to_string(verdict.draws) + "次抽奖，" +
                          std::to_string(verdict.drawsOk) + "次通过；名单SHA-256 " + verdict.listSha256 +
                          "；";
    summary += verdict.ok ? "审计记录核对无误：OK"
                          : "发现" + std::to_string(verdict.findingCount) + "处问题：NOT OK";
    replay.Print(summary);
    return verdict;
}

}  // namespace korvani
