/*
 * Tests how drawn winners reach the disk and come back after a restart. DrawRecords gathers the
 * results log and the list of winners in memory and writes them with the tier counts, either
 * through WriteResultsLog and WriteProgress or as one set through CommitDrawFiles. ResumeFromDisk
 * goes the other way: it loads counts, log and progress list and takes earlier winners out of the
 * pool. In a fresh run KeepEarlierResults sets an old log aside, and CommitDrawFiles holds back
 * while that has failed. Files are compared byte for byte in a folder made for the test.
 */
#include "draw/DrawRecords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "draw/ArchiveName.h"
#include "draw/DrawCycle.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "draw/Sha256.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/JointCommit.h"

namespace korvani {
namespace {

class DrawRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process number and test name keep test programs running at the same time out of each
        // other's folders. The folder is cleared first, as a process number can come round again
        // after a run that left files behind.
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_draw_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path ResultsFile() const { return m_dir / u8"抽奖结果.txt"; }
    std::filesystem::path ProgressFile() const { return m_dir / u8"进度.a"; }
    std::filesystem::path ConfigFile() const { return m_dir / "peizhi.a"; }
    // Gives "<missing>" when the file cannot be read, so absence can be compared like any other
    // content and an empty file stays different from none.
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
    // NextFrame has already put the winners into records and raised the counts in state; these two
    // calls carry that memory to disk before the celebration ends.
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
    // Both files are built from the same winners: the log names the tier on each line, while the
    // progress file holds the bare entries, which a resume compares with the pool.
    for (const std::string& winner : winners) {
        results += winner + "  ------  " + tier + "\r\n";
        progress += winner + "\r\n";
    }
    EXPECT_EQ(Bytes(ResultsFile()), results);
    EXPECT_EQ(Bytes(ProgressFile()), progress);
    EXPECT_EQ(records.ResultsText(), results);

    const std::string config = Bytes(ConfigFile());
    // The counts of all tiers are written in order, zeros included. Tier 2 stands at 4 after two
    // draws of two.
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

    // The failed writes must not have emptied the list of winners, or A would be lost from the
    // files once the folder exists.
    records.AppendResult("B", "T");
    records.AddNewWinner("B");
    state.drawnCount[0] = 2;
    std::filesystem::create_directories(missing);
    EXPECT_TRUE(records.WriteResultsLog(missing));
    EXPECT_TRUE(records.WriteProgress(missing, ini, state));
    EXPECT_EQ(Bytes(missing / u8"抽奖结果.txt"), "A  ------  T\r\nB  ------  T\r\n");
    EXPECT_EQ(Bytes(missing / u8"进度.a"), "A\r\nB\r\n");
    // Counts are written as totals from state, so the missed write of 1 needs no catching up.
    EXPECT_EQ(ini.ReadSetting("jindu", Gbk("计数1")), "2");
}

TEST_F(DrawRecordsTest, ForfeitLinesGoToTheLogOnly) {
    DrawRecords records;
    records.AppendResult("A", "T");
    records.AddNewWinner("A");
    const std::string forfeit = Gbk("（A---放弃领奖）") + "\r\n";
    // A forfeited prize is noted in the log, but A stays in the progress list, so a resume without
    // repeats still takes the entry out of the pool.
    records.AppendResultsText(forfeit);
    ASSERT_TRUE(records.WriteResultsLog(m_dir));
    EXPECT_EQ(Bytes(ResultsFile()), "A  ------  T\r\n" + forfeit);
    EXPECT_EQ(records.ProgressFileText(), "A\r\n");
}

TEST_F(DrawRecordsTest, ResumeRestoresCountsLogAndPool) {
    // Tier 1 has a plain number, tier 3 full-width digits and tier 8 text that is no number; the
    // other tiers have no key. They are read as 2, 12, 0 and 0.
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
    // Returns the number of entries taken out of the pool, two here. The last argument is the
    // repeat setting; false means earlier winners are removed.
    EXPECT_EQ(records.ResumeFromDisk(m_dir, ini, state, pool, false), 2u);

    EXPECT_EQ(Entries(pool), (std::vector<std::string>{"1001", "1003", "1005"}));
    EXPECT_EQ(state.drawnCount, (std::array<int32_t, kTierCount>{2, 0, 12, 0, 0, 0, 0, 0}));
    EXPECT_EQ(records.ResultsText(), earlier);
    EXPECT_EQ(records.ResumedProgress(), "1002\r\n1004\r\n");

    // The tier continues from its count, and the files continue from where they were.
    SettingsModel model;
    model.tiers[0].quota = "5";
    SelectTier(state, model, model.tiers[0].name);
    // Two places were filled before the restart, so the tier goes on with the third.
    EXPECT_EQ(state.nextOrdinal, 3);
    ManualClock clock;
    DrawCycle cycle(pool, model, state, records, clock);
    const std::vector<std::string> winners =
        DrawAndWrite(cycle, state, model, records, ini, m_dir, model.tiers[0].name);
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(Bytes(ProgressFile()), "1002\r\n1004\r\n" + winners[0] + "\r\n");
    EXPECT_EQ(Bytes(ResultsFile()), earlier + winners[0] + "  ------  " + model.tiers[0].name + "\r\n");
    EXPECT_EQ(ini.ReadSetting("jindu", Gbk("计数1")), "3");
    // The full-width value comes back as plain digits, because the counts are written from the
    // numbers in state and not copied from the old text.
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
    // The length is given because the bytes include a zero, at which a string built from the bare
    // literal would end.
    const std::string binary("\xFF\xFE\x00\x01z", 5);
    // Lines end at CR LF and not at a lone CR, so "A\rB" is one entry and the separate A and B
    // stay. A last line without CR LF still counts and gets one added; otherwise the next winner W
    // would be joined to it as "BW". A line takes out at most one equal entry: two lines of A
    // reduce three to one. Empty and unmatched lines remove nothing but stay in the text.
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
    // With the repeat setting true, earlier winners may win again and nothing is removed. Their
    // lines are still loaded, since the next write must contain them too.
    EXPECT_EQ(records.ResumeFromDisk(m_dir, ini, state, pool, true), 0u);
    EXPECT_EQ(Entries(pool), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(records.ResumedProgress(), "A\r\nB\r\n");
}

TEST_F(DrawRecordsTest, ProgressFileMustBeAFile) {
    EXPECT_FALSE(ProgressFileExists(m_dir));
    // A folder of the same name does not count as saved progress, while the empty file written
    // further down does.
    std::filesystem::create_directories(ProgressFile());
    EXPECT_FALSE(ProgressFileExists(m_dir));
    std::filesystem::remove(ProgressFile());
    ASSERT_TRUE(WriteFileAtomic(ProgressFile(), ""));
    EXPECT_TRUE(ProgressFileExists(m_dir));
}

// One draw's commit: the log, the list of winners and the count that changed, with every other
// byte of the configuration file kept and the configuration read back at once.
TEST_F(DrawRecordsTest, ACommitWritesTheThreeFilesWithOnlyTheChangedCount) {
    const std::string config = Gbk("[zbt]\r\nzbt=某公司\r\n[jindu]\r\n计数1=0\r\n; kept\r\n");
    ASSERT_TRUE(WriteFileAtomic(ConfigFile(), config));
    IniFile ini(ConfigFile());
    DrawState state;
    DrawRecords records;
    state.drawnCount[1] = 2;
    for (const char* winner : {"P1", "P2"}) {
        records.AppendResult(winner, Gbk("一等奖"));
        records.AddNewWinner(winner);
    }
    const DrawRecords::CommitOutcome outcome = records.CommitDrawFiles(m_dir, ini, state);
    EXPECT_FALSE(outcome.resultsFailed);
    EXPECT_FALSE(outcome.progressFailed);
    EXPECT_EQ(Bytes(ResultsFile()), Gbk("P1  ------  一等奖\r\nP2  ------  一等奖\r\n"));
    EXPECT_EQ(Bytes(ProgressFile()), "P1\r\nP2\r\n");
    // The seven missing counts go directly after the existing one and before the comment line, and
    // the [zbt] section keeps its bytes.
    EXPECT_EQ(Bytes(ConfigFile()), Gbk("[zbt]\r\nzbt=某公司\r\n[jindu]\r\n计数1=0\r\n计数2=2\r\n"
                                       "计数3=0\r\n计数4=0\r\n计数5=0\r\n计数6=0\r\n计数7=0\r\n"
                                       "计数8=0\r\n; kept\r\n"));
    EXPECT_EQ(ini.ReadSetting("jindu", Gbk("计数2")), "2");
    // Three entries mean that the commit left no temporary file in the folder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir)) ++files;
    EXPECT_EQ(files, 3u);

    // A second draw rewrites only what changed; the configuration file keeps its bytes otherwise.
    state.drawnCount[1] = 3;
    records.AppendResult("P3", Gbk("一等奖"));
    records.AddNewWinner("P3");
    EXPECT_FALSE(records.CommitDrawFiles(m_dir, ini, state).progressFailed);
    std::string expected = Bytes(ConfigFile());
    EXPECT_NE(expected.find(Gbk("计数2=3\r\n")), std::string::npos);
    EXPECT_EQ(ini.ReadSetting("jindu", Gbk("计数2")), "3");
    EXPECT_EQ(Bytes(ProgressFile()), "P1\r\nP2\r\nP3\r\n");
}

// Files this run wrote are extended by a draw's lines, not rewritten; a file changed by anyone else
// since (an editor, a copy put back) is given whole again, so the files always hold what memory does.
// The results' hash follows every line.
TEST_F(DrawRecordsTest, LaterCommitsExtendTheFilesUnlessSomebodyElseChangedThem) {
    IniFile ini(ConfigFile());
    DrawState state;
    DrawRecords records;
    // Commits one winner and checks both files against the texts in memory. The stored digest is
    // compared with one computed from the whole text, which shows whether the added lines all went
    // into it.
    const auto draw = [&](const std::string& winner) {
        records.AppendResult(winner, Gbk("一等奖"));
        records.AddNewWinner(winner);
        ++state.drawnCount[1];
        EXPECT_FALSE(records.CommitDrawFiles(m_dir, ini, state).Failed());
        EXPECT_EQ(Bytes(ResultsFile()), records.ResultsText());
        EXPECT_EQ(Bytes(ProgressFile()), records.ProgressFileText());
        EXPECT_EQ(records.ResultsSha256(), Sha256Hex(records.ResultsText()));
    };
    // The inode tells an extended file from a replaced one: appending keeps it, while putting a
    // new file in its place brings another.
    const auto inode = [](const std::filesystem::path& path) {
        FileStamp stamp;
        EXPECT_EQ(TakeFileStamp(path, stamp), StampResult::Present);
        return stamp.inode;
    };
    draw("P1");
    const uint64_t resultsInode = inode(ResultsFile());
    draw("P2");
    // This line enters the log between two commits, so the next commit must write and hash it
    // along with its own winner.
    records.AppendResultsText(Gbk("（P1---放弃领奖）\r\n"));
    draw("P3");
    EXPECT_EQ(inode(ResultsFile()), resultsInode) << "the results were rewritten, not extended";

    // Changed outside, longer and shorter: the next commit puts back exactly what memory holds.
    for (const std::string& outside : {Bytes(ResultsFile()) + "junk\r\n", std::string("P")}) {
        // Both texts of the loop are built before its first pass, so the junk variant starts from
        // the file as the third draw left it. The temporary stream closes at the end of the
        // statement, which puts the bytes into the file before the commit looks at it.
        std::ofstream(ResultsFile(), std::ios::binary | std::ios::trunc) << outside;
        std::ofstream(ProgressFile(), std::ios::binary | std::ios::app) << "X\r\n";
        draw("P" + std::to_string(state.drawnCount[1] + 1));
    }

    // A resumed run extends what it read.
    DrawRecords resumed;
    DrawState resumedState;
    ParticipantPool pool;
    resumed.ResumeFromDisk(m_dir, ini, resumedState, pool, true);
    EXPECT_EQ(resumed.ResultsSha256(), Sha256Hex(Bytes(ResultsFile())));
    const uint64_t before = inode(ResultsFile());
    resumed.AppendResult("Q1", Gbk("一等奖"));
    resumed.AddNewWinner("Q1");
    ++resumedState.drawnCount[1];
    EXPECT_FALSE(resumed.CommitDrawFiles(m_dir, ini, resumedState).Failed());
    // The first commit after a resume appends as well: the file just read counts as known, so it
    // is not replaced.
    EXPECT_EQ(inode(ResultsFile()), before);
    EXPECT_EQ(Bytes(ResultsFile()), resumed.ResultsText());
    EXPECT_EQ(Bytes(ProgressFile()), resumed.ProgressFileText());
}

// One of the three files blocked by a folder of the same name, with what the commit must report
// and leave behind.
struct BlockedCase {
    const char* name;
    const char* blocked;  // the file made a folder
    bool resultsFailed;
    bool progressFailed;
    bool textsWritten;  // 抽奖结果.txt and 进度.a hold the new texts
};

// A file that cannot be written holds the others back (the set is all or nothing) and is the one
// named; the configuration file alone cannot hold back the winners, which matter more.
TEST_F(DrawRecordsTest, AFileThatCannotBeWrittenHoldsTheSetBackAndIsNamed) {
    // A blocked configuration file is reported through progressFailed even though both texts are
    // written, since the counts are part of the progress. With one of the two texts blocked, the
    // other is not written either.
    const std::vector<BlockedCase> cases = {
        {"results log", "抽奖结果.txt", true, false, false},
        {"progress file", "进度.a", false, true, false},
        {"configuration file", "peizhi.a", false, true, true},
    };
    for (const BlockedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir);
        // The inner folder makes the blocking folder non-empty, so a plain remove cannot clear it
        // away. A check further down makes sure it is still there.
        std::filesystem::create_directories(m_dir / PathFromText(c.blocked) / "inner");
        IniFile ini(ConfigFile());
        DrawState state;
        DrawRecords records;
        state.drawnCount[0] = 1;
        records.AppendResult("A", "T");
        records.AddNewWinner("A");
        const DrawRecords::CommitOutcome outcome = records.CommitDrawFiles(m_dir, ini, state);
        EXPECT_EQ(outcome.resultsFailed, c.resultsFailed);
        EXPECT_EQ(outcome.progressFailed, c.progressFailed);
        if (std::string(c.blocked) != "抽奖结果.txt") {
            EXPECT_EQ(Bytes(ResultsFile()), c.textsWritten ? "A  ------  T\r\n" : "<missing>");
        }
        if (std::string(c.blocked) != "进度.a") {
            EXPECT_EQ(Bytes(ProgressFile()), c.textsWritten ? "A\r\n" : "<missing>");
        }
        EXPECT_TRUE(std::filesystem::is_directory(m_dir / PathFromText(c.blocked) / "inner"));
        // There is nothing to remove, because a commit that fails has to clear its own
        // temporaries.
        EXPECT_EQ(RemoveStaleTemporaries(m_dir), 0u);
    }
}

// kept says whether a draw may replace the log, so it is also true when there was nothing to copy.
struct KeepCase {
    const char* name;
    std::optional<std::string> results;  // nothing: no results file
    bool folderInTheWay;                 // a file where 历史抽奖记录 should be
    bool besideInTheWay;                 // a folder where the copy beside the results would go
    bool kept;
    bool copied;        // into the archive folder
    bool copiedBeside;  // beside the results file instead
};

// A fresh run copies the results it did not write aside before its first draw replaces them.
TEST_F(DrawRecordsTest, AFreshRunKeepsTheEarlierResultsAside) {
    const LocalDateTime when{2024, 3, 5, 14, 7, 9};
    // The archive folder is tried first, then the place beside the log; a missing or empty log
    // needs no copy. The row with both places blocked must stay last, because the checks after the
    // loop use the folder as it leaves it.
    const std::vector<KeepCase> cases = {
        {"no results file", std::nullopt, false, false, true, false, false},
        {"empty results file", "", false, false, true, false, false},
        {"earlier winners", "A  ------  T\r\n", false, false, true, true, false},
        {"no archive folder: kept beside", "A  ------  T\r\n", true, false, true, false, true},
        {"no place for the copy", "A  ------  T\r\n", true, true, false, false, false},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        if (c.results) {
            ASSERT_TRUE(WriteFileAtomic(ResultsFile(), *c.results));
        }
        if (c.folderInTheWay) {
            ASSERT_TRUE(WriteFileAtomic(ArchiveFolder(m_dir), "x"));
        }
        const std::filesystem::path beside = m_dir / PathFromText(ArchiveFileName(when));
        if (c.besideInTheWay) std::filesystem::create_directories(beside / "inner");
        DrawRecords records;
        EXPECT_FALSE(records.EarlierResultsKept());
        EXPECT_EQ(records.KeepEarlierResults(m_dir, when), c.kept);
        EXPECT_EQ(records.EarlierResultsKept(), c.kept);
        EXPECT_EQ(Bytes(ArchivePath(m_dir, when)), c.copied ? *c.results : "<missing>");
        if (!c.besideInTheWay) {
            EXPECT_EQ(Bytes(beside), c.copiedBeside ? *c.results : "<missing>");
        }
        // The results are copied, not moved, so the log stays in place until a commit replaces it.
        EXPECT_EQ(Bytes(ResultsFile()), c.results.value_or("<missing>"));
    }

    // The copy that could not be made (the last case) is tried again before the first draw
    // replaces the file; while it cannot be made, the file is not replaced.
    IniFile ini(ConfigFile());
    DrawState state;
    DrawRecords records;
    ASSERT_FALSE(records.KeepEarlierResults(m_dir, when));
    records.AppendResult("B", "T");
    records.AddNewWinner("B");
    state.drawnCount[0] = 1;
    // With the old log still not set aside, the commit replaces nothing. The progress file is held
    // back too, so log and progress do not disagree.
    EXPECT_TRUE(records.CommitDrawFiles(m_dir, ini, state).resultsFailed);
    EXPECT_EQ(Bytes(ResultsFile()), "A  ------  T\r\n");
    EXPECT_EQ(Bytes(ProgressFile()), "<missing>");
    // Frees the name for the archive folder. The same records object still holds B, so the next
    // commit can make the copy first and then write the new log.
    std::filesystem::remove(ArchiveFolder(m_dir));
    EXPECT_FALSE(records.CommitDrawFiles(m_dir, ini, state).resultsFailed);
    EXPECT_TRUE(records.EarlierResultsKept());
    // CommitDrawFiles is given no time, so the name of the copy comes from the time passed to
    // KeepEarlierResults.
    EXPECT_EQ(Bytes(ArchivePath(m_dir, when)), "A  ------  T\r\n");
    EXPECT_EQ(Bytes(ResultsFile()), "B  ------  T\r\n");
}

}  // namespace
}  // namespace korvani
