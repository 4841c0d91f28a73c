// Runs whole events through the event object, as the windows drive it: start-ups with and without
// resuming, draws, forfeits, an import before the first draw, a settings save, refused and accepted
// resets and closes. Each sequence runs plainly, with the disk failing from every durable step on
// (a full disk, then room again), and killed at every durable step. After every step the folder
// must hold one story: the results and the progress name the same winners, nobody won twice, the
// counts agree, nobody who won is back in the pool, and the audit record verifies.

#include "draw/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KillAtStep.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"
#include "draw/ArchiveName.h"
#include "draw/EventVerifier.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/HeldFile.h"
#include "platform/JointCommit.h"

namespace korvani {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "  ------  ";

const std::string& TierName(int tier) {
    static const std::string names[] = {Gbk("特等奖"), Gbk("一等奖")};
    return names[tier - 1];
}

std::string List(char prefix, int count) {
    std::string list;
    for (int i = 1; i <= count; ++i) list += prefix + std::to_string(1000 + i) + "\r\n";
    return list;
}

enum class Op {
    Start,         // a start-up that continues the event when there is one
    StartAfresh,   // a start-up that answers No to the resume question
    Draw1,         // a draw of tier 1 (two winners)
    Draw2,         // a draw of tier 2
    Forfeit1,      // a winner of tier 1 gives the prize up
    Import,        // a new participant list, before the first draw
    SaveSettings,  // the settings panel's save
    ResetRefused,  // a reset that cannot write its new configuration
    Reset,         // a reset that goes through; the program ends
    Close,         // a confirmed exit; the program ends
};

const char* OpName(Op op) {
    constexpr const char* names[] = {"start",  "start afresh",  "draw 1",        "draw 2", "forfeit 1",
                                     "import", "save settings", "refused reset", "reset",  "close"};
    return names[static_cast<int>(op)];
}

// One run of the program: the event and the clock that seeds its draws.
struct Program {
    explicit Program(const fs::path& dir, uint32_t seed) : clock(seed), event(dir, clock) {
        event.SetLocalTime(
            [this] { return LocalDateTime{2024, 3, 5, 9, 0, static_cast<int>(clock.Milliseconds() % 60)}; });
    }
    ManualClock clock;
    Event event;
};

// The program's runs over one folder, one after the other, driven step by step as the windows
// drive them. A child killed in a sequence drives its own over the folder it is given.
class ProgramRuns {
public:
    ProgramRuns() = default;
    explicit ProgramRuns(fs::path dir) : m_dir(std::move(dir)) {}

    void StartProgram(bool resume) {
        m_program = std::make_unique<Program>(m_dir, 1000 + 7919 * ++m_runs);
        Event& event = m_program->event;
        EXPECT_FALSE(event.RecoverFiles().has_value());
        event.LoadSettings();
        LoadPoolFromFile(event.Pool(), ParticipantListPath(m_dir), event.PoolExclusions());
        event.Resume(resume && event.CanResume(), FileFingerprint(ParticipantListPath(m_dir), false));
        event.FlushSession();
    }

    void Draw(int tier) {
        Event& event = m_program->event;
        const std::string& text = TierName(tier);
        SelectTier(event.State(), event.Settings(), text);
        event.StartDraw(text);
        event.NextFrame(text);
        m_program->clock.Advance(977);
        event.StopDraw();
        event.NextFrame(text);
        event.FinishCelebration();
    }

    void Forfeit() {
        Event& event = m_program->event;
        SelectTier(event.State(), event.Settings(), TierName(1));
        event.Forfeit(TierName(1), "P1001");
    }

    // Runs one step; the program's run ends with a close or a reset that went through.
    void Run(Op op) {
        if (op != Op::Start && op != Op::StartAfresh && !m_program) return;
        switch (op) {
            case Op::Start:
            case Op::StartAfresh:
                StartProgram(op == Op::Start);
                return;
            case Op::Draw1:
                return Draw(1);
            case Op::Draw2:
                return Draw(2);
            case Op::Forfeit1:
                return Forfeit();
            case Op::Import: {
                ImportedList list;
                list.fileBytes = List('Q', 30);
                list.entryCount = 30;
                m_program->event.ImportList(list);
                return;
            }
            case Op::SaveSettings:
                m_program->event.SaveSettings(
                    {{kSectionZbt, kMainTitleKey, Gbk("年会")}, {kSectionZbt, TierQuotaKey(2), "29"}});
                return;
            case Op::ResetRefused: {
                fs::create_directories(m_dir / "peizhi.a.reset" / "inside");
                const ResetResult result =
                    m_program->event.Reset(ResetFieldsFrom(m_program->event.Settings(), "", ""));
                fs::remove_all(m_dir / "peizhi.a.reset");
                EXPECT_FALSE(result.done);
                return;
            }
            case Op::Reset:
                if (m_program->event.Reset(ResetFieldsFrom(m_program->event.Settings(), "", "")).done)
                    m_program.reset();
                return;
            case Op::Close:
                m_program->event.SaveClosing({});
                m_program->event.Close();
                m_program.reset();
                return;
        }
    }

protected:
    fs::path m_dir;
    std::unique_ptr<Program> m_program;
    int m_runs = 0;
};

class EventTest : public ::testing::Test, protected ProgramRuns {
protected:
    using ProgramRuns::Run;  // not the test's own Run

    void SetUp() override {
        m_dir = CrashTestFolder("korvani_event_");
        fs::remove_all(m_dir);
    }
    void TearDown() override {
        FailDurableStepsForTesting(0);
        UnblockAllForTesting();
        fs::remove_all(m_dir);
    }

    void FreshFolder() {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ASSERT_TRUE(WriteFileAtomic(m_dir / u8"抽奖号码库.txt", List('P', 40)));
        IniFile ini(m_dir / "peizhi.a");
        for (int tier = 1; tier <= 2; ++tier) {
            ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierNameKey(tier), TierName(tier)));
            ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierQuotaKey(tier), "30"));
            ASSERT_TRUE(ini.WriteSetting(kSectionZbt, TierPerDrawKey(tier), "2"));
        }
        m_program.reset();
        m_runs = 0;
    }

    // A file of the folder by its name as UTF-8 text, spelled alike on every host.
    std::string Bytes(const char* name) const {
        return ReadWholeFile(m_dir / PathFromText(name)).value_or("");
    }

    // What the folder and the live program must agree on after any step.
    void ExpectOneStory(const std::string& where) {
        SCOPED_TRACE(where);
        const std::string results = Bytes("抽奖结果.txt");
        std::vector<std::string> winners;
        int perTier[2] = {0, 0};
        int forfeits = 0;
        std::string progress;
        for (std::string_view line : SplitProgressLines(results)) {
            const size_t cut = line.find(kSeparator);
            if (cut == std::string_view::npos) {
                ++forfeits;
                continue;
            }
            winners.emplace_back(line.substr(0, cut));
            progress += winners.back() + "\r\n";
            const std::string_view tier = line.substr(cut + kSeparator.size());
            for (int k = 1; k <= 2; ++k) perTier[k - 1] += tier == TierName(k) ? 1 : 0;
        }
        EXPECT_EQ(Bytes("进度.a"), progress) << "the progress file and the results name other winners";
        EXPECT_EQ(std::set<std::string>(winners.begin(), winners.end()).size(), winners.size())
            << "somebody won twice";
        IniFile ini(m_dir / "peizhi.a");
        EXPECT_EQ(TextToInt(ini.ReadSetting(kSectionJindu, DrawnCountKey(1))), perTier[0] - forfeits);
        EXPECT_EQ(TextToInt(ini.ReadSetting(kSectionJindu, DrawnCountKey(2))), perTier[1]);
        EXPECT_FALSE(PathExists(m_dir / ".korvani-commit.journal"));

        if (m_program) {
            const Event& event = m_program->event;
            const std::string progressOfEvent = event.Records().ProgressFileText();
            for (std::string_view won : SplitProgressLines(progressOfEvent)) {
                for (size_t p = 0; p < event.Pool().Count(); ++p)
                    EXPECT_NE(event.Pool().EntryAt(p), won) << "a winner is back in the pool";
            }
        }
        if (IsRegularFile(AuditLog::RecordPath(m_dir))) {
            const EventVerdict verdict = VerifyEvent(m_dir);
            std::string report;
            for (const std::string& line : verdict.report) report += line + "\n";
            EXPECT_TRUE(verdict.ok) << report;
        }
    }

    // Runs the sequence, checking after every step; returns the durable steps it took.
    uint64_t RunChecked(const std::vector<Op>& ops) {
        CrashAtDurableStepForTesting(0);
        for (const Op op : ops) {
            Run(op);
            ExpectOneStory(std::string("after ") + OpName(op));
        }
        return DurableStepsForTesting();
    }
};

struct Sequence {
    const char* name;
    std::vector<Op> ops;
};

const std::vector<Sequence>& Sequences() {
    static const std::vector<Sequence> sequences = {
        {"draws over two runs",
         {Op::Start, Op::Draw1, Op::Draw2, Op::Close, Op::Start, Op::Draw1, Op::Close}},
        {"forfeits",
         {Op::Start, Op::Draw1, Op::Forfeit1, Op::Draw1, Op::Close, Op::Start, Op::Forfeit1, Op::Draw1}},
        {"an import before the first draw",
         {Op::Start, Op::Import, Op::Draw1, Op::Close, Op::Start, Op::Draw2}},
        {"settings saved during the event", {Op::Start, Op::Draw1, Op::SaveSettings, Op::Draw2, Op::Close}},
        {"a refused reset",
         {Op::Start, Op::Draw1, Op::ResetRefused, Op::Draw2, Op::Close, Op::Start, Op::Draw1}},
        {"a reset and the next event", {Op::Start, Op::Draw1, Op::Reset, Op::Start, Op::Draw2, Op::Close}},
        {"a fresh start after an event",
         {Op::Start, Op::Draw1, Op::Close, Op::StartAfresh, Op::Draw2, Op::Close}},
    };
    return sequences;
}

// A child killed in a sequence: the sequence of the given number, from the first start-up on.
constexpr const char* kSequenceBody = "event sequence";
const CrashBodyRegistration kSequenceInChild(kSequenceBody, [](const fs::path& dir, int sequence) {
    ProgramRuns runs(dir);
    for (const Op op : Sequences().at(static_cast<size_t>(sequence)).ops) runs.Run(op);
});

TEST_F(EventTest, EveryHonestSequenceTellsOneStoryAndVerifies) {
    for (const Sequence& sequence : Sequences()) {
        SCOPED_TRACE(sequence.name);
        FreshFolder();
        EXPECT_GT(RunChecked(sequence.ops), 10u);
        if (HasFailure()) return;
    }
}

// A full disk or a read-only folder at any durable step of any operation: nothing shown is lost, the
// files stay as they were until the save succeeds, and once there is room the owed save goes through.
TEST_F(EventTest, AFailingDiskAtAnyStepLosesNothingOnceItHasRoomAgain) {
    for (const Sequence& sequence : Sequences()) {
        FreshFolder();
        const uint64_t steps = RunChecked(sequence.ops);
        for (uint64_t n = 1; n <= steps; ++n) {
            for (const FileError error : {FileError::DiskFull, FileError::NoAccess}) {
                SCOPED_TRACE(std::string(sequence.name) + ": the disk fails from step " + std::to_string(n));
                FreshFolder();
                FailDurableStepsForTesting(n, error);
                bool failed = false;
                for (const Op op : sequence.ops) {
                    const std::string results = Bytes("抽奖结果.txt");
                    const std::string progress = Bytes("进度.a");
                    Run(op);
                    if (failed || DurableStepsForTesting() < n) continue;
                    failed = true;
                    // Once a commit's journal stands it is finished, not undone: only a failure
                    // before that leaves the files as they were.
                    if (m_program && m_program->event.HasUnsaved() &&
                        !PathExists(m_dir / kJointCommitJournal)) {
                        // Shown as unsaved, and nothing half written.
                        EXPECT_TRUE(m_program->event.LastProblem().has_value());
                        EXPECT_EQ(Bytes("抽奖结果.txt"), results) << OpName(op);
                        EXPECT_EQ(Bytes("进度.a"), progress) << OpName(op);
                    }
                    FailDurableStepsForTesting(0);
                    if (m_program) {
                        EXPECT_FALSE(m_program->event.RetrySave().has_value()) << OpName(op);
                    }
                    ExpectOneStory(std::string("after the failing ") + OpName(op));
                }
                FailDurableStepsForTesting(0);
                // A program still running ends, and the next one goes on from the files.
                Run(Op::Close);
                Run(Op::Start);
                Run(Op::Draw1);
                ExpectOneStory("after a failure and a restart");
                if (HasFailure()) return;
            }
        }
    }
}

// A kill at any durable step: the next start finds one story, the record verifies (a line whose
// files were never written is named as such by the next session), and the event goes on.
TEST_F(EventTest, AKillAtAnyStepLeavesAnEventThatResumesAndVerifies) {
    for (size_t index = 0; index < Sequences().size(); ++index) {
        const Sequence& sequence = Sequences()[index];
        FreshFolder();
        const uint64_t steps = RunChecked(sequence.ops);
        for (uint64_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(sequence.name) + ": killed at durable step " + std::to_string(n));
            FreshFolder();
            ASSERT_TRUE(KilledAt(n, kSequenceBody, m_dir, static_cast<int>(index)));
            m_program.reset();
            Run(Op::Start);
            ExpectOneStory("after the restart");
            Run(Op::Draw1);
            Run(Op::Close);
            ExpectOneStory("after one more draw");
            if (HasFailure()) return;
        }
    }
}

// The kill that matters most: after the draw's record line, before its files. The next session
// says so, and the verifier leaves that draw out instead of calling the rest a re-draw.
TEST_F(EventTest, ADrawRecordedButNeverSavedIsNamedByTheNextSession) {
    FreshFolder();
    StartProgram(true);
    Draw(1);
    const std::string results = Bytes("抽奖结果.txt");
    const std::string record = ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or("");
    // The record line of the next draw, and no commit of its files.
    FailDurableStepsForTesting(2);
    Draw(2);
    ASSERT_TRUE(m_program->event.HasUnsaved());
    EXPECT_EQ(m_program->event.UnsavedWinners(), 2u);
    FailDurableStepsForTesting(0);
    ASSERT_NE(ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or(""), record);
    EXPECT_EQ(Bytes("抽奖结果.txt"), results);
    EXPECT_TRUE(RecordRunsAheadOfFiles(m_dir));
    m_program.reset();  // the program dies with the draw unsaved

    StartProgram(true);
    EXPECT_FALSE(RecordRunsAheadOfFiles(m_dir));
    const EventVerdict verdict = VerifyEvent(m_dir);
    std::string report;
    for (const std::string& line : verdict.report) report += line + "\n";
    EXPECT_TRUE(verdict.ok) << report;
    EXPECT_NE(report.find("未曾保存，不计入本次活动"), std::string::npos) << report;
    EXPECT_EQ(verdict.draws, 1u);
}

// Another program holds one of the draw's files (Excel keeps 进度.a open) from any step of an
// event on; the program is then killed or closed with the lock still on. What the hall saw is
// never thrown away: a start while the lock holds names the file and reads nothing, retries never
// pile up copies, and once the file is freed the next start finishes the save and the event goes on
// and verifies.
TEST_F(EventTest, ALockedFileHoldsTheSaveUntilFreedAndLosesNothingShown) {
    const std::vector<Op> ops = {Op::Start, Op::Draw1, Op::Draw2, Op::Forfeit1, Op::Draw1, Op::Draw2};
    for (const char* file : {"抽奖结果.txt", "进度.a", "peizhi.a"}) {
        for (size_t lockAt = 1; lockAt < ops.size(); ++lockAt) {
            for (const bool closed : {false, true}) {
                SCOPED_TRACE(std::string(file) + " locked from " + OpName(ops[lockAt]) +
                             (closed ? ", then closed" : ", then killed"));
                FreshFolder();
                for (size_t i = 0; i < ops.size(); ++i) {
                    if (i == lockAt) BlockFileForTesting(m_dir / PathFromText(file));
                    Run(ops[i]);
                    if (m_program) (void)m_program->event.RetrySave();
                    size_t temporaries = 0;
                    for (const auto& entry : fs::directory_iterator(m_dir))
                        temporaries += IsTemporaryName(PathText(entry.path().filename())) ? 1 : 0;
                    EXPECT_LE(temporaries, 3u) << "retries left copies behind";
                }
                const std::string shownResults = m_program->event.Records().ResultsText();
                const std::string shownProgress = m_program->event.Records().ProgressFileText();
                if (closed) {
                    Run(Op::Close);
                } else {
                    m_program.reset();
                }

                Program held(m_dir, 1);
                const std::optional<std::string> problem = held.event.RecoverFiles();
                if (PathExists(m_dir / kJointCommitJournal)) {
                    ASSERT_TRUE(problem.has_value());
                    EXPECT_NE(problem->find(file), std::string::npos) << *problem;
                    EXPECT_NE(problem->find("请关闭打开了"), std::string::npos) << *problem;
                }
                UnblockAllForTesting();
                Run(Op::Start);
                EXPECT_EQ(Bytes("抽奖结果.txt"), shownResults) << "the results the hall saw";
                EXPECT_EQ(Bytes("进度.a"), shownProgress);
                ExpectOneStory("after the file was freed");
                Run(Op::Draw2);
                Run(Op::Close);
                ExpectOneStory("after the rest of the event");
                if (HasFailure()) return;
            }
        }
    }
}

// The same with a real hold on the file (the immutable flag here, an open handle without delete
// sharing on Windows), on a disk that keeps such flags, through a kill and two restarts.
TEST_F(EventTest, AFileReallyHeldByAnotherProgramLosesNothingShown) {
    m_dir = fs::temp_directory_path() / ("korvani_held_" + std::to_string(::getpid()));
    FreshFolder();
    StartProgram(true);
    Draw(1);
    std::optional<HeldFile> held;
    held.emplace(m_dir / u8"进度.a");
    if (!held->Held()) GTEST_SKIP() << "this host cannot hold a file here (no immutable flag or not root)";
    Draw(2);
    ASSERT_TRUE(m_program->event.HasUnsaved());
    EXPECT_TRUE(m_program->event.UnsavedKeptForNextStart());
    const std::string shown = m_program->event.Records().ResultsText();
    m_program.reset();  // killed with the file still held

    Program start(m_dir, 1);
    const std::optional<std::string> problem = start.event.RecoverFiles();
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("请关闭打开了进度.a的程序"), std::string::npos) << *problem;
    held->Release();
    Run(Op::Start);
    EXPECT_EQ(Bytes("抽奖结果.txt"), shown);
    ExpectOneStory("once the file was freed");
    Run(Op::Draw1);
    Run(Op::Close);
    ExpectOneStory("after the rest of the event");
}

// The program's folder will not take a draw: the copy saved at the exit is a whole event folder
// that goes on where the hall stopped and verifies. At home, a draw whose record line got in but
// whose files did not is reminded of until the copy is brought back; a draw held back only by a
// locked file is finished there once the file is freed; a record that took nothing has nothing to
// remind of.
TEST_F(EventTest, TheCopySavedElsewhereIsAWholeEventThatGoesOnAndVerifies) {
    const fs::path copy = m_dir.string() + "_copy";
    struct Case {
        const char* name;
        const char* locked;  // a file held by another program, or the disk filling after the record
        bool reminded;
        bool exitAsked;  // the program ends by its exit, else it is killed after the copy
    };
    const Case cases[] = {
        {"the record refused", "抽奖审计记录.jsonl", false, true},
        {"the disk full after the record line", nullptr, true, false},
        {"进度.a locked", "进度.a", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshFolder();
        fs::remove_all(copy);
        StartProgram(true);
        Draw(1);
        Draw(2);
        if (c.locked) {
            BlockFileForTesting(m_dir / PathFromText(c.locked));
        } else {
            FailDurableStepsForTesting(2);
        }
        Draw(1);
        FailDurableStepsForTesting(0);
        Event& event = m_program->event;
        ASSERT_TRUE(event.HasUnsaved());
        const std::string shownResults = event.Records().ResultsText();
        const std::string shownProgress = event.Records().ProgressFileText();
        EXPECT_TRUE(event.SaveCopyInto(m_dir).has_value()) << "the program's own folder is no copy";
        ASSERT_FALSE(event.SaveCopyInto(copy).has_value());
        // A second copy into the same folder would mix two events.
        EXPECT_TRUE(event.SaveCopyInto(copy).has_value());
        if (c.exitAsked) {
            event.SaveClosing({});
            (void)event.Close();
        }
        m_program.reset();
        UnblockAllForTesting();

        const EventVerdict verdict = VerifyEvent(copy);
        std::string report;
        for (const std::string& line : verdict.report) report += line + "\n";
        EXPECT_TRUE(verdict.ok) << report;
        EXPECT_EQ(verdict.draws, 3u) << report;
        EXPECT_EQ(ReadWholeFile(copy / u8"抽奖结果.txt").value_or(""), shownResults);

        // The copy goes on: the counts and the pool are where the hall stopped.
        ProgramRuns there(copy);
        there.Run(Op::Start);
        there.Run(Op::Draw1);
        there.Run(Op::Close);
        const std::string after = ReadWholeFile(copy / u8"进度.a").value_or("");
        EXPECT_TRUE(after.starts_with(shownProgress));
        EXPECT_EQ(SplitProgressLines(after).size(), SplitProgressLines(shownProgress).size() + 2);
        IniFile ini(copy / "peizhi.a");
        EXPECT_EQ(TextToInt(ini.ReadSetting(kSectionJindu, DrawnCountKey(1))), 6);
        EXPECT_TRUE(VerifyEvent(copy).ok);

        Program home(m_dir, 2);
        ASSERT_FALSE(home.event.RecoverFiles().has_value());
        ASSERT_EQ(home.event.SavedElsewhereReminder().has_value(), c.reminded);
        if (c.reminded) {
            EXPECT_NE(home.event.SavedElsewhereReminder()->find(PathText(copy)), std::string::npos);
            // Reminded at every start until the copy is back.
            Run(Op::Start);
            m_program.reset();
            Program again(m_dir, 3);
            ASSERT_FALSE(again.event.RecoverFiles().has_value());
            EXPECT_TRUE(again.event.SavedElsewhereReminder().has_value());
            for (const char* name : {"抽奖结果.txt", "进度.a", "peizhi.a", "抽奖审计记录.jsonl"})
                fs::copy_file(copy / PathFromText(name), m_dir / PathFromText(name),
                              fs::copy_options::overwrite_existing);
            Program back(m_dir, 4);
            ASSERT_FALSE(back.event.RecoverFiles().has_value());
            EXPECT_FALSE(back.event.SavedElsewhereReminder().has_value());
        }
        ExpectOneStory("at home");
        if (HasFailure()) break;
    }
    fs::remove_all(copy);
}

// Faults that must name the right thing: the configuration file replaced by a folder, and an
// archive folder that cannot take the copy at the exit.
TEST_F(EventTest, AFaultNamesTheFileAtFault) {
    FreshFolder();
    StartProgram(true);
    Draw(1);
    const std::string config = Bytes("peizhi.a");
    fs::remove(m_dir / "peizhi.a");
    fs::create_directory(m_dir / "peizhi.a");
    Draw(1);
    ASSERT_TRUE(m_program->event.LastProblem().has_value());
    EXPECT_NE(m_program->event.LastProblem()->message.find("peizhi.a"), std::string::npos)
        << m_program->event.LastProblem()->message;
    EXPECT_EQ(m_program->event.LastProblem()->message.find("进度.a"), std::string::npos)
        << m_program->event.LastProblem()->message;
    fs::remove(m_dir / "peizhi.a");
    ASSERT_TRUE(WriteFileAtomic(m_dir / "peizhi.a", config));
    EXPECT_FALSE(m_program->event.RetrySave().has_value());

    // A file where the archive folder should be.
    fs::remove_all(ArchiveFolder(m_dir));
    ASSERT_TRUE(WriteFileAtomic(ArchiveFolder(m_dir), "x"));
    m_program->event.SaveClosing({});
    const CloseResult closed = m_program->event.Close();
    EXPECT_TRUE(closed.saved);
    ASSERT_TRUE(closed.archiveProblem.has_value());
    EXPECT_NE(closed.archiveProblem->find("历史抽奖记录"), std::string::npos);
    m_program.reset();
    ExpectOneStory("after the exit");
}

}  // namespace
}  // namespace korvani
