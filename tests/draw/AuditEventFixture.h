#pragma once

// Runs whole events in a scratch folder the way the program does: each ProgramRun loads the list,
// answers the resume question, writes its session line (naming the results file as it found it),
// and each draw goes through the draw cycle with its audit line (naming the results file as the
// draw leaves it), results log and progress, as the end of a draw writes them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "draw/AuditLog.h"
#include "draw/AuditRecord.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/EventVerifier.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {

class ProgramRun {
public:
    // `answer` is given when 进度.a exists: Continued or StartedAfresh.
    ProgramRun(const std::filesystem::path& dir, ResumeChoice answer, bool allowRepeat, uint32_t clockStart)
        : m_dir(dir), m_ini(dir / "peizhi.a"), m_audit(dir), m_clock(clockStart) {
        m_model.allowRepeat = allowRepeat;
        // 特等奖: 3 winners one at a time; 一等奖: 6 winners two at a time.
        m_model.tiers[0].quota = "3";
        m_model.tiers[0].perDraw = "1";
        m_model.tiers[1].quota = "6";
        m_model.tiers[1].perDraw = "2";
        m_audit.SetTimeSource([] { return std::string("2026-12-16T14:03:05.123+08:00"); });

        const std::filesystem::path list = ParticipantListPath(dir);
        EXPECT_TRUE(LoadPoolFromFile(m_pool, list));
        SessionFacts facts;
        facts.version = std::string(ProgramVersion());
        facts.listSha256 = FileSha256Hex(list).value_or("");
        facts.listCount = m_pool.Count();
        facts.allowRepeat = allowRepeat;
        facts.resultsSha256 = Sha256Hex(ReadWholeFile(DrawRecords::ResultsLogPath(dir)).value_or(""));
        if (ProgressFileExists(dir)) {
            facts.resume = answer;
            if (answer == ResumeChoice::Continued) {
                m_records.ResumeFromDisk(dir, m_ini, m_state, m_pool, allowRepeat);
                facts.progressSha256 = Sha256Hex(m_records.ResumedProgress());
                facts.progressLines = SplitProgressLines(m_records.ResumedProgress()).size();
            }
        }
        EXPECT_TRUE(m_audit.AppendSession(facts));
    }

    SettingsModel& Model() { return m_model; }
    const ParticipantPool& Pool() const { return m_pool; }

    // One draw of tier k, stopped after a few frames; returns its winners (GBK).
    std::vector<std::string> Draw(int k, uint32_t stopAfterMs) {
        const std::string text = m_model.tiers[static_cast<size_t>(k - 1)].name;
        EXPECT_FALSE(SelectTier(m_state, m_model, text).refusal);
        EXPECT_EQ(m_cycle.Start(text).phase, DrawPhase::Rolling);
        m_clock.Advance(30);
        m_cycle.NextFrame(text);
        m_cycle.Stop();
        m_clock.Advance(stopAfterMs);
        const FrameOutcome frame = m_cycle.NextFrame(text);
        EXPECT_EQ(frame.kind, FrameKind::Selection);
        m_cycle.FinishCelebration();
        std::optional<DrawFacts> facts = m_cycle.TakeDrawFacts();
        EXPECT_TRUE(facts.has_value());
        if (facts) {
            facts->resultsSha256 = Sha256Hex(m_records.ResultsText());
            EXPECT_TRUE(m_audit.AppendDraw(*facts));
        }
        EXPECT_TRUE(m_records.WriteResultsLog(m_dir));
        EXPECT_TRUE(m_records.WriteProgress(m_dir, m_ini, m_state));
        return frame.selection.winners;
    }

    // A winner gives the prize up: the results log gets its forfeit line and the record a forfeit,
    // naming the whole results line as the program does, or only the typed text as earlier versions
    // did.
    void Forfeit(const std::string& gbkText, bool recordWholeLine = false) {
        const std::string line = Gbk("（") + gbkText + Gbk("---放弃领奖）");
        m_records.AppendResultsText(line + "\r\n");
        EXPECT_TRUE(m_records.WriteResultsLog(m_dir));
        EXPECT_TRUE(
            m_audit.AppendForfeit(recordWholeLine ? line : gbkText, Sha256Hex(m_records.ResultsText())));
    }

    // A confirmed exit saves the progress.
    void Exit() { EXPECT_TRUE(m_records.WriteProgress(m_dir, m_ini, m_state)); }

private:
    std::filesystem::path m_dir;
    IniFile m_ini;
    SettingsModel m_model;
    DrawState m_state;
    DrawRecords m_records;
    ParticipantPool m_pool;
    AuditLog m_audit;
    ManualClock m_clock;
    DrawCycle m_cycle{m_pool, m_model, m_state, m_records, m_clock, 1000};
};

class AuditEventFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = std::filesystem::temp_directory_path() /
                 ("korvani_audit_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        m_dir = m_root / "event";
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    static void WriteList(const std::filesystem::path& dir, const std::vector<std::string>& entries) {
        std::string bytes;
        for (const std::string& entry : entries) bytes += entry + "\r\n";
        ASSERT_TRUE(WriteFileAtomic(ParticipantListPath(dir), bytes));
    }

    std::filesystem::path RecordFile() const { return AuditLog::RecordPath(m_dir); }

    // The record's lines without their LF.
    static std::vector<std::string> RecordLines(const std::filesystem::path& dir) {
        const std::string bytes = ReadWholeFile(AuditLog::RecordPath(dir)).value_or("");
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    static bool HasFinding(const EventVerdict& verdict, size_t line, AuditFault fault) {
        for (const AuditFinding& finding : verdict.findings) {
            if (finding.line == line && finding.fault == fault) return true;
        }
        return false;
    }

    static std::string Describe(const EventVerdict& verdict) {
        std::string text;
        for (const std::string& line : verdict.report) text += line + "\n";
        return text;
    }

    std::filesystem::path m_root;
    std::filesystem::path m_dir;
};

}  // namespace korvani
