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
    return "\"" + GbkToUtf8(gbk) + "\"";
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
        problem = "the field \"" + std::string(field) + "\" is missing or malformed";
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
        if (line.tooLong) return Fault(AuditFault::LineTooLong, "the line is longer than any record line");
        if (!line.terminated && last) {
            Fault(AuditFault::TornLine, "the last line has no line end: it was cut off while it was written");
        }
        if (!IsValidUtf8(line.bytes)) return Fault(AuditFault::InvalidUtf8, "the line is not valid UTF-8");
        const JsonParseResult parsed = ParseJson(line.bytes);
        if (!parsed.value) {
            if (parsed.truncated) {
                if (line.terminated)
                    Fault(AuditFault::TornLine,
                          "the line stops short of a whole record: it was cut off while "
                          "it was written");
                return;
            }
            return Fault(AuditFault::InvalidJson, "not a JSON record (" + parsed.error + " at byte " +
                                                      std::to_string(parsed.errorOffset + 1) + ")");
        }
        const JsonValue& object = *parsed.value;
        const std::optional<std::string> type = StringField(object, "type");
        const std::optional<std::string> prev = StringField(object, "prev");
        if (object.kind != JsonValue::Kind::Object || !type || !prev || !StringField(object, "time"))
            return Fault(AuditFault::BadRecord, "the line lacks \"type\", \"time\" or \"prev\"");
        if (*prev != expectedPrev) {
            Fault(AuditFault::ChainBroken,
                  number == 1 ? "the first line does not start a record: lines before it are missing"
                              : "\"prev\" is not the hash of line " + std::to_string(number - 1) +
                                    ": a line before it was changed, removed or inserted");
        }
        if (*type == "session") return Session(object);
        if (*type == "draw") return Draw(object);
        if (*type == "forfeit") return Forfeit(object);
        if (*type == "list") return List(object);
        if (*type == "reset") {
            Report("line " + std::to_string(number) + ": reset");
            m_inSession = false;
            return;
        }
        Fault(AuditFault::UnknownType, "unknown record type \"" + *type + "\"");
    }

    void CheckResults() {
        // A run that starts afresh keeps the old results file until its first draw rewrites it.
        if (!m_resultsKnown || m_resultsStale) return;
        const std::string results = ReadWholeFile(DrawRecords::ResultsLogPath(m_dir)).value_or(std::string());
        const std::vector<std::string_view> actual = ResultWinnerLines(results);
        const std::vector<std::string_view> expected = ResultWinnerLines(m_results);
        m_line = 0;
        if (actual == expected) {
            Report("抽奖结果.txt: its " + std::to_string(actual.size()) + " winners are the record's");
            return;
        }
        size_t i = 0;
        while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
        std::string detail =
            "抽奖结果.txt differs from the record at winner line " + std::to_string(i + 1) + ": ";
        detail += i < actual.size() ? "the file has " + Quoted(actual[i]) : "the file ends";
        detail +=
            i < expected.size() ? ", the record gives " + Quoted(expected[i]) : ", the record has no more";
        Fault(AuditFault::ResultsDiffer, detail);
    }

private:
    void Report(std::string text) { m_verdict.report.push_back(std::move(text)); }

    void Fault(AuditFault fault, std::string detail) {
        const std::string where = m_line == 0 ? std::string() : "line " + std::to_string(m_line) + ": ";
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
            return Fault(AuditFault::BadRecord, "the session lacks a field or has a malformed one");
        m_inSession = true;
        m_sessionOk = true;
        m_sessionDraws = 0;
        // A session on another list is a fault once it draws: until then a list line (an import
        // before the first draw) may still bring it onto the folder's list.
        FreshPool();
        CheckList(*listSha, *listCount, "the session");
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
                Fault(AuditFault::ProgressMismatch,
                      "the progress applied on resuming is not what the draws recorded before it left");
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
        Report("line " + std::to_string(m_line) + ": session (" + *resumeName + ", " +
               std::to_string(*listCount) + " entries)" +
               (!m_sessionOk    ? ": DOES NOT CHECK"
                : m_listProblem ? ": on another list so far"
                                : ": OK"));
    }

    // Names the list a session, or an import in it, works on; a difference becomes a fault at the
    // session's first draw.
    void CheckList(std::string_view listSha, uint64_t listCount, std::string_view who) {
        m_listProblem.reset();
        if (listSha != m_verdict.listSha256) {
            m_listProblem = {AuditFault::ListMismatch,
                             std::string(who) + " ran on another participant list (SHA-256 " +
                                 std::string(listSha) + "); the folder's list is " + m_verdict.listSha256,
                             m_line};
        } else if (listCount != m_pool.Count()) {
            m_listProblem = {AuditFault::CountMismatch,
                             std::string(who) + " counted " + std::to_string(listCount) +
                                 " entries; the folder's list loads " + std::to_string(m_pool.Count()),
                             m_line};
        }
    }

    void List(const JsonValue& object) {
        const std::optional<std::string> listSha = StringField(object, "listSha256");
        const std::optional<uint64_t> listCount = UnsignedField(object, "listCount");
        if (!listSha || !listCount) return Fault(AuditFault::BadRecord, "the list line lacks a field");
        if (m_inSession && m_sessionDraws > 0)
            return Fault(AuditFault::ListMismatch,
                         "the participant list changed after the session's first draw");
        FreshPool();
        CheckList(*listSha, *listCount, "the imported list");
        Report("line " + std::to_string(m_line) + ": new participant list (" + std::to_string(*listCount) +
               " entries)" + (m_listProblem ? ": not the folder's list" : ": OK"));
    }

    void Draw(const JsonValue& object) {
        ++m_verdict.draws;
        const size_t findingsBefore = m_verdict.findings.size();
        std::string problem;
        const std::optional<RecordedDraw> draw = ReadDraw(object, problem);
        std::string title = "line " + std::to_string(m_line) + ": draw";
        if (draw) {
            title += " " + GbkToUtf8(draw->tierText) + " winners " + std::to_string(draw->first) + "-" +
                     std::to_string(draw->last);
        }
        if (!draw) {
            Fault(AuditFault::BadRecord, problem);
        } else if (m_unsaved) {
            // Drawn and recorded, but the run ended before the files (and so the hall) had it.
            --m_verdict.draws;
            Report(title + ": never saved, so not part of the event");
            return;
        } else if (!m_inSession) {
            Fault(AuditFault::NoSession, "a draw with no session line before it");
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
        Report(title + (ok ? ": OK" : ": DOES NOT CHECK"));
    }

    void ReplayDraw(const RecordedDraw& draw) {
        const size_t count = draw.winners.size();
        if (draw.positions.size() != count || draw.last != draw.first + static_cast<int64_t>(count) - 1) {
            Fault(AuditFault::OrdinalsDiffer, "first, last, positions and winners do not agree in number");
        }
        if (m_pool.Count() != draw.poolCount) {
            Fault(AuditFault::PoolCountDiffers, "the pool holds " + std::to_string(m_pool.Count()) +
                                                    " entries before this draw; the record says " +
                                                    std::to_string(draw.poolCount));
        }
        DrawRandom random;
        random.Seed(draw.seed);
        for (size_t j = 0; j < count; ++j) {
            const std::string ordinal = "winner " + std::to_string(draw.first + static_cast<int64_t>(j));
            if (m_pool.Count() == 0) {
                Fault(AuditFault::PoolRanOut, "the pool is empty before " + ordinal);
                return;
            }
            const size_t position = random.Next(m_pool.Count());
            if (j < draw.positions.size() && draw.positions[j] != position) {
                Fault(AuditFault::PositionDiffers,
                      ordinal + " is at position " + std::to_string(draw.positions[j]) +
                          " in the record; the seed gives " + std::to_string(position));
            }
            std::string winner(m_pool.EntryAt(position));
            if (const std::string* designatedWinner = DesignatedWinnerFor(
                    draw.first + static_cast<int64_t>(j), draw.quota, draw.designatedTexts)) {
                winner = *designatedWinner;
            }
            const bool designated = IsDesignatedWinner(winner, draw.designatedTexts);
            if (winner != draw.winners[j]) {
                Fault(AuditFault::WinnerDiffers, ordinal + " is " + Quoted(draw.winners[j]) +
                                                     " in the record; the replay draws " + Quoted(winner));
            }
            if (designated != draw.designated[j]) {
                Fault(
                    AuditFault::DesignatedDiffers,
                    ordinal + std::string(designated ? " is a designated winner; the record says not"
                                                     : " is not a designated winner; the record says it is"));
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
        if (!text) return Fault(AuditFault::BadRecord, "the forfeit has no readable text");
        Report("line " + std::to_string(m_line) + ": forfeit " + Quoted(*text) +
               (m_unsaved ? ": never saved, so not part of the event" : ""));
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
        verdict.findings.push_back(
            {0, AuditFault::NoList, "no readable participant list " + listPath.string()});
        verdict.report.push_back(verdict.findings.back().detail);
        return verdict;
    }
    verdict.listSha256 = std::move(*listSha);

    const std::filesystem::path recordPath = AuditLog::RecordPath(dir);
    AuditRecordReader reader(options.maxLineBytes);
    if (!reader.Open(recordPath)) {
        verdict.unusable = true;
        verdict.findings.push_back(
            {0, AuditFault::NoRecord, "no readable audit record " + recordPath.string()});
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
        verdict.findings.push_back(
            {number + 1, AuditFault::NoRecord, "the record could not be read to its end"});
        verdict.report.push_back(verdict.findings.back().detail);
    }
    if (number == 0) {
        verdict.findings.push_back({0, AuditFault::NoRecord, "the audit record is empty"});
        verdict.report.push_back(verdict.findings.back().detail);
    }
    replay.CheckResults();

    verdict.ok = verdict.findings.empty();
    std::string summary = std::to_string(verdict.drawsOk) + " of " + std::to_string(verdict.draws) +
                          " draws check; list SHA-256 " + verdict.listSha256 + "; ";
    summary += verdict.ok ? "the record checks: OK"
                          : std::to_string(verdict.findings.size()) + " problem(s) found: NOT OK";
    verdict.report.push_back(summary);
    return verdict;
}

}  // namespace korvani
