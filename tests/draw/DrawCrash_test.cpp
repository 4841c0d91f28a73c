// Kills the program at every fsync and rename of a run (the start-up, two draws, the shutdown) and
// checks what the next start finds: every earlier winner still in the results file, the progress
// file listing exactly the winners of the results file, counts that agree with both, nobody in the
// pool who won, no stray file of ours, and a configuration file with its keys intact.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "KillAtStep.h"
#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/SettingsModel.h"
#include "config/TextToNumber.h"
#include "draw/ArchiveName.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "draw/Shutdown.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/JointCommit.h"

namespace korvani {
namespace {

constexpr int kListSize = 40;
constexpr std::string_view kSeparator = "  ------  ";

const std::string& TierName(int tier) {
    static const std::string names[] = {Gbk("特等奖"), Gbk("一等奖")};
    return names[tier - 1];
}

// One run of the program over `dir`, with the steps the main window takes: the start-up's recovery,
// settings, pool and resume (or the fresh run's copy of earlier results), a draw of two winners for
// each of two tiers, each committed as the end of a draw commits it, and a confirmed shutdown.
void RunProgram(const std::filesystem::path& dir, int run) {
    RecoverDrawFiles(dir);
    IniFile ini(dir / "peizhi.a");
    SettingsModel model;
    LoadSettings(ini, model);
    ParticipantPool pool;
    LoadPoolFromFile(pool, dir / u8"抽奖号码库.txt");
    DrawState state;
    DrawRecords records;
    if (ProgressFileExists(dir)) {
        records.ResumeFromDisk(dir, ini, state, pool, model.allowRepeat);
    } else {
        records.KeepEarlierResults(dir, {2024, 3, 5, 9, 0, run});
    }
    ManualClock clock(static_cast<uint32_t>(1000 + 7919 * run));
    DrawCycle cycle(pool, model, state, records, clock);
    for (int tier = 1; tier <= 2; ++tier) {
        const std::string& text = TierName(tier);
        SelectTier(state, model, text);
        cycle.Start(text);
        cycle.NextFrame(text);
        cycle.Stop();
        cycle.NextFrame(text);
        records.CommitDrawFiles(dir, ini, state);
        cycle.FinishCelebration();
        clock.Advance(1234);
    }
    ClosingSettings closing;
    closing.screenWidth = 1920 + run;
    closing.screenHeight = 1080;
    SaveClosingSettings(ini, closing);
    SaveProgressAndArchive(dir, records, ini, state, {2024, 3, 5, 10, 0, run});
}

// The runs a child is killed in: run number `run` of the program, and the next start's recovery.
constexpr const char* kRunBody = "draw run";
constexpr const char* kRecoveryBody = "draw recovery";
const CrashBodyRegistration kRunInChild(kRunBody, [](const std::filesystem::path& dir, int run) {
    RunProgram(dir, run);
});
const CrashBodyRegistration kRecoveryInChild(kRecoveryBody, [](const std::filesystem::path& dir, int) {
    RecoverDrawFiles(dir);
});

class DrawCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = CrashTestFolder("korvani_crash_");
        std::filesystem::remove_all(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void FreshEvent() const {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::string list;
        for (int i = 1; i <= kListSize; ++i) list += "P" + std::to_string(1000 + i) + "\r\n";
        ASSERT_TRUE(WriteFileAtomic(m_dir / u8"抽奖号码库.txt", list));
        IniFile ini(m_dir / "peizhi.a");
        ASSERT_TRUE(ini.WriteSetting(kSectionZbt, kMainTitleKey, Gbk("某公司年会")));
        for (int tier = 1; tier <= 2; ++tier) {
            ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierNameKey(tier), TierName(tier)));
            ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierQuotaKey(tier), "30"));
            ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierPerDrawKey(tier), "2"));
        }
    }

    // A file of the folder by its name as UTF-8 text, spelled alike on every host.
    std::string Bytes(const std::string& name) const {
        return ReadWholeFile(m_dir / PathFromText(name)).value_or("");
    }

    // The checks of the next start, after its recovery. Returns the results file it found.
    std::string ExpectConsistent(const std::string& earlierResults) const {
        RecoverDrawFiles(m_dir);
        const std::string results = Bytes("抽奖结果.txt");
        EXPECT_TRUE(results.starts_with(earlierResults)) << "an earlier winner's line was lost";

        std::string progress;
        std::vector<std::string> winners;
        int perTier[2] = {0, 0};
        for (size_t begin = 0; begin < results.size();) {
            const size_t end = results.find("\r\n", begin);
            const std::string line = results.substr(begin, end - begin);
            begin = end + 2;
            const size_t cut = line.find(kSeparator);
            EXPECT_NE(cut, std::string::npos) << line;
            if (cut == std::string::npos) continue;
            winners.push_back(line.substr(0, cut));
            progress += winners.back() + "\r\n";
            const std::string tier = line.substr(cut + kSeparator.size());
            for (int k = 1; k <= 2; ++k) perTier[k - 1] += tier == TierName(k) ? 1 : 0;
        }
        EXPECT_EQ(Bytes("进度.a"), progress) << "the progress file disagrees with the results file";
        EXPECT_EQ(std::set<std::string>(winners.begin(), winners.end()).size(), winners.size())
            << "somebody won twice";

        IniFile ini(m_dir / "peizhi.a");
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(TextToInt(ini.ReadSetting(kSectionJindu, DrawnCountKey(k))), perTier[k - 1])
                << "the count of tier " << k << " disagrees with the files";
            EXPECT_EQ(ini.ReadSetting(kSectionZbt, TierNameKey(k)), TierName(k));
            EXPECT_EQ(ini.ReadSetting(kSectionZbt, TierQuotaKey(k)), "30");
        }
        EXPECT_EQ(ini.ReadSetting(kSectionZbt, kMainTitleKey), Gbk("某公司年会"));

        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir, error)) {
            const std::string name = PathText(entry.path().filename());
            EXPECT_FALSE(IsTemporaryName(name) || name == kJointCommitJournal) << "left behind: " << name;
        }

        if (ProgressFileExists(m_dir)) {
            ParticipantPool pool;
            LoadPoolFromFile(pool, m_dir / u8"抽奖号码库.txt");
            DrawRecords records;
            DrawState state;
            records.ResumeFromDisk(m_dir, ini, state, pool, false);
            EXPECT_EQ(pool.Count(), kListSize - winners.size());
            for (size_t p = 0; p < pool.Count(); ++p) {
                EXPECT_EQ(std::count(winners.begin(), winners.end(), pool.EntryAt(p)), 0)
                    << "a winner is back in the pool: " << pool.EntryAt(p);
            }
        }
        return results;
    }

    std::filesystem::path m_dir;
};

TEST_F(DrawCrashTest, AKillAtAnyStepOfARunLeavesFilesTheNextStartResumesFrom) {
    // How many durable steps a whole second run takes.
    FreshEvent();
    RunProgram(m_dir, 1);
    CrashAtDurableStepForTesting(0);
    RunProgram(m_dir, 2);
    const uint64_t steps = DurableStepsForTesting();
    ASSERT_GT(steps, 20u);

    for (uint64_t n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed at durable step " + std::to_string(n) + " of " + std::to_string(steps));
        FreshEvent();
        RunProgram(m_dir, 1);
        const std::string earlier = Bytes("抽奖结果.txt");
        ASSERT_EQ(std::count(earlier.begin(), earlier.end(), '\n'), 4);
        ASSERT_TRUE(KilledAt(n, kRunBody, m_dir, 2));
        const std::string recovered = ExpectConsistent(earlier);
        // The event goes on from there, and the run after it still agrees.
        RunProgram(m_dir, 3);
        const std::string after = ExpectConsistent(recovered);
        EXPECT_EQ(std::count(after.begin(), after.end(), '\n'),
                  std::count(recovered.begin(), recovered.end(), '\n') + 4);
        if (HasFailure()) break;
    }
}

// The very first run of an event, killed anywhere: the results of the event before it are copied
// aside before anything replaces them, and what the next start finds agrees with itself.
TEST_F(DrawCrashTest, AKillInAFreshRunNeverLosesTheResultsItDidNotWrite) {
    const std::string before = "P9999  ------  " + TierName(1) + "\r\n";
    FreshEvent();
    CrashAtDurableStepForTesting(0);
    RunProgram(m_dir, 1);
    const uint64_t steps = DurableStepsForTesting();

    for (uint64_t n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed at durable step " + std::to_string(n) + " of " + std::to_string(steps));
        FreshEvent();
        // A results file of an earlier event without its progress file, as a reset or an operator
        // leaves it.
        ASSERT_TRUE(WriteFileAtomic(m_dir / u8"抽奖结果.txt", before));
        ASSERT_TRUE(KilledAt(n, kRunBody, m_dir, 1));
        const std::string results = Bytes("抽奖结果.txt");
        if (results != before) {
            EXPECT_EQ(ReadWholeFile(ArchivePath(m_dir, {2024, 3, 5, 9, 0, 1})).value_or(""), before);
            ExpectConsistent("");
        }
        if (HasFailure()) break;
    }
}

// A kill while the next start finishes an interrupted commit: the start after it still finds the
// files in agreement.
TEST_F(DrawCrashTest, AKillDuringRecoveryIsRecoveredFromToo) {
    FreshEvent();
    RunProgram(m_dir, 1);
    CrashAtDurableStepForTesting(0);
    RunProgram(m_dir, 2);
    const uint64_t steps = DurableStepsForTesting();
    for (uint64_t n = 1; n <= steps; ++n) {
        for (uint64_t k = 1;; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(n) + ", then at step " + std::to_string(k) +
                         " of the recovery");
            FreshEvent();
            RunProgram(m_dir, 1);
            const std::string earlier = Bytes("抽奖结果.txt");
            ASSERT_TRUE(KilledAt(n, kRunBody, m_dir, 2));
            // A recovery that finishes before its k-th step ends the kill points of this n.
            const int code = CrashChildExitCode(k, kRecoveryBody, m_dir);
            ASSERT_TRUE(code == kCrashExitCode || code == 0) << "the child ended with " << code;
            if (code == 0) break;
            ExpectConsistent(earlier);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace korvani
