/*
 * Resets an event's folder and compares the whole folder, names and bytes, with the state
 * expected. Snapshot turns the folder into a map, and the tests either edit the map taken before
 * the reset into the expected one or require it unchanged. The crash tests run the reset in a
 * child process that is killed at a chosen durable step, then run the recovery of a start, which
 * may be killed as well. After an undisturbed start the folder has to equal one of two maps: the
 * one before the reset or the one after a completed reset.
 */
#include "draw/ResetFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "../config/TempDirFixture.h"
#include "KillAtStep.h"
#include "draw/Event.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

namespace fs = std::filesystem;

// Fixed, so that repeated resets give the same archive names and their snapshots can be compared.
// The names below carry the parts without leading zeros: 14, 7 and 9.
const LocalDateTime kWhen{2024, 3, 5, 14, 7, 9};
const char* const kResultsArchive = "历史抽奖记录/2024年3月5日14时7分9秒抽奖结果.txt";
const char* const kAuditArchive = "历史抽奖记录/2024年3月5日14时7分9秒抽奖审计记录.jsonl";

ResetFields Fields() {
    ResetFields fields;
    fields.tiers[0] = {Gbk("特等奖"), "3", "1", "1", {}};
    fields.mainTitle = Gbk("年会");
    fields.rollSpeed = "30";
    return fields;
}

class ResetFilesTest : public TempDirFixture {
protected:
    // Every file of the folder with its bytes (folders as "<folder>"), names relative to it with
    // "/" between folders on every host.
    std::map<std::string, std::string> Snapshot() {
        // Folders are entries too, so one that is created or lost makes two snapshots differ even
        // when it is empty.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
            // The u8 form gives UTF-8 on every host, matching the names written as literals in the
            // tests.
            const std::u8string relative = fs::relative(entry.path(), m_dir).generic_u8string();
            const std::string name(relative.begin(), relative.end());
            files[name] = entry.is_directory() ? "<folder>" : FileBytes(entry.path());
        }
        return files;
    }
    // Makes the parent folders first. A name such as peizhi.a/inside therefore turns peizhi.a into
    // a folder, which the tests use to block a file's place.
    void Put(const std::string& name, const std::optional<std::string>& bytes) {
        fs::create_directories((m_dir / PathFromText(name)).parent_path());
        SetFile(m_dir / PathFromText(name), bytes);
    }
    // Writes the configuration in a folder beside m_dir, not in it, so that Snapshot does not pick
    // it up. No old configuration is there, so the bytes depend on Fields alone.
    std::string ExpectedConfig() {
        const fs::path other = PathText(m_dir) + "_expected";
        fs::create_directories(other);
        EXPECT_TRUE(WriteResetConfig(other / "peizhi.a", Fields()));
        std::string bytes = FileBytes(other / "peizhi.a");
        fs::remove_all(other);
        return bytes;
    }
};

TEST_F(ResetFilesTest, AFreshInstallationKeepsTheEventsFilesAndAnArchive) {
    struct Case {
        const char* what;
        std::optional<std::string> picture, backup, results, audit, progress;
    };
    const Case cases[] = {
        {"everything present", "NEW-JPG", "OLD-JPG", "R1\r\n", "{\"a\":1}\n", "P1\r\n"},
        {"no background picture, an old backup", std::nullopt, "OLD-JPG", "R1\r\n", std::nullopt, "P1\r\n"},
        {"background picture, no backup", "NEW-JPG", std::nullopt, std::nullopt, "{}\n", std::nullopt},
        {"nothing of an event yet", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"an empty results log is not archived", std::nullopt, std::nullopt, "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty folder, or files of the case before would enter the
        // expected map.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The old file holds settings in several sections. The expected one is written from
        // nothing, so a single old value that survived would make the bytes differ.
        Put("peizhi.a", Gbk("[zbt]\r\n特等奖=旧\r\n[zweizhi]\r\n标签1左边=5\r\n[jindu]\r\n计数1=2\r\n"));
        Put("底图.jpg", c.picture);
        Put("底图_bak.jpg", c.backup);
        Put("抽奖结果.txt", c.results);
        Put("抽奖审计记录.jsonl", c.audit);
        Put("进度.a", c.progress);
        // Never touched.
        Put("抽奖号码库.txt", "A\r\nB\r\n");
        Put("奖品图片/1.jpg", "PRIZE");
        Put("未中奖名单.txt", "X\r\n");
        Put("wav/01.swf", "SWF");
        Put("历史抽奖记录/2023年1月1日抽奖结果.txt", "OLDER");
        // Taken before the reset and edited below, so whatever is not edited has to stay as it is.
        // The older record put in the archive folder means that folder is already in the map, also
        // for the cases that archive nothing.
        std::map<std::string, std::string> expected = Snapshot();
        const std::string config = ExpectedConfig();

        ASSERT_EQ(ResetInstallation(m_dir, Fields(), kWhen, c.audit.value_or(std::string())),
                  ResetOutcome::Done)
            << c.what;

        // The progress file goes without a copy, while the results and the audit record leave the
        // root and come back under their archive names.
        expected["peizhi.a"] = config;
        expected.erase("进度.a");
        expected.erase("抽奖结果.txt");
        expected.erase("抽奖审计记录.jsonl");
        expected.erase("底图.jpg");
        expected.erase("底图_bak.jpg");
        // The old backup is dropped in either case. With a picture, NEW-JPG takes its place;
        // without one, OLD-JPG goes and nothing follows it.
        if (c.picture) expected["底图_bak.jpg"] = *c.picture;
        // An empty results log is deleted but leaves no archive file, as in the last case.
        if (c.results && !c.results->empty()) expected[kResultsArchive] = *c.results;
        if (c.audit) expected[kAuditArchive] = *c.audit;
        EXPECT_EQ(Snapshot(), expected) << c.what;
    }
}

TEST_F(ResetFilesTest, AResetThatCannotBeCompletedChangesNothing) {
    struct Case {
        const char* what;
        const char* blocker;  // a folder put where a file must go
        ResetOutcome outcome;
    };
    // Each case blocks a different stage by putting a folder where a file belongs, or a file where
    // the archive folder belongs. The later the stage, the more the reset has to take back to
    // leave the folder unchanged.
    const Case cases[] = {
        {"a folder named peizhi.a", "peizhi.a/inside", ResetOutcome::ConfigBlocked},
        {"the new configuration cannot be made", "peizhi.a.reset/inside", ResetOutcome::ConfigNotWritable},
        {"the archive folder cannot be made", nullptr, ResetOutcome::ArchiveFailed},
        {"the archived copy cannot be written", "历史抽奖记录/2024年3月5日14时7分9秒抽奖结果.txt/inside",
         ResetOutcome::ArchiveFailed},
    };
    for (const Case& c : cases) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // A null blocker stands for the reverse obstacle: a plain file that has the archive
        // folder's name.
        if (c.blocker) {
            Put(c.blocker, "x");
        } else {
            Put("历史抽奖记录", "a file where the folder should be");
        }
        // Skipped when the blocker has already made peizhi.a a folder, since a file could not be
        // put there.
        if (!fs::is_directory(m_dir / "peizhi.a")) Put("peizhi.a", Gbk("[zbt]\r\n特等奖=旧\r\n"));
        Put("底图.jpg", "NEW-JPG");
        Put("底图_bak.jpg", "OLD-JPG");
        Put("抽奖结果.txt", "R1\r\n");
        Put("进度.a", "P1\r\n");
        const std::map<std::string, std::string> before = Snapshot();
        EXPECT_EQ(ResetInstallation(m_dir, Fields(), kWhen, "{}\n"), c.outcome) << c.what;
        // The comparison covers additions as well as losses, so a new configuration or an archive
        // copy left behind fails it too.
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
}

TEST_F(ResetFilesTest, AReadOnlyBackupIsStillReplaced) {
    Put("peizhi.a", "[zbt]\r\n");
    Put("底图.jpg", "NEW-JPG");
    Put("底图_bak.jpg", "OLD-JPG");
    // On Windows a file marked read-only cannot be replaced or deleted until the mark is cleared,
    // while on POSIX systems the folder's permissions decide.
    fs::permissions(m_dir / u8"底图_bak.jpg", fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(ResetInstallation(m_dir, Fields(), kWhen, {}), ResetOutcome::Done);
    EXPECT_FALSE(PathExists(m_dir / u8"底图.jpg"));
    EXPECT_EQ(FileBytes(m_dir / u8"底图_bak.jpg"), "NEW-JPG");
}

TEST_F(ResetFilesTest, AFolderNamedLikeTheBackupIsLeftAndThePictureStays) {
    // A folder in the backup's place does not fail the reset. The picture keeps its own name, the
    // folder keeps its content, and the configuration is still replaced.
    Put("peizhi.a", "[zbt]\r\n");
    Put("底图.jpg", "NEW-JPG");
    Put("底图_bak.jpg/keep", "K");
    ASSERT_EQ(ResetInstallation(m_dir, Fields(), kWhen, {}), ResetOutcome::Done);
    EXPECT_EQ(FileBytes(m_dir / u8"底图_bak.jpg/keep"), "K");
    EXPECT_EQ(FileBytes(m_dir / u8"底图.jpg"), "NEW-JPG");
    EXPECT_EQ(FileBytes(m_dir / "peizhi.a"), ExpectedConfig());
}

// An event's folder with everything a reset touches, and what it leaves alone.
void PutEventFolder(const fs::path& dir) {
    // The crash tests call this before every kill, and their comparisons hold only if each run
    // starts from the same bytes.
    fs::remove_all(dir);
    const auto put = [&dir](const std::string& name, const std::string& bytes) {
        fs::create_directories((dir / PathFromText(name)).parent_path());
        // A failed ASSERT leaves just this lambda, so the files after it are still put.
        ASSERT_TRUE(WriteFileAtomic(dir / PathFromText(name), bytes));
    };
    put("peizhi.a", Gbk("[zbt]\r\n特等奖=旧\r\n[jindu]\r\n计数1=1\r\n"));
    put("抽奖结果.txt", "P1  ------  X\r\n");
    put("进度.a", "P1\r\n");
    put("抽奖审计记录.jsonl", "{\"type\":\"session\"}\n");
    put("抽奖审计记录_不完整行.txt", "T\n{\"ty\n");
    put("底图.jpg", "NEW-JPG");
    put("底图_bak.jpg", "OLD-JPG");
    put("抽奖号码库.txt", "A\r\nB\r\n");
    put("历史抽奖记录/2023年1月1日抽奖结果.txt", "OLDER");
}

// The record as an event ending in a reset archives it.
constexpr const char* kRecordArchive = "{\"type\":\"session\"}\n{\"type\":\"reset\"}\n";
// The name under which the body is registered and later asked for; both uses have to agree, so
// they share the constant.
constexpr const char* kResetBody = "reset";
constexpr const char* kStartBody = "start after a reset";
// Must make the same call, with the same fields, time and record, as the tests make in their own
// process, because the folders of both are compared. The outcome is dropped: the parent judges by
// the folder.
const CrashBodyRegistration kResetInChild(kResetBody, [](const fs::path& dir, int) {
    (void)ResetInstallation(dir, Fields(), kWhen, kRecordArchive);
});
// What a start does before anything reads the files.
void StartRecovery(const fs::path& dir) {
    // The event lives just inside this function, so it is gone before the caller takes its
    // snapshot.
    ManualClock clock(1);
    Event event(dir, clock);
    EXPECT_FALSE(event.RecoverFiles().has_value());
}
const CrashBodyRegistration kStartInChild(kStartBody, [](const fs::path& dir, int) { StartRecovery(dir); });

// Kills on memory-backed storage, where hundreds of runs with every sync stay quick.
class ResetCrashTest : public ResetFilesTest {
protected:
    // Replaces the inherited SetUp without calling it, so m_dir comes from CrashTestFolder alone.
    void SetUp() override {
        m_dir = CrashTestFolder("korvani_reset_");
        PutEventFolder(m_dir);
    }
    static constexpr const char* kJournal = ".korvani-reset.journal";
};

// Killed at any durable step of a reset, then at any step of the start after it: the start after
// those finds the folder either as it was before the reset or fully reset, nothing in between and
// no leftover of the reset.
TEST_F(ResetCrashTest, AKillAtAnyStepLeavesTheFolderFullyResetOrAsBefore) {
    const std::map<std::string, std::string> before = Snapshot();
    // Zero names no step to die at, so the reset below runs to its end and its steps are counted.
    // The call comes after the folder is filled, because the count has to cover the reset alone:
    // the loop expects a kill at every step up to it.
    CrashAtDurableStepForTesting(0);
    ASSERT_EQ(ResetInstallation(m_dir, Fields(), kWhen, kRecordArchive), ResetOutcome::Done);
    const uint64_t steps = DurableStepsForTesting();
    const std::map<std::string, std::string> reset = Snapshot();
    // A completed reset leaves neither the file of incomplete lines nor the new configuration
    // under its temporary name.
    ASSERT_EQ(reset.count("抽奖审计记录_不完整行.txt") + reset.count("peizhi.a.reset"), 0u);

    size_t foundBefore = 0;
    size_t foundReset = 0;
    for (uint64_t n = 1; n <= steps; ++n) {
        // Has no upper bound of its own: k grows until the start finishes before reaching step k.
        // With a start of three steps, k = 1, 2 and 3 are killed and k = 4 exits with 0, which
        // ends the loop.
        for (uint64_t k = 1;; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(n) + " of " + std::to_string(steps) +
                         ", then at step " + std::to_string(k) + " of the next start");
            // The pass before has already recovered the folder, so the half-done reset has to be
            // made anew for each k.
            PutEventFolder(m_dir);
            ASSERT_TRUE(KilledAt(n, kResetBody, m_dir));
            const int code = CrashChildExitCode(k, kStartBody, m_dir);
            // Any other code means the child failed by itself, which says nothing about recovery.
            ASSERT_TRUE(code == kCrashExitCode || code == 0) << "the child ended with " << code;
            // Runs undisturbed in this process. When the child had finished too, this is a second
            // recovery over a recovered folder and must change nothing.
            StartRecovery(m_dir);
            const std::map<std::string, std::string> found = Snapshot();
            foundBefore += found == before ? 1 : 0;
            foundReset += found == reset ? 1 : 0;
            if (found != before && found != reset) {
                std::string names;
                for (const auto& [name, bytes] : found) {
                    // Collects the names that are not common to both states, as a hint to how far
                    // the reset got.
                    if (!before.contains(name) || !reset.contains(name)) names += " " + name;
                }
                ADD_FAILURE() << "half reset; files of neither state:" << names;
                return;
            }
            if (code == 0) break;
        }
    }
    // Both results have to occur. If one were missing, the kills would all lie on one side of the
    // point where a reset becomes final, and the other side would go untested.
    EXPECT_GT(foundBefore, 0u);
    EXPECT_GT(foundReset, 0u);
}

// A journal a finished reset could not remove, found again once a new event has files of its own:
// it touches none of them.
TEST_F(ResetCrashTest, AJournalLeftStandingNeverTouchesALaterEvent) {
    CrashAtDurableStepForTesting(0);
    ASSERT_EQ(ResetInstallation(m_dir, Fields(), kWhen, kRecordArchive), ResetOutcome::Done);
    const uint64_t steps = DurableStepsForTesting();
    const std::map<std::string, std::string> reset = Snapshot();
    bool found = false;
    // Goes backwards, because the wanted state, all done but the journal still there, lies near
    // the end. The unsigned n stops at 1 and so does not wrap. Once the state is found, the loop
    // ends before the folder is filled again, leaving it for the steps below.
    for (uint64_t n = steps; n >= 1 && !found; --n) {
        PutEventFolder(m_dir);
        ASSERT_TRUE(KilledAt(n, kResetBody, m_dir));
        std::map<std::string, std::string> left = Snapshot();
        // erase returns 1 only when the journal was there, and what remains must equal a completed
        // reset.
        found = left.erase(kJournal) == 1 && left == reset;
    }
    ASSERT_TRUE(found) << "no kill leaves a finished reset with its journal";
    // These files have the names the earlier reset removed or moved, so replaying its journal
    // would destroy them.
    Put("抽奖结果.txt", "P2  ------  Y\r\n");
    Put("进度.a", "P2\r\n");
    Put("抽奖审计记录.jsonl", "{\"type\":\"session\",\"later\":true}\n");
    Put("底图.jpg", "NEWER-JPG");
    std::map<std::string, std::string> later = Snapshot();
    // The journal itself is expected to be gone after the start, while all else stays.
    later.erase(kJournal);
    StartRecovery(m_dir);
    EXPECT_EQ(Snapshot(), later);
}

// A new configuration left without a journal by a reset of an earlier version: put in place when
// the event's files were already gone, removed when they are still there.
TEST_F(ResetFilesTest, ALeftoverOfAnEarlierVersionsResetIsDecidedFromTheFolder) {
    struct Case {
        const char* what;
        bool eventFilesLeft;
        ResetRecovery outcome;
    };
    const Case cases[] = {
        {"the event's files still there", true, ResetRecovery::Undone},
        {"the event's files gone", false, ResetRecovery::Finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        Put("peizhi.a", "[zbt]\r\n");
        if (c.eventFilesLeft) Put("进度.a", "P1\r\n");
        // Taken before the leftover is added, so peizhi.a.reset must have disappeared in both
        // cases, whether it was moved into place or deleted.
        std::map<std::string, std::string> expected = Snapshot();
        Put("peizhi.a.reset", "NEW");
        if (!c.eventFilesLeft) expected["peizhi.a"] = "NEW";
        EXPECT_EQ(RecoverReset(m_dir), c.outcome);
        EXPECT_EQ(Snapshot(), expected);
    }
}

}  // namespace
}  // namespace korvani
