/*
 * Exercises the audit record of an event, where each line is JSON and its prev value is the
 * SHA-256 of the line before it, which ties the lines into a chain. The tests append through
 * AuditLog, cut, remove or block the file between calls, then read the raw lines and compute the
 * chain again. Some begin a session that stays pending while FileFingerprint hashes the
 * participant list; that line must reach the file ahead of the first draw. The folder, the list
 * and the splitting into lines come from AuditEventFixture.
 */
#include "draw/AuditLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AuditEventFixture.h"
#include "draw/JsonValue.h"

namespace korvani {
namespace {

class AuditLogTest : public AuditEventFixture {
protected:
    // Takes the chain value out of a line. It is meant for lines the log wrote whole: text that is
    // no JSON fails the expectation and gives an empty string.
    std::string Prev(const std::string& line) const {
        const JsonParseResult parsed = ParseJson(line);
        EXPECT_TRUE(parsed.value) << line;
        return parsed.value ? parsed.value->Find("prev")->text : std::string();
    }
    // A made-up draw with one winner, which the restart test counts. No draw is run behind it, so
    // seed and position need not belong together.
    static DrawFacts SomeDraw() {
        DrawFacts facts;
        facts.tier = 1;
        facts.tierText = Gbk("特等奖");
        facts.seed = 42;
        facts.poolCount = 5;
        facts.positions = {3};
        facts.winners = {"P3"};
        facts.designated = {false};
        return facts;
    }
};

TEST_F(AuditLogTest, EachLineChainsToTheOneBeforeAcrossRuns) {
    {
        AuditLog log(m_dir);
        ASSERT_TRUE(log.AppendSession(SessionFacts{}));
        ASSERT_TRUE(log.AppendDraw(SomeDraw()));
    }
    {
        // A later run continues the chain from the file.
        AuditLog log(m_dir);
        // This log object has seen none of the earlier lines, so the value to chain to has to come
        // from the file.
        ASSERT_TRUE(log.AppendForfeit("P3"));
        ASSERT_TRUE(log.AppendReset());
    }
    const std::vector<std::string> lines = RecordLines(m_dir);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Prev(lines[0]), kFirstPrev);
    // The hash covers a line without its LF, which is how RecordLines returns it.
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(Prev(lines[i]), Sha256Hex(lines[i - 1])) << i;
    EXPECT_TRUE(ReadWholeFile(RecordFile()).value_or("").ends_with("\n"));
}

TEST_F(AuditLogTest, ARecordRemovedByAResetStartsANewChain) {
    AuditLog log(m_dir);
    ASSERT_TRUE(log.AppendSession(SessionFacts{}));
    ASSERT_TRUE(log.AppendReset());
    // The same log object goes on after the removal, so it must not chain to the reset line it
    // wrote before.
    std::filesystem::remove(RecordFile());
    ASSERT_TRUE(log.AppendSession(SessionFacts{}));
    const std::vector<std::string> lines = RecordLines(m_dir);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Prev(lines[0]), kFirstPrev);
}

// Gone while the run writes it (not by a reset, which ends the run): the next line follows the run's
// session line again, naming the list in use, the winners the event had and that it restarted.
TEST_F(AuditLogTest, ARecordDeletedWhileTheRunWritesItStartsAgainWithTheRunsSessionLine) {
    AuditLog log(m_dir);
    SessionFacts facts;
    facts.listSha256 = std::string(64, 'a');
    facts.listCount = 5;
    facts.resume = ResumeChoice::Continued;
    facts.progressLines = 3;
    facts.unsavedPrevious = true;
    ASSERT_TRUE(log.AppendSession(facts));
    ASSERT_TRUE(log.AppendDraw(SomeDraw()));
    // Changes the list in use. After the restart the session line has to name this list with 7
    // entries, not the one with 5 that the run began with.
    ASSERT_TRUE(log.AppendList(std::string(64, 'b'), 7));
    EXPECT_FALSE(log.TakeRestarted());
    std::filesystem::remove(RecordFile());

    ASSERT_TRUE(log.AppendForfeit("P3"));
    EXPECT_TRUE(log.TakeRestarted());
    // Asking clears the flag, so one restart is reported a single time.
    EXPECT_FALSE(log.TakeRestarted()) << "once";
    ASSERT_TRUE(log.AppendDraw(SomeDraw()));
    EXPECT_FALSE(log.TakeRestarted());
    const std::vector<std::string> lines = RecordLines(m_dir);
    // Two lines were appended after the removal; the third is the session line that the log put in
    // front of them.
    ASSERT_EQ(lines.size(), 3u);
    const JsonParseResult session = ParseJson(lines[0]);
    ASSERT_TRUE(session.value);
    EXPECT_EQ(session.value->Find("type")->text, "session");
    EXPECT_EQ(Prev(lines[0]), kFirstPrev);
    EXPECT_EQ(session.value->Find("recordRestarted")->boolean, true);
    // Three winners from the resumed progress and one from the draw before the removal. The draw
    // after it comes later than this line and is not counted.
    EXPECT_EQ(session.value->Find("winnersBefore")->AsUnsigned(), 3u + 1u);
    EXPECT_EQ(session.value->Find("listSha256")->text, std::string(64, 'b'));
    EXPECT_EQ(session.value->Find("listCount")->AsUnsigned(), 7u);
    EXPECT_EQ(session.value->Find("unsavedPrevious"), nullptr) << "that was the old record's line";
    EXPECT_TRUE(lines[1].starts_with("{\"type\":\"forfeit\""));
    EXPECT_EQ(Prev(lines[1]), Sha256Hex(lines[0]));
}

TEST_F(AuditLogTest, ALineCutOffByACrashIsClosedAndChained) {
    {
        AuditLog log(m_dir);
        ASSERT_TRUE(log.AppendSession(SessionFacts{}));
        ASSERT_TRUE(log.AppendDraw(SomeDraw()));
    }
    std::string bytes = ReadWholeFile(RecordFile()).value_or("");
    // Takes away the LF and the end of the JSON, so the last line is neither complete nor closed.
    bytes.resize(bytes.size() - 20);
    ASSERT_TRUE(WriteFileAtomic(RecordFile(), bytes));
    const std::string torn = bytes.substr(bytes.rfind('\n') + 1);

    AuditLog log(m_dir);
    ASSERT_TRUE(log.AppendSession(SessionFacts{}));
    const std::vector<std::string> lines = RecordLines(m_dir);
    ASSERT_EQ(lines.size(), 3u);
    // The torn text stays byte for byte on a line of its own. Without an LF put after it, the new
    // session line would run into it and both would be unreadable.
    EXPECT_EQ(lines[1], torn);
    EXPECT_EQ(Prev(lines[2]), Sha256Hex(torn));

    // The checker names the torn line and still follows the chain past it.
    WriteList(m_dir, {"A"});
    const EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_TRUE(HasFinding(verdict, 2, AuditFault::TornLine)) << Describe(verdict);
    for (const AuditFinding& finding : verdict.findings) EXPECT_NE(finding.fault, AuditFault::ChainBroken);
}

TEST_F(AuditLogTest, AFailedWriteIsReportedAndTheNextOneChainsToWhatIsOnDisk) {
    AuditLog log(m_dir);
    ASSERT_TRUE(log.AppendSession(SessionFacts{}));
    // Kept because the record is removed to make room for the folder and is put back afterwards
    // with half a line added.
    const std::string before = ReadWholeFile(RecordFile()).value_or("");
    // The record cannot be opened for writing (a folder stands in its place).
    std::filesystem::remove(RecordFile());
    std::filesystem::create_directories(RecordFile());
    EXPECT_FALSE(log.AppendDraw(SomeDraw()));
    // What the failed write left is unknown to the log: here, half a line.
    std::filesystem::remove_all(RecordFile());
    const std::string partial = "{\"type\":\"dr";
    ASSERT_TRUE(WriteFileAtomic(RecordFile(), before + partial));
    // The log object is the one whose write failed. It has to look at the file again, since a hash
    // remembered from the session line would skip the partial line and break the chain.
    EXPECT_TRUE(log.AppendDraw(SomeDraw()));
    const std::vector<std::string> lines = RecordLines(m_dir);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], partial);
    EXPECT_EQ(Prev(lines[2]), Sha256Hex(partial));
}

TEST_F(AuditLogTest, AFolderThatCannotHoldTheRecordFailsEveryAppend) {
    // The parent folders do not exist and the log does not create them, so an append fails instead
    // of starting a record there.
    AuditLog log(m_dir / "missing" / "folder");
    EXPECT_FALSE(log.AppendSession(SessionFacts{}));
    EXPECT_FALSE(log.AppendDraw(SomeDraw()));
    // A folder in the record's place is no file to append to.
    std::filesystem::create_directories(RecordFile());
    AuditLog blocked(m_dir);
    EXPECT_FALSE(blocked.AppendReset());
}

TEST_F(AuditLogTest, ThePendingSessionIsWrittenBeforeTheFirstDrawWithItsFingerprint) {
    WriteList(m_dir, {"A", "B"});
    struct Case {
        const char* name;
        bool startThread;
    };
    for (const Case c : {Case{"taken on its thread", true}, Case{"taken when the draw needs it", false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(RecordFile());
        AuditLog log(m_dir);
        SessionFacts facts;
        facts.listCount = 2;
        FileFingerprint fingerprint(ParticipantListPath(m_dir), c.startThread);
        // Holds the session back without touching the disk. The first append then has to wait for
        // the list's hash and write the session line before its own.
        log.BeginSession(facts, fingerprint);
        EXPECT_TRUE(log.SessionPending());
        EXPECT_FALSE(PathExists(RecordFile()));
        // With a thread the hash may or may not be finished by now, so just the case without one
        // has a certain answer.
        if (!c.startThread) {
            EXPECT_FALSE(log.SessionReady()) << "no thread, nothing ready";
        }
        ASSERT_TRUE(log.AppendDraw(SomeDraw()));
        EXPECT_FALSE(log.SessionPending());
        const std::vector<std::string> lines = RecordLines(m_dir);
        ASSERT_EQ(lines.size(), 2u);
        const JsonParseResult session = ParseJson(lines[0]);
        ASSERT_TRUE(session.value);
        EXPECT_EQ(session.value->Find("type")->text, "session");
        EXPECT_EQ(session.value->Find("listSha256")->text, Sha256Hex("A\r\nB\r\n"));
        EXPECT_EQ(session.value->Find("listCount")->AsUnsigned(), 2u);
        // With nothing pending a flush succeeds and adds no line, so it may be called again at any
        // time.
        EXPECT_TRUE(log.FlushSession()) << "nothing left to write";
        EXPECT_EQ(RecordLines(m_dir).size(), 2u);
    }
}

// The list the record names is known once its session line is written, and follows each list line
// that reaches the record; a list line that does not reach it changes nothing.
TEST_F(AuditLogTest, TheListTheRecordNamesFollowsTheSessionAndListLines) {
    WriteList(m_dir, {"A", "B"});
    AuditLog log(m_dir);
    log.BeginSession(SessionFacts{}, FileFingerprint(ParticipantListPath(m_dir), false));
    // The hash is not taken yet, so the log names no list rather than a wrong one.
    EXPECT_EQ(log.ListSha256(), "");
    ASSERT_TRUE(log.FlushSession());
    EXPECT_EQ(log.ListSha256(), Sha256Hex("A\r\nB\r\n"));
    const std::string other(64, 'c');
    ASSERT_TRUE(log.AppendList(other, 3));
    EXPECT_EQ(log.ListSha256(), other);

    std::filesystem::remove(RecordFile());
    // The folder makes the next append fail. The log then goes on naming the list of the last line
    // that was written.
    std::filesystem::create_directories(RecordFile() / "blocked");
    EXPECT_FALSE(log.AppendList(std::string(64, 'd'), 4));
    EXPECT_EQ(log.ListSha256(), other);
}

TEST_F(AuditLogTest, TheFingerprintThreadFinishesOnItsOwn) {
    WriteList(m_dir, {"A", "B"});
    FileFingerprint fingerprint(ParticipantListPath(m_dir));
    // Leaves as soon as the hash is ready and gives up after 2000 waits of 5 ms, about ten
    // seconds, so a stuck thread fails the test instead of hanging it.
    for (int i = 0; i < 2000 && !fingerprint.Ready(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fingerprint.Ready());
    EXPECT_EQ(fingerprint.Get(), Sha256Hex("A\r\nB\r\n"));
    // A file that cannot be read gives no value, which keeps it apart from the hash of an empty
    // file.
    EXPECT_FALSE(FileFingerprint(m_dir / "missing", false).Get());
}

// A FIFO in the record's place is no record: the line is refused at once instead of waiting for a
// writer. (A hang shows as the test's timeout.)
TEST_F(AuditLogTest, AFifoInTheRecordsPlaceIsRefusedWithoutWaiting) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    ASSERT_EQ(::mkfifo(RecordFile().c_str(), 0644), 0);
    AuditLog log(m_dir);
    EXPECT_FALSE(log.AppendSession(SessionFacts{}));
    // The refused append must not have put a regular file in the place of the FIFO.
    EXPECT_FALSE(IsRegularFile(RecordFile()));
#endif
}

}  // namespace
}  // namespace korvani
