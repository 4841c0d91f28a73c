/*
 * Checks what is left on disk when the program ends. SaveClosingSettings puts the screen size,
 * element places and mask into the settings file; SaveProgressAndArchive writes the progress file
 * and the counts, brings the results log up to date and copies it, with any audit record, into the
 * history folder. The tests run against a real temporary folder and compare whole files byte for
 * byte where order or line ends matter. The time is passed in, so the names of the copies are
 * known beforehand.
 */
#include "draw/Shutdown.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/IniFile.h"
#include "draw/ArchiveName.h"
#include "draw/AuditLog.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

class ShutdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_shutdown_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // Made here and not in the member list because the path is known only once m_dir is set.
        m_iniFile = std::make_unique<IniFile>(m_dir / "peizhi.a");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Bytes(const std::filesystem::path& file) const {
        // The marker keeps a missing file apart from an empty one, which several tests expect.
        return ReadWholeFile(file).value_or("<missing>");
    }
    size_t ArchiveCount() const {
        std::error_code error;
        size_t count = 0;
        // With the error argument a missing folder gives an empty range instead of an exception,
        // so it counts as 0.
        for (const auto& entry : std::filesystem::directory_iterator(ArchiveFolder(m_dir), error)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<IniFile> m_iniFile;
    DrawRecords m_records;
    DrawState m_state;
};

TEST_F(ShutdownTest, ClosingSettingsAreWrittenInTheirOrder) {
    ClosingSettings settings;
    settings.screenWidth = 1920;
    settings.screenHeight = 1080;
    // Left i and top -i make each value point to its element: a 5 or -5 in the file can only come
    // from element 5, so swapped elements or swapped sides show up.
    for (int i = 0; i < kStageElementCount; ++i) settings.places[static_cast<size_t>(i)] = {i, -i};
    settings.maskOn = true;
    settings.maskFrom = "4";
    settings.maskTo = "7";
    settings.maskText = "**";
    SaveClosingSettings(*m_iniFile, settings);

    // Elements by index: MainTitle 0, Subtitle 1, Winner 2, Congratulation 3, TierChooser 4,
    // TierHint 5, Progress 6, PrizePicture 7, StartButton 8, StopButton 9, ButtonHandle 10.
    const std::string expected =
        Gbk("[weizhi]\r\n屏幕宽度=1920\r\n屏幕高度=1080\r\n[zweizhi]\r\n"
            "标签1左边=0\r\n标签1顶边=0\r\n标签2左边=1\r\n标签2顶边=-1\r\n"
            "超级按钮_开始左边=8\r\n超级按钮_开始顶边=-8\r\n超级按钮_停止左边=9\r\n超级按钮_停止顶边=-9\r\n"
            "透明标签_按钮移动左边=10\r\n透明标签_按钮移动顶边=-10\r\n"
            "透明标签_恭喜左边=3\r\n透明标签_恭喜顶边=-3\r\n标签_中奖人左边=2\r\n标签_中奖人顶边=-2\r\n"
            "动画框_奖品图片左边=7\r\n动画框_奖品图片顶边=-7\r\n"
            "透明标签_奖项等级左边=5\r\n透明标签_奖项等级顶边=-5\r\n组合框1左边=4\r\n组合框1顶边=-4\r\n"
            "透明标签_抽取进度左边=6\r\n透明标签_抽取进度顶边=-6\r\n"
            "[zbt]\r\n屏蔽启用=真\r\n屏蔽左=4\r\n屏蔽右=7\r\n屏蔽字符=**\r\n");
    EXPECT_EQ(Bytes(m_dir / "peizhi.a"), expected);
}

// The closing keys go out in one replace: a kill while closing keeps all of them or none, and a
// disk that refuses the replace leaves the file as it was.
TEST_F(ShutdownTest, ClosingSettingsReplaceTheFileOnceOrNotAtAll) {
    const std::string before = Gbk("[zbt]\r\n特等奖=头奖\r\n屏蔽启用=假\r\n[weizhi]\r\n屏幕宽度=800\r\n");
    ASSERT_TRUE(WriteFileAtomic(m_dir / "peizhi.a", before));
    ClosingSettings settings;
    settings.screenWidth = 1920;
    settings.screenHeight = 1080;
    settings.maskOn = true;

    FailDurableStepsForTesting(1, FileError::DiskFull);
    SaveClosingSettings(*m_iniFile, settings);
    FailDurableStepsForTesting(0);
    EXPECT_EQ(Bytes(m_dir / "peizhi.a"), before);
    // The same IniFile object must fall back to the old value too. If it kept 1920 in memory, it
    // would disagree with the file.
    EXPECT_EQ(m_iniFile->ReadSetting("weizhi", Gbk("屏幕宽度")), "800");

    CrashAtDurableStepForTesting(0);
    SaveClosingSettings(*m_iniFile, settings);
    // One replace takes three steps, so a write for each key would give a multiple of that.
    EXPECT_EQ(DurableStepsForTesting(), 3u);  // the temporary's fsync, the rename, the folder's fsync
    // A new reader takes its values from the disk, not from what m_iniFile may still hold.
    IniFile reader(m_dir / "peizhi.a");
    EXPECT_EQ(reader.ReadSetting("weizhi", Gbk("屏幕宽度")), "1920");
    EXPECT_EQ(reader.ReadSetting("zbt", Gbk("屏蔽启用")), Gbk("真"));
    // A key that the closing settings do not own has to survive the replace.
    EXPECT_EQ(reader.ReadSetting("zbt", Gbk("特等奖")), Gbk("头奖"));
    EXPECT_EQ(reader.ReadSetting("zweizhi", Gbk("透明标签_抽取进度顶边")), "0");
}

// Without results the history folder is still made but stays empty, and no results file appears.
// The progress file is written even with nothing in it, and the counts run from 1 to 8.
TEST_F(ShutdownTest, AnExitBeforeAnyDrawWritesEmptyProgressAndNoCopy) {
    SaveProgressAndArchive(m_dir, m_records, *m_iniFile, m_state, {2024, 3, 5, 14, 7, 9});
    EXPECT_EQ(Bytes(m_dir / u8"进度.a"), "");
    EXPECT_NE(Bytes(m_dir / "peizhi.a").find(Gbk("计数1=0\r\n")), std::string::npos);
    EXPECT_NE(Bytes(m_dir / "peizhi.a").find(Gbk("计数8=0\r\n")), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(ArchiveFolder(m_dir)));
    EXPECT_EQ(ArchiveCount(), 0u);
    EXPECT_FALSE(PathExists(m_dir / u8"抽奖结果.txt"));
}

TEST_F(ShutdownTest, ResultsAreCopiedUnderTheDateAndTimeAndALaterCopyReplacesOne) {
    m_records.AppendResult("13800000001", Gbk("特等奖"));
    m_state.drawnCount[0] = 1;
    m_records.AddNewWinner("13800000001");
    ASSERT_TRUE(m_records.WriteResultsLog(m_dir));
    const LocalDateTime when{2024, 3, 5, 9, 0, 0};
    SaveProgressAndArchive(m_dir, m_records, *m_iniFile, m_state, when);
    // Minute and second are both zero and are left out of the name; 14:07:09 gives 14时7分9秒 in the
    // next test.
    const std::filesystem::path copy = m_dir / u8"历史抽奖记录" / u8"2024年3月5日9时抽奖结果.txt";
    EXPECT_EQ(Bytes(copy), m_records.ResultsText());
    // Only the entry passed to AddNewWinner reaches the progress file. AppendResult alone feeds
    // the results, which is why the two calls stand side by side above.
    EXPECT_EQ(Bytes(m_dir / u8"进度.a"), "13800000001\r\n");

    // A second exit within the same second replaces the copy.
    m_records.AppendResult("13800000002", Gbk("特等奖"));
    ASSERT_TRUE(m_records.WriteResultsLog(m_dir));
    SaveProgressAndArchive(m_dir, m_records, *m_iniFile, m_state, when);
    EXPECT_EQ(Bytes(copy), m_records.ResultsText());
    EXPECT_EQ(ArchiveCount(), 1u);
}

TEST_F(ShutdownTest, TheAuditRecordIsCopiedBesideTheResultsAndStaysInPlace) {
    const LocalDateTime when{2024, 3, 5, 14, 7, 9};
    m_records.AppendResult("13800000001", Gbk("特等奖"));
    ASSERT_TRUE(m_records.WriteResultsLog(m_dir));
    // Without a record only the results are archived.
    SaveProgressAndArchive(m_dir, m_records, *m_iniFile, m_state, when);
    EXPECT_EQ(ArchiveCount(), 1u);

    AuditLog log(m_dir);
    ASSERT_TRUE(log.AppendSession(SessionFacts{}));
    const std::string record = Bytes(AuditLog::RecordPath(m_dir));
    // The same time gives the same results name, so that copy is replaced and only the audit copy
    // is new, taking the count from 1 to 2.
    SaveProgressAndArchive(m_dir, m_records, *m_iniFile, m_state, when);
    EXPECT_EQ(Bytes(m_dir / u8"历史抽奖记录" / u8"2024年3月5日14时7分9秒抽奖审计记录.jsonl"), record);
    EXPECT_EQ(Bytes(AuditLog::RecordPath(m_dir)), record);
    EXPECT_EQ(ArchiveCount(), 2u);
}

TEST_F(ShutdownTest, AResultsLogThatMissedAWriteIsCompletedBeforeTheCopy) {
    // The result exists only in memory here, while the file holds other text. Copying before
    // rewriting the log would archive "stale".
    m_records.AppendResult("13800000001", Gbk("特等奖"));
    ASSERT_TRUE(WriteFileAtomic(m_dir / u8"抽奖结果.txt", "stale"));
    SaveProgressAndArchive(m_dir, m_records, *m_iniFile, m_state, {2024, 3, 5, 14, 7, 9});
    EXPECT_EQ(Bytes(m_dir / u8"抽奖结果.txt"), m_records.ResultsText());
    EXPECT_EQ(Bytes(ArchivePath(m_dir, {2024, 3, 5, 14, 7, 9})), m_records.ResultsText());
}

// The folder cannot be created while a file has its name. The call must still return, leave that
// file alone and write the progress, which is empty because no winner was added.
TEST_F(ShutdownTest, AFileInThePlaceOfTheHistoryFolderIsNoObstacleToEnding) {
    ASSERT_TRUE(WriteFileAtomic(m_dir / u8"历史抽奖记录", "not a folder"));
    m_records.AppendResult("x", "y");
    SaveProgressAndArchive(m_dir, m_records, *m_iniFile, m_state, {2024, 3, 5, 14, 7, 9});
    EXPECT_EQ(Bytes(m_dir / u8"历史抽奖记录"), "not a folder");
    EXPECT_EQ(Bytes(m_dir / u8"进度.a"), "");
}

// A fresh run that ends without a draw: once the earlier results are copied aside, the results
// file is emptied with the progress and the counts, so the three agree for the next start; when no
// copy was made, the results file is left as it is.
TEST_F(ShutdownTest, AFreshRunEndsWithTheThreeFilesAgreeingOnlyOnceTheEarlierResultsAreKept) {
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        ASSERT_TRUE(WriteFileAtomic(m_dir / u8"抽奖结果.txt", "A  ------  T\r\n"));
        ASSERT_TRUE(WriteFileAtomic(m_dir / u8"进度.a", "A\r\n"));
        ASSERT_TRUE(m_iniFile->WriteSetting("jindu", Gbk("计数1"), "1"));
        // A new object for each round, so that the copy kept in the first round does not count in
        // the second.
        DrawRecords records;
        if (kept) {
            ASSERT_TRUE(records.KeepEarlierResults(m_dir, {2024, 3, 5, 9, 0, 0}));
        }
        SaveProgressAndArchive(m_dir, records, *m_iniFile, m_state, {2024, 3, 5, 14, 7, 9});
        EXPECT_EQ(Bytes(m_dir / u8"抽奖结果.txt"), kept ? "" : "A  ------  T\r\n");
        EXPECT_EQ(Bytes(m_dir / u8"进度.a"), "");
        // m_state has no draws, so the count of 1 written above must go back to 0 in both rounds,
        // whether or not the results were kept.
        EXPECT_EQ(m_iniFile->ReadSetting("jindu", Gbk("计数1")), "0");
        EXPECT_EQ(Bytes(ArchivePath(m_dir, {2024, 3, 5, 9, 0, 0})), kept ? "A  ------  T\r\n" : "<missing>");
        // Clears the first round's copy; otherwise the second round would find it and not
        // "<missing>".
        std::filesystem::remove_all(ArchiveFolder(m_dir));
    }
}

}  // namespace
}  // namespace korvani
