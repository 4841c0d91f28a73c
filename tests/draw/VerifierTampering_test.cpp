#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VerifiedEventFixture.h"
#include "draw/CheckCode.h"
#include "draw/EventVerifier.h"
#include "draw/Sha256.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// Where a tampering must be found: the record line (0 for none) and the results line (0 for none).
struct Named {
    size_t line = 0;
    size_t resultsLine = 0;
};

// The record's line numbers of the event as it was run, and its files.
struct EventShape {
    std::vector<size_t> draws;
    std::vector<size_t> forfeits;
    EventFiles files;
    size_t resultsLines = 0;
};

struct TamperCase {
    const char* name;
    std::function<void(EventFiles&, const EventShape&)> change;
    std::function<Named(const EventShape&)> where;
    AuditFault fault;
    bool publishedHead = false;  // checked with the code of the record's end as it was run
};

size_t CountLines(const std::string& text) {
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

// Removes the results file's last `count` lines.
void CutResultsLines(std::string& results, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const size_t end = results.rfind("\r\n", results.size() - 3);
        results.resize(end == std::string::npos ? 0 : end + 2);
    }
}

// Everything after the afresh session of the whole event: two draws, a forfeit as the program
// records it now, and a last draw; the results file then holds these alone.
class VerifierTamperingTest : public EventVerifierTest {
protected:
    void RunEventEndingAfresh() {
        RunWholeEvent();
        ProgramRun run(m_dir, ResumeChoice::StartedAfresh, false, 31'337);
        m_winners.push_back(run.Draw(2, 13));
        m_winners.push_back(run.Draw(1, 5));
        run.Forfeit(m_winners.back().front(), true);
        m_winners.push_back(run.Draw(1, 55));
        run.Exit();
    }

    EventShape Shape() const {
        EventShape shape{LinesOfType("draw"), LinesOfType("forfeit"), ReadFiles(), 0};
        shape.resultsLines = CountLines(shape.files.results);
        return shape;
    }

    // The code --verify prints for the record's end as it stands.
    std::string PublishedHead() const {
        const std::optional<std::string> code = ParseCheckCode(VerifyEvent(m_dir).headCode);
        EXPECT_TRUE(code.has_value());
        return code.value_or("");
    }

    static bool Finds(const EventVerdict& verdict, const Named& where, AuditFault fault) {
        for (const AuditFinding& finding : verdict.findings) {
            if (finding.fault == fault && finding.line == where.line &&
                (where.resultsLine == 0 || finding.resultsLine == where.resultsLine))
                return true;
        }
        return false;
    }
};

TEST_F(VerifierTamperingTest, TheUntouchedEventChecksWithItsForfeitAndItsPublishedEnd) {
    RunEventEndingAfresh();
    VerifyOptions options;
    options.head = PublishedHead();
    const EventVerdict verdict = VerifyEvent(m_dir, options);
    EXPECT_TRUE(verdict.ok) << Describe(verdict);
    const std::string report = Describe(verdict);
    EXPECT_NE(report.find("抽奖结果.txt：4位中奖人和1条放弃领奖与审计记录一致"), std::string::npos) << report;
    EXPECT_NE(report.find("审计记录末尾与公布的校验码"), std::string::npos) << report;
    // The forfeit's tier is written nowhere, and the report says so rather than passing over it.
    ASSERT_EQ(verdict.unchecked.size(), 1u) << report;
    EXPECT_NE(verdict.unchecked.front().find("放弃的是哪个奖项"), std::string::npos);
}

TEST_F(VerifierTamperingTest, EveryTamperingOfTheEndAndTheResultsIsFoundAndNamed) {
    RunEventEndingAfresh();
    const EventShape shape = Shape();
    ASSERT_EQ(shape.forfeits.size(), 2u);
    ASSERT_EQ(shape.resultsLines, 5u);
    const std::string head = PublishedHead();
    const std::string tier1 = Gbk("特等奖");
    const std::string tier2 = Gbk("一等奖");
    const TamperCase cases[] = {
        {"a forged forfeit appended to the results",
         [](EventFiles& f, const EventShape&) { f.results += Gbk("（E0169---放弃领奖）") + "\r\n"; },
         [](const EventShape& s) {
             return Named{0, s.resultsLines + 1};
         },
         AuditFault::ForfeitDiffers},
        {"the forfeit's text changed in the results",
         [](EventFiles& f, const EventShape&) {
             const size_t at = f.results.find(Gbk("---放弃领奖）"));
             ASSERT_NE(at, std::string::npos);
             f.results.insert(at, "X");
         },
         [](const EventShape& s) {
             return Named{s.forfeits.back(), 4};
         },
         AuditFault::ForfeitDiffers},
        {"the forfeit taken out of the results",
         [](EventFiles& f, const EventShape&) {
             const size_t end = f.results.find(Gbk("---放弃领奖）"));
             const size_t start = f.results.rfind("\r\n", end) + 2;
             f.results.erase(start, f.results.find("\r\n", end) + 2 - start);
         },
         [](const EventShape& s) {
             return Named{s.forfeits.back(), 4};
         },
         AuditFault::ForfeitDiffers},
        {"the forfeit moved above the draw before it",
         [](EventFiles& f, const EventShape&) {
             // Lines 3 and 4 (the second draw's winner and the forfeit) change places.
             std::vector<std::string> lines;
             for (size_t at = 0; at < f.results.size();) {
                 const size_t end = f.results.find("\r\n", at) + 2;
                 lines.push_back(f.results.substr(at, end - at));
                 at = end;
             }
             std::swap(lines[2], lines[3]);
             f.results.clear();
             for (const std::string& line : lines) f.results += line;
         },
         [](const EventShape& s) {
             return Named{s.draws[s.draws.size() - 2], 3};
         },
         AuditFault::ForfeitDiffers},
        {"a winner replaced by another name after the afresh start",
         [](EventFiles& f, const EventShape&) {
             f.results.replace(0, f.results.find("  ------  "), Gbk("张三"));
         },
         [](const EventShape& s) {
             return Named{s.draws[s.draws.size() - 3], 1};
         },
         AuditFault::ResultsDiffer},
        {"the last two draws cut from the record and the results",
         [](EventFiles& f, const EventShape& s) {
             // The last draw, the forfeit and the draw before it.
             f.record.resize(s.draws[s.draws.size() - 2] - 1);
             CutResultsLines(f.results, 3);
         },
         [](const EventShape& s) {
             return Named{s.draws[s.draws.size() - 2] - 1, 0};
         },
         AuditFault::HeadDiffers, true},
        {"the last draw's tier changed in both files, its results hash left as it was",
         [&](EventFiles& f, const EventShape&) {
             std::string& line = f.record.back();
             line.replace(line.find("\"tier\":1"), 8, "\"tier\":2");
             line.replace(line.find("特等奖"), std::string("特等奖").size(), "一等奖");
             f.results.replace(f.results.rfind(tier1), tier1.size(), tier2);
         },
         [](const EventShape& s) {
             return Named{s.files.record.size(), 0};
         },
         AuditFault::ResultsDiffer},
        {"the last draw's tier changed in the record and the results",
         [&](EventFiles& f, const EventShape&) {
             std::string& line = f.record.back();
             line.replace(line.find("\"tier\":1"), 8, "\"tier\":2");
             line.replace(line.find("特等奖"), std::string("特等奖").size(), "一等奖");
             f.results.replace(f.results.rfind(tier1), tier1.size(), tier2);
             // The draw line names the results file it leaves; that is written again too.
             const size_t sha = line.find("\"resultsSha256\":\"") + 17;
             line.replace(sha, 64, Sha256Hex(f.results));
         },
         [](const EventShape& s) {
             return Named{s.files.record.size(), 0};
         },
         AuditFault::HeadDiffers, true},
    };
    for (const TamperCase& tamper : cases) {
        SCOPED_TRACE(tamper.name);
        VerifyOptions options;
        if (tamper.publishedHead) options.head = head;
        const EventVerdict verdict = VerifyChanged([&](EventFiles& f) { tamper.change(f, shape); }, options);
        EXPECT_FALSE(verdict.ok);
        EXPECT_TRUE(Finds(verdict, tamper.where(shape), tamper.fault)) << Describe(verdict);
        EXPECT_NE(verdict.report.back().find("NOT OK"), std::string::npos) << verdict.report.back();
        if (tamper.publishedHead) {
            // Without the published code nothing else tells: the report says the end went unchecked.
            const EventVerdict unanchored = VerifyChanged([&](EventFiles& f) { tamper.change(f, shape); });
            EXPECT_TRUE(unanchored.ok) << Describe(unanchored);
            EXPECT_NE(Describe(unanchored).find("未核对：没有用--head给出公布的校验码"), std::string::npos);
        }
    }
}

TEST_F(VerifierTamperingTest, AnInventedSessionAppendedAfterThePublishedEndIsFound) {
    RunWholeEvent();
    const std::string head = PublishedHead();
    const size_t publishedLines = RecordLines(m_dir).size();
    {
        // Draws that replay like real ones: only the published end tells them apart.
        ProgramRun run(m_dir, ResumeChoice::StartedAfresh, false, 8'080);
        run.Draw(2, 3);
        run.Draw(2, 44);
        run.Draw(1, 9);
        run.Exit();
    }
    VerifyOptions options;
    options.head = head;
    const EventVerdict verdict = VerifyEvent(m_dir, options);
    EXPECT_FALSE(verdict.ok);
    EXPECT_TRUE(HasFinding(verdict, publishedLines + 1, AuditFault::HeadDiffers)) << Describe(verdict);
    EXPECT_NE(Describe(verdict).find("此后的4行是公布之后才加上的"), std::string::npos) << Describe(verdict);
}

// A fresh start that has not drawn yet leaves the earlier results in the file (or, after its exit,
// an empty file): both are checked, the earlier ones against the draws that wrote them.
TEST_F(VerifierTamperingTest, TheResultsAreStillCheckedAfterAFreshStartWithoutDraws) {
    RunWholeEvent();
    { ProgramRun run(m_dir, ResumeChoice::StartedAfresh, false, 1); }
    const std::vector<size_t> draws = LinesOfType("draw");
    EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_TRUE(verdict.ok) << Describe(verdict);
    EXPECT_NE(Describe(verdict).find("（仍是重新开始之前的结果）"), std::string::npos) << Describe(verdict);
    verdict = VerifyChanged([](EventFiles& f) { f.results.clear(); });
    EXPECT_TRUE(verdict.ok) << Describe(verdict);
    verdict =
        VerifyChanged([](EventFiles& f) { f.results.replace(0, f.results.find("  ------  "), Gbk("张三")); });
    // The file holds the results since the earlier fresh start: its first line is the sixth draw's.
    EXPECT_TRUE(HasFinding(verdict, draws[5], AuditFault::ResultsDiffer)) << Describe(verdict);
}

// Writes every line's "prev" again, as someone who rewrites the record would.
void Rechain(std::vector<std::string>& record) {
    std::string prev(kFirstPrev);
    for (std::string& line : record) {
        const size_t at = line.find("\"prev\":\"");
        ASSERT_NE(at, std::string::npos) << line;
        line.replace(at + 8, 64, prev);
        prev = Sha256Hex(line);
    }
}

// A record of an earlier version names no results file anywhere and a forfeit by the typed text
// alone: it still checks, and its results file is still checked against it.
TEST_F(VerifierTamperingTest, AFolderOfAnEarlierVersionStillChecksAndIsStillChecked) {
    RunWholeEvent();
    auto earlier = [](EventFiles& f) {
        for (std::string& line : f.record) {
            const size_t at = line.find(",\"resultsSha256\":\"");
            if (at != std::string::npos) line.erase(at, std::string(",\"resultsSha256\":\"\"").size() + 64);
            EXPECT_EQ(line.find("resultsSha256"), std::string::npos) << line;
        }
        Rechain(f.record);
    };
    EventVerdict verdict = VerifyChanged(earlier);
    EXPECT_TRUE(verdict.ok) << Describe(verdict);
    EXPECT_EQ(verdict.drawsOk, m_winners.size());
    verdict = VerifyChanged([&](EventFiles& f) {
        earlier(f);
        f.results += Gbk("（E0169---放弃领奖）") + "\r\n";
    });
    EXPECT_TRUE(HasFinding(verdict, 0, AuditFault::ForfeitDiffers)) << Describe(verdict);
}

// The results file a run finds at its start is the one the record left: an edit between two runs is
// named at the session that found it.
TEST_F(VerifierTamperingTest, AResultsFileEditedBetweenTwoRunsIsNamedAtTheNextSession) {
    WriteList(m_dir, {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"});
    {
        ProgramRun run(m_dir, ResumeChoice::Continued, false, 70);
        run.Draw(2, 21);
        run.Exit();
    }
    std::string results = ReadWholeFile(DrawRecords::ResultsLogPath(m_dir)).value_or("");
    results.replace(0, results.find("  ------  "), Gbk("张三"));
    ASSERT_TRUE(WriteFileAtomic(DrawRecords::ResultsLogPath(m_dir), results));
    {
        ProgramRun run(m_dir, ResumeChoice::Continued, false, 900);
        run.Draw(2, 8);
        run.Exit();
    }
    const EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_TRUE(HasFinding(verdict, LinesOfType("session")[1], AuditFault::ResultsDiffer))
        << Describe(verdict);
    EXPECT_TRUE(HasFinding(verdict, LinesOfType("draw")[0], AuditFault::ResultsDiffer)) << Describe(verdict);
}

struct HostileCase {
    const char* name;
    std::string appended;  // after the record's last LF
    AuditFault fault;
    const char* says;
};

TEST_F(VerifierTamperingTest, HostileLinesAreRefusedAndTheirFindingsBounded) {
    RunWholeEvent();
    const size_t lines = RecordLines(m_dir).size();
    std::string manyKeys = "{";
    for (int i = 0; i < 60'000; ++i) manyKeys += "\"k" + std::to_string(i) + "\":0,";
    manyKeys.back() = '}';
    const HostileCase cases[] = {
        {"a line over the cap", "{\"type\":\"" + std::string(kMaxVerifiedLineBytes, 'x') + "\"}\n",
         AuditFault::LineTooLong, "超出了审计记录行应有的长度"},
        {"a key given twice", "{\"type\":\"reset\",\"time\":\"t\",\"type\":\"draw\",\"prev\":\"0\"}\n",
         AuditFault::InvalidJson, "键名“type”出现了两次"},
        {"sixty thousand keys", manyKeys + "\n", AuditFault::BadRecord, "缺少“type”"},
        {"bare line ends", std::string(200'000, '\n'), AuditFault::InvalidJson, "空行"},
    };
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const EventVerdict verdict = VerifyChanged([&](EventFiles& f) {
            std::string& last = f.record.back();
            last += '\n' + hostile.appended;
            last.pop_back();  // the writer adds the LF back
        });
        EXPECT_FALSE(verdict.ok);
        ASSERT_FALSE(verdict.findings.empty());
        EXPECT_EQ(verdict.findings.front().line, lines + 1) << Describe(verdict);
        EXPECT_EQ(verdict.findings.front().fault, hostile.fault) << Describe(verdict);
        EXPECT_NE(verdict.findings.front().detail.find(hostile.says), std::string::npos)
            << verdict.findings.front().detail;
        EXPECT_LE(verdict.findings.size(), kListedFindings);
        // Every line of the event, the listed findings and a few closing lines: never one per bad line.
        EXPECT_LE(verdict.report.size(), lines + kListedFindings + 10);
        EXPECT_EQ(verdict.drawsOk, m_winners.size());
    }
}

TEST_F(VerifierTamperingTest, FindingsPastTheListedOnesAreCountedAndSaidInOneLine) {
    RunWholeEvent();
    const size_t lines = RecordLines(m_dir).size();
    const EventVerdict verdict = VerifyChanged([](EventFiles& f) {
        for (int i = 0; i < 250; ++i) f.record.push_back("");
    });
    // Each empty line, and the chain that does not go on after it.
    EXPECT_EQ(verdict.findingCount, 250u);
    ASSERT_EQ(verdict.findings.size(), kListedFindings);
    EXPECT_EQ(verdict.findings.back().line, lines + kListedFindings);
    const std::string report = Describe(verdict);
    EXPECT_NE(report.find("…… 另有150处问题未逐一列出"), std::string::npos) << report;
    EXPECT_TRUE(verdict.report.back().ends_with("发现250处问题：NOT OK")) << verdict.report.back();
}

}  // namespace
}  // namespace korvani
