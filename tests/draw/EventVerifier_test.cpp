/*
 * Checks that verifying an event folder passes an untouched record and names the line and fault of
 * a changed one. Tests on a full event call RunWholeEvent first, which fills the folder and
 * m_winners; they then find line numbers with LinesOfType and verify the folder as it is or,
 * through VerifyChanged, with its files altered by a lambda. Line numbers count from 1 while the
 * lines sit in vectors, so line n is element n - 1. The texts in m_winners are GBK, whereas the
 * record and the report are UTF-8.
 */
#include "draw/EventVerifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "VerifiedEventFixture.h"
#include "draw/JsonValue.h"
#include "platform/GbkConversion.h"

namespace korvani {
namespace {

TEST_F(EventVerifierTest, AWholeEventChecksLineByLine) {
    RunWholeEvent();
    const EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_TRUE(verdict.ok) << Describe(verdict);
    EXPECT_TRUE(verdict.findings.empty());
    EXPECT_EQ(verdict.draws, m_winners.size());
    EXPECT_EQ(verdict.drawsOk, m_winners.size());
    EXPECT_EQ(LinesOfType("session").size(), 4u);
    EXPECT_EQ(LinesOfType("forfeit").size(), 1u);
    // One report line per session, draw and forfeit, the results check, what was not checked (the
    // record's end, as no code was given), the two check codes and the summary.
    ASSERT_EQ(verdict.unchecked.size(), 1u);
    EXPECT_EQ(verdict.report.size(), RecordLines(m_dir).size() + 5);
    for (size_t line : LinesOfType("draw")) {
        const std::string prefix = "第" + std::to_string(line) + "行：抽奖 ";
        // Stays false when no report line has the prefix, so a draw left out of the report fails
        // just like one that did not pass.
        bool found = false;
        for (const std::string& text : verdict.report) {
            if (text.starts_with(prefix)) found = text.ends_with("：通过");
        }
        EXPECT_TRUE(found) << prefix;
    }
    EXPECT_TRUE(verdict.report.back().ends_with("OK")) << verdict.report.back();
}

TEST_F(EventVerifierTest, TheEventCoversRepeatsTheDesignatedWinnerAndTextThatDoesNotConvert) {
    RunWholeEvent();
    // Draw 5 gave the designated winner; the afresh run with repeats on drew without removing.
    EXPECT_EQ(m_winners[4], (std::vector<std::string>{Gbk("王小明") + "\xFF"}));
    // A record that cannot be read becomes an empty string, which fails the searches below instead
    // of ending in a bad access.
    const std::string record = ReadWholeFile(RecordFile()).value_or("");
    EXPECT_NE(record.find("\"designated\":true"), std::string::npos);
    // The trailing 0xFF byte of the designated winner completes no GBK character, so the text
    // alone cannot carry the entry and the record has a "gbk" member too.
    EXPECT_NE(record.find("\"gbk\":\""), std::string::npos);
    EXPECT_NE(record.find("\"resume\":\"afresh\""), std::string::npos);
    EXPECT_NE(record.find("\"resume\":\"continued\""), std::string::npos);
    EXPECT_NE(record.find("\"allowRepeat\":true"), std::string::npos);
}

// One way of altering the event with the finding it must cause. The expected line is a function
// because it depends on where the draws landed in the record, known only after the event has run.
struct TamperCase {
    const char* name;
    // Changes the files; gets the line numbers of the draws and sessions.
    std::function<void(EventFiles&, const std::vector<size_t>& draws)> change;
    // The line (0 for the folder's files) and fault that must be reported first.
    std::function<size_t(const std::vector<size_t>& draws, const EventFiles& original)> line;
    AuditFault fault;
};

// Works on its own copy, so a caller has to assign the result. A missing pattern fails the test
// and returns the text unchanged; without the guard, replace would throw on npos. The check is
// non-fatal because a fatal one cannot be used in a function that returns a value.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The first winner's "text" of a draw line.
std::string FirstWinnerText(const std::string& line) {
    // The text comes back with JSON escapes decoded. Callers search the raw line for it between
    // quotes, which works only for texts written without escapes.
    const JsonParseResult parsed = ParseJson(line);
    EXPECT_TRUE(parsed.value.has_value());
    return parsed.value->Find("winners")->items.front().Find("text")->text;
}

// Changes the first winner of a draw line by one byte: a byte of its GBK hex when it has one, else
// its last character (or one added after a character that is not ASCII).
void ChangeFirstWinnerByOneByte(std::string& line) {
    const JsonParseResult parsed = ParseJson(line);
    ASSERT_TRUE(parsed.value.has_value());
    const JsonValue& winner = parsed.value->Find("winners")->items.front();
    // The hex form goes first: when it is present, it is the part of the record that is changed.
    if (const JsonValue* gbk = winner.Find("gbk")) {
        std::string changed = gbk->text;
        // Swaps one hex digit for another, so the value keeps its length and stays valid hex: a
        // final 0 becomes 1, anything else becomes 0.
        changed.back() = changed.back() == '0' ? '1' : '0';
        line = ReplaceFirst(line, "\"gbk\":\"" + gbk->text + "\"", "\"gbk\":\"" + changed + "\"");
        return;
    }
    const std::string text = winner.Find("text")->text;
    std::string changed = text;
    // Altering the last byte of a multi-byte character could make the line invalid UTF-8, a
    // different fault from the one wanted, so an ASCII letter is added instead. The cast matters
    // where char is signed, since such a byte would be negative there and the comparison false.
    if (static_cast<unsigned char>(changed.back()) >= 0x80) {
        changed.push_back('x');
    } else {
        // P1013 becomes P101x. A text already ending in x gets y, so the change is always a real
        // one.
        changed.back() = changed.back() == 'x' ? 'y' : 'x';
    }
    line = ReplaceFirst(line, "\"text\":\"" + text + "\"", "\"text\":\"" + changed + "\"");
}

TEST_F(EventVerifierTest, EveryTamperingIsFoundAtItsLineWithItsReason) {
    RunWholeEvent();
    const std::vector<size_t> draws = LinesOfType("draw");
    ASSERT_GE(draws.size(), 4u);
    // Kept unaltered for the torn-line case, whose expected line is the length of the record.
    const EventFiles original = ReadFiles();
    // Builds the expected-line function for the draw at a zero-based index. The index is captured
    // by value because the returned lambda is called after drawLine has returned.
    auto drawLine = [](size_t index) {
        return [index](const std::vector<size_t>& d, const EventFiles&) { return d[index]; };
    };
    const TamperCase cases[] = {
        {"edited winner",
         [](EventFiles& f, const std::vector<size_t>& d) {
             std::string& line = f.record[d[1] - 1];
             line = ReplaceFirst(line, "\"text\":\"" + FirstWinnerText(line) + "\"", "\"text\":\"P9999\"");
         },
         drawLine(1), AuditFault::WinnerDiffers},
        {"deleted line",
         [](EventFiles& f, const std::vector<size_t>& d) {
             // The line after the deleted draw moves up and takes its number, so the broken chain
             // shows at the same line number.
             f.record.erase(f.record.begin() + static_cast<std::ptrdiff_t>(d[1] - 1));
         },
         drawLine(1), AuditFault::ChainBroken},
        {"inserted line",
         [](EventFiles& f, const std::vector<size_t>& d) {
             // Puts a copy of the first draw's line right behind it. The original still follows
             // from the line before, so the fault belongs to the copy, one line further down.
             f.record.insert(f.record.begin() + static_cast<std::ptrdiff_t>(d[0]), f.record[d[0] - 1]);
         },
         [](const std::vector<size_t>& d, const EventFiles&) { return d[0] + 1; }, AuditFault::ChainBroken},
        {"changed seed",
         [](EventFiles& f, const std::vector<size_t>& d) {
             std::string& line = f.record[d[2] - 1];
             std::smatch match;
             ASSERT_TRUE(std::regex_search(line, match, std::regex("\"seed\":([0-9]+)")));
             // Raising the seed by one keeps the line well formed, but the replay then draws other
             // positions than those recorded. The number is read as unsigned long long so that
             // seeds above the signed range parse as well.
             line = ReplaceFirst(line, match[0].str(),
                                 "\"seed\":" + std::to_string(std::stoull(match[1].str()) + 1));
         },
         drawLine(2), AuditFault::PositionDiffers},
        {"one entry of the list changed",
         [](EventFiles& f, const std::vector<size_t>&) { f.list = ReplaceFirst(f.list, "P1013", "P1O13"); },
         [](const std::vector<size_t>&, const EventFiles&) { return size_t{1}; }, AuditFault::ListMismatch},
        {"a record from another event",
         [](EventFiles& f, const std::vector<size_t>&) { f.list = "Q1\r\nQ2\r\nQ3\r\n"; },
         [](const std::vector<size_t>&, const EventFiles&) { return size_t{1}; }, AuditFault::ListMismatch},
        {"the record's first lines cut away",
         [](EventFiles& f, const std::vector<size_t>& d) {
             f.record.erase(f.record.begin(), f.record.begin() + static_cast<std::ptrdiff_t>(d[0]));
         },
         [](const std::vector<size_t>&, const EventFiles&) { return size_t{1}; }, AuditFault::ChainBroken},
        {"invalid UTF-8",
         [](EventFiles& f, const std::vector<size_t>& d) { f.record[d[3] - 1][12] = '\xC3'; }, drawLine(3),
         AuditFault::InvalidUtf8},
        {"invalid JSON",
         [](EventFiles& f, const std::vector<size_t>& d) {
             // A comma before the first array element is not valid JSON, while the bytes remain
             // valid UTF-8.
             f.record[d[3] - 1] = ReplaceFirst(f.record[d[3] - 1], "\"positions\":[", "\"positions\":[,");
         },
         drawLine(3), AuditFault::InvalidJson},
        {"torn last line",
         [](EventFiles& f, const std::vector<size_t>&) {
             f.record.back().resize(f.record.back().size() / 2);
             // Half a line followed by a line end would be a complete but malformed line; the
             // missing line end is part of what makes it torn.
             f.recordEndsWithLineEnd = false;
         },
         [](const std::vector<size_t>&, const EventFiles& o) { return o.record.size(); },
         AuditFault::TornLine},
        {"a draw field removed",
         [](EventFiles& f, const std::vector<size_t>& d) {
             // JSON member names are case-sensitive, so the line still parses but has no
             // poolCount. That makes it a bad record and not invalid JSON.
             f.record[d[0] - 1] = ReplaceFirst(f.record[d[0] - 1], "\"poolCount\":", "\"poolcount\":");
         },
         drawLine(0), AuditFault::BadRecord},
        {"a designated mark taken off",
         [](EventFiles& f, const std::vector<size_t>& d) {
             // Draw 5, at index 4, is the one that gave the designated winner, so its line has the
             // mark to take off.
             f.record[d[4] - 1] =
                 ReplaceFirst(f.record[d[4] - 1], "\"designated\":true", "\"designated\":false");
         },
         drawLine(4), AuditFault::DesignatedDiffers},
        {"a winner changed in the results log",
         [](EventFiles& f, const std::vector<size_t>&) {
             const size_t at = f.results.find("  ------  ");
             ASSERT_NE(at, std::string::npos);
             // The byte before the first separator is swapped between 0 and 1, or set to 0 if it
             // was neither, so it always changes and the log keeps its length.
             f.results[at - 1] = f.results[at - 1] == '0' ? '1' : '0';
         },
         // The file holds the results since the fresh start: its first line is the sixth draw's.
         drawLine(5), AuditFault::ResultsDiffer},
        {"a session's resume changed to afresh",
         [](EventFiles& f, const std::vector<size_t>& d) {
             // The second session (after draw 3) continued; claiming a fresh start leaves the pool whole.
             std::string& line = f.record[d[3] - 2];
             // The session's line stands directly before the fourth draw, yet the fault is
             // expected at the draw: the claimed fresh start leaves more entries in the pool than
             // the draw recorded.
             line = ReplaceFirst(line, "\"resume\":\"continued\"", "\"resume\":\"afresh\"");
         },
         drawLine(3), AuditFault::PoolCountDiffers},
    };
    for (const TamperCase& tamper : cases) {
        SCOPED_TRACE(tamper.name);
        const EventVerdict verdict = VerifyChanged([&](EventFiles& f) { tamper.change(f, draws); });
        EXPECT_FALSE(verdict.ok);
        ASSERT_FALSE(verdict.findings.empty());
        const size_t line = tamper.line(draws, original);
        // Looks through all the findings, since one change can cause several, such as a differing
        // winner and a broken chain.
        EXPECT_TRUE(HasFinding(verdict, line, tamper.fault)) << Describe(verdict);
        // Nothing is reported before the tampered line.
        if (line > 0) {
            EXPECT_GE(verdict.findings.front().line, line) << Describe(verdict);
        }
        // Both kinds of summary end in OK, so a failed check is recognised by the longer NOT OK.
        EXPECT_NE(verdict.report.back().find("NOT OK"), std::string::npos) << verdict.report.back();
    }
}

// The report is read by the operator and the notary: every session, the results check and the
// summary in their words, and a changed winner named with both texts.
TEST_F(EventVerifierTest, TheReportSaysWhatItCheckedAndWhatDiffers) {
    RunWholeEvent();
    // Taken from the folder's own list, so the expected report lines follow the fixture's list
    // without fixed counts or hashes here.
    const std::optional<ListFingerprint> list = FingerprintList(ParticipantListPath(m_dir));
    ASSERT_TRUE(list);
    const std::string entries = std::to_string(list->count);
    const EventVerdict verdict = VerifyEvent(m_dir);
    const std::string report = Describe(verdict);
    const std::vector<size_t> sessions = LinesOfType("session");
    // The expected start of each session in record order: no progress to continue, continued,
    // started afresh, continued.
    const char* const kinds[] = {"没有可继续的进度", "继续上次的抽奖", "重新开始抽奖", "继续上次的抽奖"};
    ASSERT_EQ(sessions.size(), std::size(kinds));
    for (size_t i = 0; i < sessions.size(); ++i) {
        const std::string line = "第" + std::to_string(sessions[i]) + "行：启动（" + kinds[i] + "，名单" +
                                 entries + "条）：通过\n";
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    }
    const std::string draws = std::to_string(m_winners.size());
    EXPECT_EQ(verdict.report.back(), "共" + draws + "次抽奖，" + draws + "次通过；名单SHA-256 " +
                                         list->sha256 + "；审计记录核对无误：OK");

    const size_t drawLine = LinesOfType("draw")[1];
    const std::string recorded = RecordLines(m_dir)[drawLine - 1];
    const JsonParseResult parsed = ParseJson(recorded);
    ASSERT_TRUE(parsed.value);
    // The report numbers winners by their ordinal in the event, so the expected number is read
    // from the draw's own line.
    const std::string first = std::to_string(*parsed.value->Find("first")->AsUnsigned());
    const EventVerdict changed = VerifyChanged([&](EventFiles& f) {
        std::string& line = f.record[drawLine - 1];
        line = ReplaceFirst(line, "\"text\":\"" + FirstWinnerText(line) + "\"", "\"text\":\"P9999\"");
    });
    const std::string changedReport = Describe(changed);
    // The expected line says that the record has P9999 where the replay drew the real winner. That
    // name is converted from GBK because the report is UTF-8.
    const std::string winnerLine = "第" + std::to_string(drawLine) + "行：第" + first +
                                   "位中奖人在记录中是“P9999”，重放抽出的是“" +
                                   GbkToUtf8(m_winners[1].front()) + "”\n";
    EXPECT_NE(changedReport.find(winnerLine), std::string::npos) << winnerLine << changedReport;
    const std::string drawTitle = "第" + std::to_string(drawLine) + "行：抽奖 ";
    bool drawFails = false;
    for (const std::string& text : changed.report) {
        if (text.starts_with(drawTitle)) drawFails = text.ends_with("：不符");
    }
    EXPECT_TRUE(drawFails) << changedReport;
    // Only the altered draw fails, so one fewer passes. The number of problems is taken from the
    // verdict because the same edit may give more than one finding.
    EXPECT_EQ(changed.report.back(), "共" + draws + "次抽奖，" + std::to_string(m_winners.size() - 1) +
                                         "次通过；名单SHA-256 " + list->sha256 + "；发现" +
                                         std::to_string(changed.findings.size()) + "处问题：NOT OK");
}

TEST_F(EventVerifierTest, ALineThatIsNoRecordIsNamedWithTheByteWhereItGoesWrong) {
    RunWholeEvent();
    const size_t drawLine = LinesOfType("draw")[3];
    const std::string broken =
        ReplaceFirst(RecordLines(m_dir)[drawLine - 1], "\"positions\":[", "\"positions\":[,");
    // Finds the zero-based offset of the added comma: the start of the key plus the 13 bytes of
    // "positions":[ with its quotes. The report counts bytes from 1, so a key at offset 100 puts
    // the comma at 113 and the report says 114.
    const size_t comma = broken.find("\"positions\":[,") + std::string("\"positions\":[").size();
    const EventVerdict verdict = VerifyChanged([&](EventFiles& f) { f.record[drawLine - 1] = broken; });
    const std::string line = "第" + std::to_string(drawLine) + "行：不是JSON格式的记录（第" +
                             std::to_string(comma + 1) + "个字节：出现了不该有的字符）\n";
    EXPECT_NE(Describe(verdict).find(line), std::string::npos) << line << Describe(verdict);
}

TEST_F(EventVerifierTest, AOneByteChangeToAnyWinnerNamesExactlyThatDraw) {
    RunWholeEvent();
    const std::vector<size_t> draws = LinesOfType("draw");
    for (size_t index = 0; index < draws.size(); ++index) {
        SCOPED_TRACE("draw line " + std::to_string(draws[index]));
        const EventVerdict verdict =
            VerifyChanged([&](EventFiles& f) { ChangeFirstWinnerByOneByte(f.record[draws[index] - 1]); });
        EXPECT_TRUE(HasFinding(verdict, draws[index], AuditFault::WinnerDiffers)) << Describe(verdict);
        // The other draws must still pass, so a wrong name in the record may not influence what
        // the replay takes from the pool for later draws.
        EXPECT_EQ(verdict.drawsOk, draws.size() - 1) << Describe(verdict);
        EXPECT_EQ(verdict.findings.front().line, draws[index]);
    }
}

TEST_F(EventVerifierTest, AOneByteChangeToAWinnersListEntryNamesTheDrawThatDrewIt) {
    RunWholeEvent();
    const std::vector<size_t> draws = LinesOfType("draw");
    const std::string winner = m_winners[0].front();
    // Five bytes is the form of a plain entry such as P1013, which the search in the list below
    // relies on.
    ASSERT_EQ(winner.size(), 5u);
    const EventVerdict verdict = VerifyChanged([&](EventFiles& f) {
        std::string changed = winner;
        changed[0] = 'R';
        // The line ends around the entry make the search match a whole line and not part of a
        // longer entry. An entry on the first line of the list has no line feed before it and
        // would not be found. The new text has the same length and place, so the draw still lands
        // on it but reads a different name.
        f.list = ReplaceFirst(f.list, "\n" + winner + "\r", "\n" + changed + "\r");
    });
    EXPECT_TRUE(HasFinding(verdict, 1, AuditFault::ListMismatch));
    EXPECT_TRUE(HasFinding(verdict, draws[0], AuditFault::WinnerDiffers)) << Describe(verdict);
}

TEST_F(EventVerifierTest, ATornLineIsReportedAndTheRestIsChecked) {
    RunWholeEvent();
    // A kill while the last draw's line was written: its winner never reached the results log.
    ASSERT_EQ(m_winners.back().size(), 1u);
    const EventVerdict verdict = VerifyChanged([](EventFiles& f) {
        f.record.back().resize(f.record.back().size() - 3);
        f.recordEndsWithLineEnd = false;
        // Drops the last line of the results log, which would otherwise name a winner whose draw
        // is no longer readable. Searching from size - 3 passes over the final line end: in
        // "a\r\nb\r\n" the search starts at 3 and finds 1, and adding 2 keeps "a\r\n".
        f.results.resize(f.results.rfind("\r\n", f.results.size() - 3) + 2);
    });
    ASSERT_EQ(verdict.findings.size(), 1u) << Describe(verdict);
    EXPECT_EQ(verdict.findings.front().fault, AuditFault::TornLine);
    // The torn draw is left out of both counts, so every draw that could be read has passed.
    EXPECT_EQ(verdict.draws, verdict.drawsOk);
    EXPECT_EQ(verdict.draws, m_winners.size() - 1);
    EXPECT_FALSE(verdict.ok);
}

TEST_F(EventVerifierTest, AnOverlongLineIsReportedWithoutBeingHeld) {
    RunWholeEvent();
    VerifyOptions options;
    // Low enough for the added line of 100,000 bytes to exceed it, yet the event's own draw lines
    // must fit, since all of them are expected to pass.
    options.maxLineBytes = 4096;
    // Counted before the change, so the appended line has number lines + 1.
    const size_t lines = RecordLines(m_dir).size();
    const EventVerdict verdict =
        VerifyChanged([](EventFiles& f) { f.record.push_back(std::string(100'000, '{')); }, options);
    EXPECT_TRUE(HasFinding(verdict, lines + 1, AuditFault::LineTooLong)) << Describe(verdict);
    EXPECT_EQ(verdict.drawsOk, m_winners.size());
}

TEST_F(EventVerifierTest, ADeeplyNestedLineIsRefusedNotRecursedInto) {
    RunWholeEvent();
    const size_t lines = RecordLines(m_dir).size();
    // A parser that recursed once per bracket without a limit could exhaust the stack on this
    // line. The expected fault is invalid JSON, so a million bytes must also stay within the
    // default line length.
    const EventVerdict verdict =
        VerifyChanged([](EventFiles& f) { f.record.push_back(std::string(1'000'000, '[')); });
    EXPECT_TRUE(HasFinding(verdict, lines + 1, AuditFault::InvalidJson)) << Describe(verdict);
}

TEST_F(EventVerifierTest, DuplicateEntriesReplayByPositionNotByText) {
    // Every entry stands twice, so every winner has a twin at another position.
    const std::vector<std::string> list = {"D", "E", "D", "F", "E", "F"};
    WriteList(m_dir, list);
    {
        ProgramRun run(m_dir, ResumeChoice::Continued, false, 10);
        m_winners.push_back(run.Draw(2, 3));
        run.Exit();
    }
    {
        // Six entries less two winners leave four. Taking entries out by text would leave only two
        // if D and E had been drawn.
        ProgramRun run(m_dir, ResumeChoice::Continued, false, 500);
        // Resuming takes one entry out per winner, so each twin stays.
        EXPECT_EQ(run.Pool().Count(), list.size() - 2);
        m_winners.push_back(run.Draw(2, 8));
    }
    EventVerdict verdict = VerifyEvent(m_dir);
    ASSERT_TRUE(verdict.ok) << Describe(verdict);

    const std::vector<size_t> draws = LinesOfType("draw");
    const JsonParseResult parsed = ParseJson(RecordLines(m_dir)[draws[0] - 1]);
    ASSERT_TRUE(parsed.value);
    // Positions count from 0, as they index the list directly.
    const uint64_t position = *parsed.value->Find("positions")->items.front().AsUnsigned();
    ASSERT_LT(position, list.size());
    // Starts at the position itself, so a search that finds no twin is caught by the check after
    // the loop. A winner at position 0, the first D, has its twin at 2.
    uint64_t twin = position;
    for (uint64_t p = 0; p < list.size(); ++p) {
        if (p != position && list[p] == list[position]) twin = p;
    }
    ASSERT_NE(twin, position);
    verdict = VerifyChanged([&](EventFiles& f) {
        // With six entries a position is a single digit, so the pattern cannot match the beginning
        // of a longer number.
        f.record[draws[0] - 1] =
            ReplaceFirst(f.record[draws[0] - 1], "\"positions\":[" + std::to_string(position),
                         "\"positions\":[" + std::to_string(twin));
    });
    EXPECT_TRUE(HasFinding(verdict, draws[0], AuditFault::PositionDiffers)) << Describe(verdict);
    EXPECT_FALSE(HasFinding(verdict, draws[0], AuditFault::WinnerDiffers)) << "the text is the same";
}

TEST_F(EventVerifierTest, AFolderWithoutAListOrARecordCannotBeChecked) {
    // An absent record value means that no file is written, while an empty string writes an empty
    // file; both must count as having no record.
    struct Case {
        const char* name;
        bool list;
        std::optional<std::string> record;
        AuditFault fault;
    };
    const Case cases[] = {
        {"no list", false, std::string("{}\n"), AuditFault::NoList},
        {"no record", true, std::nullopt, AuditFault::NoRecord},
        {"empty record", true, std::string(), AuditFault::NoRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the files of the previous case, whose list or record would otherwise hide what
        // this one lacks.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        if (c.list) WriteList(m_dir, {"A", "B"});
        if (c.record) {
            ASSERT_TRUE(WriteFileAtomic(RecordFile(), *c.record));
        }
        const EventVerdict verdict = VerifyEvent(m_dir);
        EXPECT_FALSE(verdict.ok);
        ASSERT_FALSE(verdict.findings.empty());
        // The missing file has to be the first finding, ahead of anything that follows from it.
        EXPECT_EQ(verdict.findings.front().fault, c.fault);
    }
}

TEST_F(EventVerifierTest, FingerprintIsTheListsHashAndTheLoadersCount) {
    // Blank lines are skipped and a CR before LF is dropped, as the loader reads the list.
    ASSERT_TRUE(WriteFileAtomic(ParticipantListPath(m_dir), "A\r\n\r\nB\nC"));
    const std::optional<ListFingerprint> fingerprint = FingerprintList(ParticipantListPath(m_dir));
    ASSERT_TRUE(fingerprint);
    EXPECT_EQ(fingerprint->count, 3u);
    // The hash covers the file's bytes as they stand, blank line and carriage returns included,
    // although the count skips them. The final C counts as an entry without a line end.
    EXPECT_EQ(fingerprint->sha256, Sha256Hex("A\r\n\r\nB\nC"));
    EXPECT_FALSE(FingerprintList(m_dir / "missing.txt"));
}

// The largest batch the program draws at once, of long staff entries, makes a record line of over a
// MiB; the verifier reads it like any other.
TEST_F(EventVerifierTest, TheLargestBatchOfLongEntriesVerifies) {
    std::vector<std::string> entries;
    // The running number at the front keeps the entries distinct, so no two winners share a text.
    for (int i = 0; i < kMaxDrawBatch; ++i)
        entries.push_back(std::to_string(20230000 + i) +
                          Gbk(" 欧阳明华 人力资源部 高级工程师 13800138000 北京市朝阳区建国路"));
    WriteList(m_dir, entries);
    {
        ProgramRun run(m_dir, ResumeChoice::Continued, false, 5'000);
        // Quota and batch size both equal the length of the list, so a single draw empties it and
        // writes all the winners into one record line.
        run.Model().tiers[1].quota = std::to_string(kMaxDrawBatch);
        run.Model().tiers[1].perDraw = std::to_string(kMaxDrawBatch);
        EXPECT_EQ(run.Draw(2, 17).size(), static_cast<size_t>(kMaxDrawBatch));
        run.Exit();
    }
    size_t longest = 0;
    for (const std::string& line : RecordLines(m_dir)) longest = std::max(longest, line.size());
    // Guards the purpose of the test: if the batch or the entries became smaller, the line could
    // fall to 1,048,576 bytes or less and the check below would no longer cover a long line.
    EXPECT_GT(longest, size_t{1} << 20);
    const EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_TRUE(verdict.ok) << Describe(verdict);
    EXPECT_EQ(verdict.drawsOk, 1u);
}

}  // namespace
}  // namespace korvani
