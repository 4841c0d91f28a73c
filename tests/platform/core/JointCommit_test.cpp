#include "platform/JointCommit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CrashChild.h"
#include "platform/FileIo.h"

namespace korvani {
namespace {

using Listing = std::map<std::string, std::string>;

class JointCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_joint_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        UnblockAllForTesting();
        std::filesystem::remove_all(m_dir);
    }

    // A file of the folder by its name as UTF-8 text, spelled alike on every host.
    std::filesystem::path At(std::string_view name) const { return m_dir / PathFromText(name); }
    // A plain write: the test's own files need no sync, and there are hundreds of them.
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(At(name), std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }
    // Every file in the folder with its bytes (folders shown as "<dir>").
    Listing Files() const {
        Listing files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            const std::string name = PathText(entry.path().filename());
            files[name] =
                entry.is_directory() ? "<dir>" : ReadWholeFile(entry.path()).value_or("<unreadable>");
        }
        return files;
    }
    std::vector<FileReplacement> NewSet() const;

    std::filesystem::path m_dir;
};

const Listing kOld = {
    {"抽奖结果.txt", "A  ------  T\r\n"}, {"进度.a", "A\r\n"}, {"peizhi.a", "[jindu]\r\n计数1=1\r\n"}};
const Listing kNew = {{"抽奖结果.txt", "A  ------  T\r\nB  ------  T\r\n"},
                      {"进度.a", "A\r\nB\r\n"},
                      {"peizhi.a", "[jindu]\r\n计数1=2\r\n"}};

// The set in `dir` that replaces kOld by kNew (views into kNew).
std::vector<FileReplacement> NewSetIn(const std::filesystem::path& dir) {
    std::vector<FileReplacement> set;
    for (const auto& [name, bytes] : kNew) set.push_back({dir / PathFromText(name), bytes});
    return set;
}

std::vector<FileReplacement> JointCommitTest::NewSet() const {
    return NewSetIn(m_dir);
}

// The commits a child is killed in: the whole set, and the set of two files without the results.
constexpr const char* kCommitBody = "joint commit";
constexpr const char* kCommitOfTwoBody = "joint commit of two";
const CrashBodyRegistration kCommitInChild(kCommitBody, [](const std::filesystem::path& dir, int) {
    (void)ReplaceFilesTogether(dir, NewSetIn(dir));
});
const CrashBodyRegistration kCommitOfTwoInChild(kCommitOfTwoBody, [](const std::filesystem::path& dir, int) {
    (void)ReplaceFilesTogether(dir, {{dir / PathFromText("进度.a"), kNew.at("进度.a")},
                                     {dir / PathFromText("peizhi.a"), kNew.at("peizhi.a")}});
});

TEST_F(JointCommitTest, ReplacesEveryFileAndLeavesNothingElseBehind) {
    Put("抽奖结果.txt", kOld.at("抽奖结果.txt"));
    Put("进度.a", kOld.at("进度.a"));
    // peizhi.a does not exist yet: a missing target is created like the others.
    ASSERT_TRUE(ReplaceFilesTogether(m_dir, NewSet()));
    EXPECT_EQ(Files(), kNew);
    const JointCommitRecovery recovery = RecoverJointCommit(m_dir);
    EXPECT_FALSE(recovery.rolledForward);
    EXPECT_FALSE(recovery.discarded);
    EXPECT_EQ(recovery.temporariesRemoved, 0u);
    EXPECT_EQ(Files(), kNew);

    // The folder however it is spelled.
    const std::string again = "again";
    ASSERT_TRUE(ReplaceFilesTogether(
        PathText(m_dir) + "/", {{m_dir / "." / PathFromText("进度.a"), again}, {At("peizhi.a"), again}}));
    EXPECT_EQ(Files().at("进度.a"), again);
    EXPECT_EQ(Files().at("peizhi.a"), again);
}

TEST_F(JointCommitTest, AFolderInATargetsPlaceFailsTheWholeSetBeforeAnythingChanges) {
    for (const auto& [name, bytes] : kOld) Put(name, bytes);
    std::filesystem::remove(At("进度.a"));
    std::filesystem::create_directory(At("进度.a"));
    EXPECT_FALSE(ReplaceFilesTogether(m_dir, NewSet()));
    Listing expected = kOld;
    expected["进度.a"] = "<dir>";
    EXPECT_EQ(Files(), expected);

    EXPECT_FALSE(
        ReplaceFilesTogether(m_dir / "gone", {{m_dir / "gone" / "a", "1"}, {m_dir / "gone" / "b", "2"}}));
    // A target outside the folder named is refused.
    EXPECT_FALSE(ReplaceFilesTogether(m_dir, {{m_dir / "a", "1"}, {m_dir.parent_path() / "b", "2"}}));
    EXPECT_EQ(Files(), expected);
}

TEST_F(JointCommitTest, RecoveryRollsACompleteJournalForwardAndDiscardsAnyOther) {
    // A commit of two files killed right before its first rename of a target: two temporaries
    // fsync'ed, the journal written, fsync'ed, renamed into place and its folder fsync'ed.
    for (const auto& [name, bytes] : kOld) Put(name, bytes);
    ASSERT_TRUE(KilledAt(2 + 3 + 1, kCommitOfTwoBody, m_dir));
    const std::string journalName(kJointCommitJournal);
    const Listing crashed = Files();
    const std::string journal = crashed.at(journalName);
    Listing temporaries;
    for (const auto& [name, bytes] : crashed) {
        if (IsTemporaryName(name)) temporaries[name] = bytes;
    }
    ASSERT_EQ(temporaries.size(), 2u);
    Listing rolled = kNew;
    rolled["抽奖结果.txt"] = kOld.at("抽奖结果.txt");

    auto recoverFrom = [&](const std::string& journalText, bool withTemporaries) {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        for (const auto& [name, bytes] : kOld) Put(name, bytes);
        if (withTemporaries) {
            for (const auto& [name, bytes] : temporaries) Put(name, bytes);
        }
        Put(journalName, journalText);
        return RecoverJointCommit(m_dir);
    };

    JointCommitRecovery recovery = recoverFrom(journal, true);
    EXPECT_TRUE(recovery.rolledForward);
    EXPECT_EQ(Files(), rolled);

    // The renames had all been done: replaying them finds nothing to move and leaves the targets.
    recovery = recoverFrom(journal, false);
    EXPECT_TRUE(recovery.rolledForward);
    EXPECT_EQ(Files(), kOld);

    // A journal cut short anywhere, or changed in any byte, is not trusted: the old set stays.
    std::vector<std::string> untrusted = {"hello\n", std::string(1, '\0')};
    for (size_t length = 0; length < journal.size(); ++length) untrusted.push_back(journal.substr(0, length));
    for (size_t at = 0; at < journal.size(); at += 7) {
        std::string changed = journal;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        untrusted.push_back(changed);
    }
    for (const std::string& text : untrusted) {
        SCOPED_TRACE(::testing::PrintToString(text));
        recovery = recoverFrom(text, true);
        EXPECT_FALSE(recovery.rolledForward);
        EXPECT_TRUE(recovery.discarded);
        EXPECT_EQ(Files(), kOld);
    }
}

TEST_F(JointCommitTest, ACompleteJournalIsFinishedWhereverTheRenamesStopped) {
    const std::vector<FileReplacement> set = NewSet();
    for (const auto& [name, bytes] : kOld) Put(name, bytes);
    CrashAtDurableStepForTesting(0);
    ASSERT_TRUE(ReplaceFilesTogether(m_dir, set));
    const uint64_t steps = DurableStepsForTesting();
    // Kill points from the first rename of a target up to the folder sync: the journal stands.
    for (uint64_t n = steps - 3; n <= steps; ++n) {
        SCOPED_TRACE(n);
        for (const auto& [name, bytes] : kOld) Put(name, bytes);
        ASSERT_TRUE(KilledAt(n, kCommitBody, m_dir));
        EXPECT_TRUE(IsRegularFile(m_dir / std::string(kJointCommitJournal)));
        const JointCommitRecovery recovery = RecoverJointCommit(m_dir);
        EXPECT_TRUE(recovery.rolledForward);
        EXPECT_EQ(Files(), kNew);
    }
}

TEST_F(JointCommitTest, StaleTemporariesOfOursGoAndOtherFilesStay) {
    const Listing mine = {
        {".peizhi.a.tmp123", "x"}, {".抽奖结果.txt.tmp9", "y"}, {".korvani-commit.journal.tmp77", "z"}};
    const Listing theirs = {{".hidden", "1"},  {"x.tmp1", "2"}, {".a.tmp", "3"},
                            {".a.tmp1x", "4"}, {".tmp5", "5"},  {"进度.a", "6"}};
    for (const auto& [name, bytes] : mine) Put(name, bytes);
    for (const auto& [name, bytes] : theirs) Put(name, bytes);
    std::filesystem::create_directory(m_dir / ".dir.tmp1");
    const JointCommitRecovery recovery = RecoverJointCommit(m_dir);
    EXPECT_EQ(recovery.temporariesRemoved, mine.size());
    Listing expected = theirs;
    expected[".dir.tmp1"] = "<dir>";
    EXPECT_EQ(Files(), expected);
}

// The set of kNew given as extensions of the results and the progress, kOld being their start.
std::vector<FileReplacement> ExtendingSetIn(const std::filesystem::path& dir) {
    std::vector<FileReplacement> set;
    for (const auto& [name, bytes] : kNew) {
        const std::string& old = kOld.at(name);
        if (name == "peizhi.a") {
            set.push_back({dir / PathFromText(name), bytes});
        } else {
            set.push_back({dir / PathFromText(name), std::string_view(bytes).substr(old.size()), old.size()});
        }
    }
    return set;
}

constexpr const char* kExtendBody = "joint commit that extends";
const CrashBodyRegistration kExtendInChild(kExtendBody, [](const std::filesystem::path& dir, int) {
    (void)ReplaceFilesTogether(dir, ExtendingSetIn(dir));
});

// A kill at every fsync, rename and extension of the commit, replacing the files or extending the
// ones that grow: after the next start's recovery the set is all old or all new, never mixed, and
// nothing of the commit is left in the folder. Once one kill point gives the new set, every later
// one does too. A journal and temporaries found again (their removal never reached the disk) are
// replayed to the same bytes, never a tail written twice.
TEST_F(JointCommitTest, AKillAtAnyDurableStepLeavesTheOldSetOrTheNewOne) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<FileReplacement> (*set)(const std::filesystem::path&);
    };
    const Case cases[] = {{"replacing", kCommitBody, NewSetIn}, {"extending", kExtendBody, ExtendingSetIn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // How many durable steps a whole commit takes.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        for (const auto& [name, bytes] : kOld) Put(name, bytes);
        CrashAtDurableStepForTesting(0);
        ASSERT_TRUE(ReplaceFilesTogether(m_dir, c.set(m_dir)));
        EXPECT_EQ(Files(), kNew);
        const uint64_t steps = DurableStepsForTesting();
        ASSERT_GE(steps, 7u);  // three files, the journal, three renames or extensions at least

        bool sawNew = false;
        for (uint64_t n = 1; n <= steps + 1; ++n) {
            SCOPED_TRACE("killed at durable step " + std::to_string(n));
            std::filesystem::remove_all(m_dir);
            std::filesystem::create_directories(m_dir);
            for (const auto& [name, bytes] : kOld) Put(name, bytes);
            EXPECT_EQ(CrashChildExitCode(n, c.body, m_dir), n <= steps ? kCrashExitCode : 0);
            const Listing crashed = Files();
            RecoverJointCommit(m_dir);
            const Listing after = Files();
            if (after == kNew) sawNew = true;
            EXPECT_TRUE(sawNew ? after == kNew : after == kOld) << "mixed or lost files";

            if (crashed.count(std::string(kJointCommitJournal)) == 0) continue;
            for (const auto& [name, bytes] : crashed) {
                if (IsTemporaryName(name) || name == kJointCommitJournal) Put(name, bytes);
            }
            RecoverJointCommit(m_dir);
            EXPECT_EQ(Files(), kNew) << "a replayed commit changed the files";
        }
        EXPECT_TRUE(sawNew);
    }
}

// A file another program holds (Excel keeps 进度.a open): the committed set is never thrown away.
// The next start keeps the journal and the bytes it needs and names the file; retries replace their
// own temporaries rather than pile up copies; once the file is freed the set is finished.
TEST_F(JointCommitTest, ALockedTargetKeepsTheSetPendingUntilItIsFreed) {
    for (const bool extending : {false, true}) {
        SCOPED_TRACE(extending ? "extending" : "replacing");
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        for (const auto& [name, bytes] : kOld) Put(name, bytes);
        BlockFileForTesting(At("进度.a"));
        const auto set = [&] { return extending ? ExtendingSetIn(m_dir) : NewSet(); };
        CommitResult result = ReplaceFilesTogether(m_dir, set());
        EXPECT_EQ(result.state, CommitState::Pending);
        EXPECT_EQ(PathText(set()[result.failed].target.filename()), "进度.a");

        const auto temporaries = [&] {
            size_t count = 0;
            for (const auto& [name, bytes] : Files()) count += IsTemporaryName(name) ? 1 : 0;
            return count;
        };
        for (int retry = 0; retry < 5; ++retry) {
            // A start while the lock holds, then the running program's retries of a whole save.
            const JointCommitRecovery recovery = RecoverJointCommit(m_dir);
            EXPECT_FALSE(recovery.rolledForward);
            EXPECT_EQ(recovery.blocked, std::vector<std::string>{"进度.a"});
            EXPECT_EQ(recovery.blockedBy, FileError::NoAccess);
            EXPECT_TRUE(JointCommitPending(m_dir));
            EXPECT_EQ(ReplaceFilesTogether(m_dir, NewSet()).state, CommitState::Pending);
            EXPECT_LE(temporaries(), 1u) << "a retry left a copy behind";
        }
        UnblockAllForTesting();
        const JointCommitRecovery recovery = RecoverJointCommit(m_dir);
        EXPECT_TRUE(recovery.rolledForward);
        EXPECT_TRUE(recovery.blocked.empty());
        EXPECT_EQ(Files(), kNew);
    }
}

// A commit of other files while one is pending carries the pending file over: the later set never
// drops what the earlier committed.
TEST_F(JointCommitTest, ALaterSetCarriesAPendingFileItDoesNotGive) {
    for (const auto& [name, bytes] : kOld) Put(name, bytes);
    BlockFileForTesting(At("进度.a"));
    EXPECT_EQ(ReplaceFilesTogether(m_dir, NewSet()).state, CommitState::Pending);
    const std::string later = "[jindu]\r\n计数1=3\r\n";
    EXPECT_EQ(ReplaceFilesTogether(m_dir, {{At("peizhi.a"), later}, {At("other"), "x"}}).state,
              CommitState::Pending);
    UnblockAllForTesting();
    EXPECT_TRUE(RecoverJointCommit(m_dir).rolledForward);
    Listing expected = kNew;
    expected["peizhi.a"] = later;
    expected["other"] = "x";
    EXPECT_EQ(Files(), expected);
}

TEST(TemporaryNameTest, OnlyOurPatternIsATemporary) {
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {".peizhi.a.tmp1", true}, {".抽奖结果.txt.tmp4294967296", true},
        {".a.tmp0", true},        {"peizhi.a.tmp1", false},
        {".peizhi.a.tmp", false}, {".peizhi.a.tmp1a", false},
        {".tmp1", false},         {"..tmp1", false},
        {".peizhi.a", false},     {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTemporaryName(c.name), c.temporary) << c.name;
}

}  // namespace
}  // namespace korvani
