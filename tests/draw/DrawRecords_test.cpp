#include "draw/DrawRecords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "draw/DrawCycle.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

class DrawRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_draw_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path ResultsFile() const { return m_dir / "抽奖结果.txt"; }
    std::filesystem::path ProgressFile() const { return m_dir / "进度.a"; }
    std::filesystem::path ConfigFile() const { return m_dir / "peizhi.a"; }
    static std::string Bytes(const std::filesystem::path& file) {
        return ReadWholeFile(file).value_or("<missing>");
    }

    static void FillPool(ParticipantPool& pool, const std::vector<std::string>& entries) {
        for (const std::string& entry : entries) pool.Append(entry);
    }
    static std::vector<std::string> Entries(const ParticipantPool& pool) {
        std::vector<std::string> entries;
        for (size_t p = 0; p < pool.Count(); ++p) entries.emplace_back(pool.EntryAt(p));
        return entries;
    }

    std::filesystem::path m_dir;
};

// Runs one draw of the chosen tier and the end steps' writes.
std::vector<std::string> DrawAndWrite(DrawCycle& cycle, DrawState& state, const SettingsModel& model,
                                      DrawRecords& records, IniFile& ini, const std::filesystem::path& dir,
                                      const std::string& tierText) {
    SelectTier(state, model, tierText);
    EXPECT_EQ(cycle.Start(tierText).phase, DrawPhase::Rolling);
    cycle.NextFrame(tierText);
    cycle.Stop();
    FrameOutcome frame = cycle.NextFrame(tierText);
    EXPECT_TRUE(records.WriteResultsLog(dir));
    EXPECT_TRUE(records.WriteProgress(dir, ini, state));
    cycle.FinishCelebration();
    return frame.selection.winners;
}

TEST_F(DrawRecordsTest, TwoDrawsWriteTheLogTheProgressAndTheCounts) {
    SettingsModel model;
    model.tiers[1].quota = "10";
    model.tiers[1].perDraw = "2";
    DrawState state;
    DrawRecords records;
    ParticipantPool pool;
    FillPool(pool, {"1001", "1002", "1003", Gbk("张三"), "1005", "1006"});
    ManualClock clock(5000);
    IniFile ini(ConfigFile());
    // Old files of a run that was not continued are replaced.
    ASSERT_TRUE(WriteFileAtomic(ResultsFile(), "old results\r\n"));
    ASSERT_TRUE(WriteFileAtomic(ProgressFile(), "old\r\n"));
    DrawCycle cycle(pool, model, state, records, clock);

    const std::string tier = Gbk("一等奖");
    std::vector<std::string> winners = DrawAndWrite(cycle, state, model, records, ini, m_dir, tier);
    clock.Advance(777);
    const std::vector<std::string> second = DrawAndWrite(cycle, state, model, records, ini, m_dir, tier);
    winners.insert(winners.end(), second.begin(), second.end());
    ASSERT_EQ(winners.size(), 4u);

    std::string results;
    std::string progress;
    for (const std::string& winner : winners) {
        results += winner + "  ------  " + tier + "\r\n";
        progress += winner + "\r\n";
    }
    EXPECT_EQ(Bytes(ResultsFile()), results);
    EXPECT_EQ(Bytes(ProgressFile()), progress);
    EXPECT_EQ(records.ResultsText(), results);

    const std::string config = Bytes(ConfigFile());
    std::string counts = "[jindu]\r\n";
    for (int k = 1; k <= kTierCount; ++k)
        counts += Gbk("计数" + std::to_string(k)) + (k == 2 ? "=4" : "=0") + "\r\n";
    EXPECT_NE(config.find(counts), std::string::npos) << config;
}

TEST_F(DrawRecordsTest, FailedWritesReportAndKeepTheWinnersForTheNextWrite) {
    DrawRecords records;
    DrawState state;
    state.drawnCount[0] = 1;
    records.AppendResult("A", "T");
    records.AddNewWinner("A");
    const std::filesystem::path missing = m_dir / "gone";
    IniFile ini(missing / "peizhi.a");
    EXPECT_FALSE(records.WriteResultsLog(missing));
    EXPECT_FALSE(records.WriteProgress(missing, ini, state));

    records.AppendResult("B", "T");
    records.AddNewWinner("B");
    state.drawnCount[0] = 2;
    std::filesystem::create_directories(missing);
    EXPECT_TRUE(records.WriteResultsLog(missing));
    EXPECT_TRUE(records.WriteProgress(missing, ini, state));
    EXPECT_EQ(Bytes(missing / "抽奖结果.txt"), "A  ------  T\r\nB  ------  T\r\n");
    EXPECT_EQ(Bytes(missing / "进度.a"), "A\r\nB\r\n");
    EXPECT_EQ(ini.ReadSetting("jindu", Gbk("计数1")), "2");
}

TEST_F(DrawRecordsTest, ForfeitLinesGoToTheLogOnly) {
    DrawRecords records;
    records.AppendResult("A", "T");
    records.AddNewWinner("A");
    const std::string forfeit = Gbk("（A---放弃领奖）") + "\r\n";
    records.AppendResultsText(forfeit);
    ASSERT_TRUE(records.WriteResultsLog(m_dir));
    EXPECT_EQ(Bytes(ResultsFile()), "A  ------  T\r\n" + forfeit);
    EXPECT_EQ(records.ProgressFileText(), "A\r\n");
}

TEST_F(DrawRecordsTest, ResumeRestoresCountsLogAndPool) {
    ASSERT_TRUE(WriteFileAtomic(ConfigFile(), "[zbt]\r\nfbt=x\r\n[jindu]\r\n" + Gbk("计数1") + "=2\r\n" +
                                                  Gbk("计数3") + "=" + Gbk("１２") + "\r\n" + Gbk("计数8") +
                                                  "=abc\r\n"));
    const std::string earlier = "1002  ------  T\r\n1004  ------  T\r\n";
    ASSERT_TRUE(WriteFileAtomic(ResultsFile(), earlier));
    ASSERT_TRUE(WriteFileAtomic(ProgressFile(), "1002\r\n1004\r\n"));
    ASSERT_TRUE(ProgressFileExists(m_dir));

    IniFile ini(ConfigFile());
    DrawState state;
    DrawRecords records;
    ParticipantPool pool;
    FillPool(pool, {"1001", "1002", "1003", "1004", "1005"});
    EXPECT_EQ(records.ResumeFromDisk(m_dir, ini, state, pool, false), 2u);

    EXPECT_EQ(Entries(pool), (std::vector<std::string>{"1001", "1003", "1005"}));
    EXPECT_EQ(state.drawnCount, (std::array<int32_t, kTierCount>{2, 0, 12, 0, 0, 0, 0, 0}));
    EXPECT_EQ(records.ResultsText(), earlier);
    EXPECT_EQ(records.ResumedProgress(), "1002\r\n1004\r\n");

    // The tier continues from its count, and the files continue from where they were.
    SettingsModel model;
    model.tiers[0].quota = "5";
    SelectTier(state, model, model.tiers[0].name);
    EXPECT_EQ(state.nextOrdinal, 3);
    ManualClock clock;
    DrawCycle cycle(pool, model, state, records, clock);
    const std::vector<std::string> winners =
        DrawAndWrite(cycle, state, model, records, ini, m_dir, model.tiers[0].name);
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(Bytes(ProgressFile()), "1002\r\n1004\r\n" + winners[0] + "\r\n");
    EXPECT_EQ(Bytes(ResultsFile()), earlier + winners[0] + "  ------  " + model.tiers[0].name + "\r\n");
    EXPECT_EQ(ini.ReadSetting("jindu", Gbk("计数1")), "3");
    EXPECT_EQ(ini.ReadSetting("jindu", Gbk("计数3")), "12");
    EXPECT_EQ(ini.ReadSetting("zbt", "fbt"), "x");
}

TEST_F(DrawRecordsTest, ResumeReadsOddProgressFilesLineByLine) {
    struct Case {
        const char* what;
        std::string progress;
        std::vector<std::string> pool;
        std::vector<std::string> left;
        std::string resumed;  // the list the next write starts from
    };
    const std::string binary("\xFF\xFE\x00\x01z", 5);
    const Case cases[] = {
        {"lone CRs belong to their line",
         "A\rB\r\nC\r\n",
         {"A", "B", "A\rB", "C", "A\r"},
         {"A", "B", "A\r"},
         "A\rB\r\nC\r\n"},
        {"no final CR LF", "A\r\nB", {"A", "B", "C"}, {"C"}, "A\r\nB\r\n"},
        {"ends in a lone CR", "A\r\nB\r", {"A", "B", "B\r"}, {"B"}, "A\r\nB\r\r\n"},
        {"empty lines remove nothing", "\r\n\r\nA\r\n\r\n", {"A", "B"}, {"B"}, "\r\n\r\nA\r\n\r\n"},
        {"binary bytes", binary + "\r\nA\r\n", {binary, "A", "B"}, {"B"}, binary + "\r\nA\r\n"},
        {"one entry per line among duplicates",
         "A\r\nB\r\n",
         {"A", "A", "B", "A", "B"},
         {"A", "A", "B"},
         "A\r\nB\r\n"},
        {"a line listed twice removes two", "A\r\nA\r\n", {"A", "A", "A", "C"}, {"A", "C"}, "A\r\nA\r\n"},
        {"lines missing from the pool", "X\r\nA\r\n", {"A", "B"}, {"B"}, "X\r\nA\r\n"},
        {"empty file", "", {"A"}, {"A"}, ""},
        {"only CR LF", "\r\n", {"A"}, {"A"}, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileAtomic(ProgressFile(), c.progress));
        std::filesystem::remove(ResultsFile());
        IniFile ini(ConfigFile());
        DrawState state;
        DrawRecords records;
        ParticipantPool pool;
        FillPool(pool, c.pool);
        records.ResumeFromDisk(m_dir, ini, state, pool, false);
        EXPECT_EQ(Entries(pool), c.left);
        EXPECT_EQ(records.ResultsText(), "");
        EXPECT_EQ(state.drawnCount, (std::array<int32_t, kTierCount>{}));

        records.AddNewWinner("W");
        EXPECT_EQ(records.ProgressFileText(), c.resumed + "W\r\n");
    }
}

TEST_F(DrawRecordsTest, ResumeWithRepeatsLeavesThePoolWhole) {
    ASSERT_TRUE(WriteFileAtomic(ProgressFile(), "A\r\nB\r\n"));
    IniFile ini(ConfigFile());
    DrawState state;
    DrawRecords records;
    ParticipantPool pool;
    FillPool(pool, {"A", "B", "C"});
    EXPECT_EQ(records.ResumeFromDisk(m_dir, ini, state, pool, true), 0u);
    EXPECT_EQ(Entries(pool), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(records.ResumedProgress(), "A\r\nB\r\n");
}

TEST_F(DrawRecordsTest, ProgressFileMustBeAFile) {
    EXPECT_FALSE(ProgressFileExists(m_dir));
    std::filesystem::create_directories(ProgressFile());
    EXPECT_FALSE(ProgressFileExists(m_dir));
    std::filesystem::remove(ProgressFile());
    ASSERT_TRUE(WriteFileAtomic(ProgressFile(), ""));
    EXPECT_TRUE(ProgressFileExists(m_dir));
}

}  // namespace
}  // namespace korvani
