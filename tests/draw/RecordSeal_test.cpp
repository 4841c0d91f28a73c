// The record's own gaps, as the event meets them: a line a power cut left half written at the
// record's end, kept aside and cut off by the next start (also when that start is killed), and a
// record deleted while the program runs, started again with the run's session line. The checker
// names each plainly and checks what it can.

#include "draw/RecordSeal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KillAtStep.h"
#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "draw/Event.h"
#include "draw/EventVerifier.h"
#include "draw/JsonValue.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

namespace fs = std::filesystem;

const std::string& TierName() {
    static const std::string name = Gbk("特等奖");
    return name;
}

std::string List(char prefix) {
    std::string list;
    for (int i = 1; i <= 30; ++i) list += prefix + std::to_string(1000 + i) + "\r\n";
    return list;
}

// One run of the program over a folder, started as the start-up sequence starts it.
struct EventRun {
    explicit EventRun(const fs::path& dir) : clock(4711), event(dir, clock) {
        EXPECT_FALSE(event.RecoverFiles().has_value());
        event.LoadSettings();
        LoadPoolFromFile(event.Pool(), ParticipantListPath(dir), event.PoolExclusions());
        event.Resume(event.CanResume(), FileFingerprint(ParticipantListPath(dir), false));
        event.FlushSession();
    }
    void Draw() {
        SelectTier(event.State(), event.Settings(), TierName());
        event.StartDraw(TierName());
        event.NextFrame(TierName());
        clock.Advance(977);
        event.StopDraw();
        event.NextFrame(TierName());
        event.FinishCelebration();
    }
    void Close() {
        event.SaveClosing({});
        event.Close();
    }
    ManualClock clock;
    Event event;
};

constexpr const char* kStartBody = "start with a torn record";
const CrashBodyRegistration kStartInChild(kStartBody, [](const fs::path& dir, int) { EventRun run(dir); });

class RecordSealTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = CrashTestFolder("korvani_seal_");
        FreshFolder();
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        fs::remove_all(Template());
    }

    fs::path Template() const { return PathText(m_dir) + "_template"; }

    void FreshFolder() {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ASSERT_TRUE(WriteFileAtomic(ParticipantListPath(m_dir), List('P')));
        IniFile ini(m_dir / "peizhi.a");
        ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierNameKey(1), TierName()));
        ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierQuotaKey(1), "20"));
        ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierPerDrawKey(1), "2"));
    }

    // A run that draws once and ends.
    void DrawOnceAndClose() {
        EventRun run(m_dir);
        run.Draw();
        run.Close();
    }

    std::string Record() const { return ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or(""); }
    std::string TornLines() const { return ReadWholeFile(TornLinesPath(m_dir)).value_or("<missing>"); }

    // Bytes written after the record's last LF, as a power cut leaves them.
    void TearRecord(const std::string& torn) {
        ASSERT_TRUE(WriteFileAtomic(AuditLog::RecordPath(m_dir), Record() + torn));
    }

    // The session lines of the record that name a torn line cut off.
    std::vector<JsonValue> SealingSessions() const {
        std::vector<JsonValue> sessions;
        const std::string record = Record();
        for (size_t from = 0; from < record.size();) {
            const size_t end = record.find('\n', from);
            const JsonParseResult parsed = ParseJson(std::string_view(record).substr(from, end - from));
            if (parsed.value && parsed.value->Find("sealedTail") != nullptr)
                sessions.push_back(*parsed.value);
            from = end == std::string::npos ? record.size() : end + 1;
        }
        return sessions;
    }

    static std::string Report(const EventVerdict& verdict) {
        std::string text;
        for (const std::string& line : verdict.report) text += line + "\n";
        return text;
    }

    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // One torn line, kept once, named once by a session line and reported once as what it is.
    void ExpectSealedOnce(const std::string& torn, const std::string& report) {
        EXPECT_TRUE(TornLines().ends_with("\n" + torn + "\n")) << TornLines();
        EXPECT_EQ(Count(TornLines(), "不完整的一行："), 1u);
        const std::vector<JsonValue> sessions = SealingSessions();
        ASSERT_EQ(sessions.size(), 1u) << Record();
        const JsonValue& sealed = *sessions[0].Find("sealedTail");
        EXPECT_EQ(sealed.Find("bytes")->AsUnsigned(), torn.size());
        EXPECT_EQ(sealed.Find("sha256")->text, Sha256Hex(torn));
        const EventVerdict verdict = VerifyEvent(m_dir);
        EXPECT_TRUE(verdict.ok) << Report(verdict);
        EXPECT_EQ(Count(Report(verdict), report), 1u) << Report(verdict);
    }

    fs::path m_dir;
};

TEST_F(RecordSealTest, ATornLastLineIsKeptAsideCutOffAndReportedAsWhatItIs) {
    struct Case {
        const char* what;
        bool earlierRun;       // the record holds whole lines before the torn one
        std::string torn;      // empty: half of the next line the program writes
        bool keptFileBlocked;  // a folder stands where the torn line would be kept
    };
    const Case cases[] = {
        {"half a draw line", true, "", false},
        {"a few bytes", true, "{\"ty", false},
        {"the zeros a power cut leaves", true, std::string(4096, '\0'), false},
        {"the record's only line", false, "{\"type\":\"session\",\"time\":\"2026-", false},
        {"no place to keep it: the checker names the torn line", true, "{\"ty", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFolder();
        size_t wholeLines = 0;
        if (c.earlierRun) {
            DrawOnceAndClose();
            wholeLines = 2;  // its session and its draw
        }
        std::string torn = c.torn;
        if (torn.empty()) {
            const std::string record = Record();
            const std::string last = record.substr(record.rfind('\n', record.size() - 2) + 1);
            torn = last.substr(0, last.size() / 2);
        }
        if (c.keptFileBlocked) fs::create_directories(TornLinesPath(m_dir) / "blocked");
        TearRecord(torn);

        DrawOnceAndClose();
        const EventVerdict verdict = VerifyEvent(m_dir);
        if (c.keptFileBlocked) {
            EXPECT_FALSE(verdict.ok);
            EXPECT_TRUE(verdict.findings.size() == 1 && verdict.findings[0].fault == AuditFault::TornLine &&
                        verdict.findings[0].line == wholeLines + 1)
                << Report(verdict);
            EXPECT_EQ(verdict.drawsOk, 2u) << "the draws after it are checked";
            continue;
        }
        EXPECT_EQ(Record().find(torn + "\n"), std::string::npos) << "the torn bytes are still in the record";
        ExpectSealedOnce(torn, SealedTailReport(wholeLines + 1, torn.size()));
        EXPECT_EQ(verdict.drawsOk, c.earlierRun ? 2u : 1u);
    }
}

// A second torn line later in the event goes after the first in the same file; the first stays as
// it was.
TEST_F(RecordSealTest, ALaterTornLineIsKeptAfterTheEarlierOne) {
    DrawOnceAndClose();
    TearRecord("{\"type\":\"dr");
    DrawOnceAndClose();
    const std::string keptFirst = TornLines();
    TearRecord("{\"type\":\"forf");
    DrawOnceAndClose();
    EXPECT_TRUE(TornLines().starts_with(keptFirst));
    EXPECT_TRUE(TornLines().ends_with("\n{\"type\":\"forf\n"));
    EXPECT_EQ(SealingSessions().size(), 2u);
    const EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_TRUE(verdict.ok) << Report(verdict);
    EXPECT_EQ(Count(Report(verdict), "已另存到"), 2u) << Report(verdict);
}

// Killed at any durable step of a start that seals (keeping the line aside, cutting the record,
// writing the session line), and again at any step of the start after it: the start after those
// keeps the line once and names it once.
TEST_F(RecordSealTest, AKillAtAnyStepOfTheSealingIsFinishedByTheNextStart) {
    DrawOnceAndClose();
    const std::string torn = "{\"type\":\"draw\",\"time\":\"2026-12-16T14:0";
    TearRecord(torn);
    fs::remove_all(Template());
    fs::copy(m_dir, Template(), fs::copy_options::recursive);
    const auto restore = [this] {
        fs::remove_all(m_dir);
        fs::copy(Template(), m_dir, fs::copy_options::recursive);
    };
    CrashAtDurableStepForTesting(0);
    { EventRun run(m_dir); }
    const uint64_t steps = DurableStepsForTesting();
    ASSERT_GE(steps, 4u) << "keeping the line aside, cutting the record and the session line";

    for (uint64_t n = 1; n <= steps; ++n) {
        for (uint64_t k = 1;; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(n) + ", then at step " + std::to_string(k));
            restore();
            ASSERT_TRUE(KilledAt(n, kStartBody, m_dir));
            const int code = CrashChildExitCode(k, kStartBody, m_dir);
            ASSERT_TRUE(code == kCrashExitCode || code == 0) << "the child ended with " << code;
            DrawOnceAndClose();
            ExpectSealedOnce(torn, SealedTailReport(3, torn.size()));
            if (HasFailure()) return;
            if (code == 0) break;
        }
    }
}

// The record deleted while the program runs: the next line it writes follows the run's session line
// again, saying so; the operator is told once; the checker names the restart as the one problem and
// replays what it can, calling nothing it cannot replay correct.
TEST_F(RecordSealTest, ARecordDeletedWhileTheProgramRunsStartsAgainAndIsCheckedForWhatItHolds) {
    struct Case {
        const char* what;
        int drawsBefore;   // in the run, before the record goes
        bool importAfter;  // a new list put in place after it went, before the first draw
        size_t draws;      // in the new record
        size_t drawsOk;    // of them, replayed and correct
    };
    const Case cases[] = {
        {"after a draw: the earlier winners are not in the new record", 1, false, 3, 0},
        {"before the first draw: every draw is replayed", 0, false, 3, 3},
        {"before an import and the first draw", 0, true, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFolder();
        {
            EventRun run(m_dir);
            for (int i = 0; i < c.drawsBefore; ++i) run.Draw();
            ASSERT_TRUE(fs::remove(AuditLog::RecordPath(m_dir)));
            if (c.importAfter) {
                ImportedList list;
                list.fileBytes = List('Q');
                list.entryCount = 30;
                ASSERT_TRUE(run.event.ImportList(list).imported);
            }
            run.Draw();
            EXPECT_EQ(run.event.TakeRecordNotice(), std::string(kRecordRestartedNotice));
            run.Draw();
            EXPECT_FALSE(run.event.TakeRecordNotice().has_value()) << "told once";
            run.Close();
        }
        // The event goes on in a later run.
        {
            EventRun run(m_dir);
            run.Draw();
            run.Close();
        }
        const JsonParseResult first = ParseJson(Record().substr(0, Record().find('\n')));
        ASSERT_TRUE(first.value);
        EXPECT_EQ(first.value->Find("recordRestarted")->boolean, true);
        EXPECT_EQ(first.value->Find("winnersBefore")->AsUnsigned(), 2u * c.drawsBefore);

        const EventVerdict verdict = VerifyEvent(m_dir);
        ASSERT_EQ(verdict.findings.size(), 1u) << Report(verdict);
        EXPECT_EQ(verdict.findings[0].fault, AuditFault::RecordRestarted);
        EXPECT_EQ(verdict.findings[0].line, 1u);
        EXPECT_FALSE(verdict.ok);
        EXPECT_EQ(verdict.draws, c.draws) << Report(verdict);
        EXPECT_EQ(verdict.drawsOk, c.drawsOk) << Report(verdict);
        EXPECT_EQ(Report(verdict).find("抽奖结果.txt无法与记录核对") != std::string::npos,
                  c.drawsOk != c.draws)
            << Report(verdict);
    }
}

}  // namespace
}  // namespace korvani
