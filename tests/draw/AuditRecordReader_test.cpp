/*
 * Checks how an audit record is read back: AuditRecordReader gives the file's lines with their
 * hashes, and ReadAuditWinners gives the current winners with their draw times. The tests put a
 * record into the fixture's folder, by hand or through AuditLog, then read it and compare. The
 * reader is used in a fixed order: Open, then Next until it returns false, then Failed to tell the
 * end of the file from an error.
 */
#include "draw/AuditRecordReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "AuditEventFixture.h"
#include "draw/AuditWinners.h"

namespace korvani {
namespace {

class AuditRecordReaderTest : public AuditEventFixture {
protected:
    // Reads the record to its end with the given cap on line length. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::vector<RecordLine> ReadAll(size_t maxLineBytes = kMaxRecordLineBytes) {
        AuditRecordReader reader(maxLineBytes);
        EXPECT_TRUE(reader.Open(RecordFile()));
        std::vector<RecordLine> lines;
        RecordLine line;
        while (reader.Next(line)) lines.push_back(line);
        EXPECT_FALSE(reader.Failed());
        return lines;
    }

    // positions and designated run parallel to winners and take their lengths from it, so winners
    // is moved last; moved earlier, it would no longer give the right size.
    static DrawFacts Draw(std::vector<std::string> winners) {
        DrawFacts facts;
        facts.tier = 1;
        facts.tierText = Gbk("特等奖");
        facts.poolCount = 10;
        facts.positions.assign(winners.size(), 0);
        facts.designated.assign(winners.size(), false);
        facts.winners = std::move(winners);
        return facts;
    }
};

TEST_F(AuditRecordReaderTest, GivesEachLinesBytesHashAndEnding) {
    // Lines longer than the reader's buffer, an empty line, a CR kept as the line's own byte, and a
    // last line without its LF.
    const std::string longLine(3 * (1 << 20) + 5, 'x');
    ASSERT_TRUE(WriteFileAtomic(RecordFile(), "{\"a\":1}\r\n" + longLine + "\n\nend"));
    const std::vector<RecordLine> lines = ReadAll();
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::string> bytes = {"{\"a\":1}\r", longLine, "", "end"};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].bytes, bytes[i]);
        EXPECT_EQ(lines[i].sha256, Sha256Hex(bytes[i]));
        EXPECT_FALSE(lines[i].tooLong);
        // With four lines, i + 1 < 4 holds for 0 to 2 and fails for 3, the "end" that has no LF.
        EXPECT_EQ(lines[i].terminated, i + 1 < lines.size());
    }
}

TEST_F(AuditRecordReaderTest, ALineOverTheCapIsMarkedAndStillHashedWhole) {
    const std::string longLine(5000, 'y');
    ASSERT_TRUE(WriteFileAtomic(RecordFile(), "short\n" + longLine + "\nafter\n"));
    // The 5000-byte line passes the cap of 4096: its bytes are dropped, its hash still covers all
    // 5000, and reading goes on correctly at "after".
    const std::vector<RecordLine> lines = ReadAll(4096);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].bytes, "short");
    EXPECT_TRUE(lines[1].tooLong);
    EXPECT_TRUE(lines[1].bytes.empty());
    EXPECT_EQ(lines[1].sha256, Sha256Hex(longLine));
    EXPECT_EQ(lines[2].bytes, "after");
    EXPECT_FALSE(lines[2].tooLong);
}

TEST_F(AuditRecordReaderTest, NoRecordToReadWhenItIsMissingOrNoRegularFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    AuditRecordReader reader;
    EXPECT_FALSE(reader.Open(RecordFile()));
    RecordLine line;
    EXPECT_FALSE(reader.Next(line));
    // A plain open of a FIFO for reading blocks until a writer appears, which would hang the test.
    ASSERT_EQ(::mkfifo(RecordFile().c_str(), 0644), 0);
    EXPECT_FALSE(reader.Open(RecordFile())) << "a FIFO is refused without waiting";
    // The same path now holds an empty regular file, which opens and gives no lines without
    // counting as a failure.
    ASSERT_TRUE(WriteFileAtomic(RecordFile(), ""));
    ASSERT_TRUE(reader.Open(RecordFile()));
    EXPECT_FALSE(reader.Next(line));
    EXPECT_FALSE(reader.Failed());
#endif
}

TEST_F(AuditRecordReaderTest, TheWinnersAreThoseSinceTheLastResetWithTheTimeOfTheirDraw) {
    {
        AuditLog log(m_dir);
        log.SetTimeSource([] { return std::string("2026-12-15T09:00:00.000+08:00"); });
        ASSERT_TRUE(log.AppendSession(SessionFacts{}));
        ASSERT_TRUE(log.AppendDraw(Draw({"P1", "P2"})));
        ASSERT_TRUE(log.AppendReset());
        log.SetTimeSource([] { return std::string("2026-12-16T14:03:05.123+08:00"); });
        ASSERT_TRUE(log.AppendDraw(Draw({Gbk("张三"), "VIP\xFF!"})));
        // A forfeit does not take the name off the list: the entry is still expected below, with
        // the time of its draw.
        ASSERT_TRUE(log.AppendForfeit(Gbk("张三")));
        log.SetTimeSource([] { return std::string("2026-12-16T14:10:00.000+08:00"); });
        ASSERT_TRUE(log.AppendDraw(Draw({"P3"})));
    }
    // A damaged line and a torn one are passed over.
    std::string record = ReadWholeFile(RecordFile()).value_or("");
    record.insert(0, "not a record\n");
    record += "{\"type\":\"draw\",\"time\":\"2026-12-16T15:00";
    ASSERT_TRUE(WriteFileAtomic(RecordFile(), record));

    const std::vector<TimedWinner> winners = ReadAuditWinners(m_dir);
    ASSERT_EQ(winners.size(), 3u);
    EXPECT_EQ(winners[0].entry, Gbk("张三"));
    // The milliseconds and the offset are cut and the T becomes a space, so
    // 2026-12-16T14:03:05.123+08:00 gives this text.
    EXPECT_EQ(winners[0].time, "2026-12-16 14:03:05");
    EXPECT_EQ(winners[1].entry, "VIP\xFF!") << "bytes that are not GBK come back from their hex";
    EXPECT_EQ(winners[1].time, "2026-12-16 14:03:05");
    EXPECT_EQ(winners[2].entry, "P3");
    EXPECT_EQ(winners[2].time, "2026-12-16 14:10:00");
}

TEST_F(AuditRecordReaderTest, AWinnerWhoseTextGbkCannotHoldKeepsItsPlace) {
    ASSERT_TRUE(WriteFileAtomic(RecordFile(),
                                "{\"type\":\"draw\",\"time\":\"2026-12-16T14:03:05.123+08:00\",\"winners\":"
                                "[{\"text\":\"a\xF0\x9F\x98\x80\"},{\"text\":\"P2\"}]}\n"));
    const std::vector<TimedWinner> winners = ReadAuditWinners(m_dir);
    ASSERT_EQ(winners.size(), 2u);
    // The emoji's four UTF-8 bytes come back as four question marks, and P2 stays second.
    EXPECT_EQ(winners[0].entry, "a????");
    EXPECT_EQ(winners[1].entry, "P2");
    EXPECT_TRUE(ReadAuditWinners(m_root / "none").empty());
}

}  // namespace
}  // namespace korvani
