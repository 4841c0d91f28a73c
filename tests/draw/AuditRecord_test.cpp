/*
 * Pins down the text of the audit record's lines: the SHA-256 helper, the GBK text fields, the
 * draw, session, forfeit, list and reset lines, and the timestamp. The line functions take their
 * facts, the time and the previous hash as arguments, so their output can be checked without a
 * file or a clock. The built lines are parsed back as JSON and compared field by field, so a
 * changed field name or value shows up here.
 */
#include "draw/AuditRecord.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "draw/DrawCycle.h"
#include "draw/JsonValue.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// A line that does not parse fails the test with the parser's error and the line itself, and the
// caller goes on with a default JsonValue.
JsonValue ParseLine(const std::string& line) {
    const JsonParseResult parsed = ParseJson(line);
    EXPECT_TRUE(parsed.value) << parsed.error << " in " << line;
    return parsed.value.value_or(JsonValue());
}

TEST(AuditRecordTest, Sha256MatchesTheStandardVectorsWholeAndInParts) {
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Sha256 parts;
    parts.Update("a");
    // An empty part between two others must leave the digest unchanged.
    parts.Update("");
    parts.Update("bc");
    EXPECT_EQ(parts.FinishHex(), Sha256Hex("abc"));
}

TEST(AuditRecordTest, TextsKeepTheirGbkBytesOnlyWhenTheyDoNotConvert) {
    struct Case {
        std::string gbk;
        // True where the converted text alone could not give the bytes back, so the record must
        // also carry them under "gbk".
        bool hasHex;
    };
    // In the failing cases, 0xFF is no GBK lead byte, and 0x81 is one but is followed by 0x30,
    // below the trail bytes, which start at 0x40.
    const Case cases[] = {
        {"13800000001", false}, {Gbk("张三"), false},           {"", false},
        {"VIP\xFF!", true},     {Gbk("王") + "\x81\x30", true}, {"\xA1", true},  // a lead byte at the end
    };
    for (const Case& c : cases) {
        // AppendRecordText adds members without enclosing braces, so they are put around its
        // output to make an object that parses.
        std::string json = "{";
        AppendRecordText(json, c.gbk);
        json += "}";
        SCOPED_TRACE(json);
        const JsonValue object = ParseLine(json);
        EXPECT_EQ(object.Find("gbk") != nullptr, c.hasHex);
        EXPECT_TRUE(IsValidUtf8(object.Find("text")->text));
        // Reading must return the original bytes in both forms, from the text alone or with the
        // help of "gbk".
        EXPECT_EQ(RecordTextToGbk(object), c.gbk);
    }
    EXPECT_EQ(GbkToUtf8Exact(Gbk("张三")), "张三");
    EXPECT_EQ(Utf8ToGbkExact("张三"), Gbk("张三"));
    EXPECT_FALSE(Utf8ToGbkExact("\xF0\x9F\x98\x80")) << "an emoji has no GBK form";
    EXPECT_FALSE(Utf8ToGbkExact("\xFF"));
}

TEST(AuditRecordTest, ADrawLineHoldsTheAgreedFields) {
    DrawFacts facts;
    facts.tier = 2;
    facts.tierText = Gbk("一等奖");
    facts.firstOrdinal = 4;
    facts.quota = 6;
    facts.designatedTexts = {Gbk("王小明"), "", ""};
    facts.allowRepeat = false;
    // This seed lies above the signed 32-bit maximum of 2,147,483,647, so it shows that the value
    // is written as unsigned.
    facts.seed = 4'000'000'000u;
    facts.poolCount = 3'276'000;
    // Positions count from zero: 3,275,999 is the last one in a pool of 3,276,000.
    facts.positions = {3'275'999, 0};
    facts.winners = {"13800000001", Gbk("王小明")};
    facts.designated = {false, true};
    const std::string line = DrawRecordLine(facts, "2026-12-16T14:03:05.123+08:00", kFirstPrev);
    // LF separates the lines of the record, so one inside a line would split it in two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_TRUE(line.starts_with(R"({"type":"draw","time":"2026-12-16T14:03:05.123+08:00","prev":")"));
    const JsonValue object = ParseLine(line);
    EXPECT_EQ(object.Find("prev")->text, kFirstPrev);
    EXPECT_EQ(object.Find("tier")->AsUnsigned(), 2u);
    EXPECT_EQ(object.Find("tierName")->text, "一等奖");
    EXPECT_EQ(object.Find("first")->AsInteger(), 4);
    // Two winners starting at ordinal 4 end at 4 + 2 - 1 = 5.
    EXPECT_EQ(object.Find("last")->AsInteger(), 5);
    EXPECT_EQ(object.Find("seed")->AsUnsigned(), 4'000'000'000u);
    EXPECT_EQ(object.Find("poolCount")->AsUnsigned(), 3'276'000u);
    ASSERT_EQ(object.Find("positions")->items.size(), 2u);
    EXPECT_EQ(object.Find("positions")->items[0].AsUnsigned(), 3'275'999u);
    const JsonValue& winners = *object.Find("winners");
    ASSERT_EQ(winners.items.size(), 2u);
    EXPECT_EQ(winners.items[0].Find("text")->text, "13800000001");
    EXPECT_FALSE(winners.items[0].Find("designated")->boolean);
    EXPECT_EQ(winners.items[1].Find("text")->text, "王小明");
    EXPECT_TRUE(winners.items[1].Find("designated")->boolean);
    EXPECT_EQ(winners.items[1].Find("gbk"), nullptr);
}

TEST(AuditRecordTest, ADrawWithoutWinnersEndsBeforeItsFirstOrdinal) {
    DrawFacts facts;
    facts.tier = 1;
    facts.tierText = Gbk("特等奖");
    facts.firstOrdinal = 3;
    const JsonValue object = ParseLine(DrawRecordLine(facts, "t", kFirstPrev));
    EXPECT_EQ(object.Find("first")->AsInteger(), 3);
    // With no winners the last ordinal is 3 + 0 - 1 = 2, so last - first + 1 still gives the count
    // of zero.
    EXPECT_EQ(object.Find("last")->AsInteger(), 2);
    EXPECT_TRUE(object.Find("winners")->items.empty());
}

TEST(AuditRecordTest, SessionForfeitAndResetLinesNameWhatHappened) {
    SessionFacts session;
    session.version = "5.0";
    session.listSha256 = Sha256Hex("list");
    session.listCount = 12;
    session.resume = ResumeChoice::Continued;
    session.progressSha256 = Sha256Hex("A\r\n");
    session.progressLines = 1;
    session.allowRepeat = true;
    session.maskOn = true;
    session.maskText = "****";
    const JsonValue s = ParseLine(SessionRecordLine(session, "t", "p"));
    EXPECT_EQ(s.Find("type")->text, "session");
    EXPECT_EQ(s.Find("listSha256")->text, Sha256Hex("list"));
    EXPECT_EQ(s.Find("listCount")->AsUnsigned(), 12u);
    EXPECT_EQ(s.Find("resume")->text, "continued");
    EXPECT_EQ(s.Find("progressLines")->AsUnsigned(), 1u);
    EXPECT_TRUE(s.Find("allowRepeat")->boolean);
    EXPECT_EQ(s.Find("maskText")->text, "****");

    // The facts still hold the progress hash, yet the line must leave it out: the resume choice
    // decides, not whether the field is filled.
    session.resume = ResumeChoice::StartedAfresh;
    const JsonValue afresh = ParseLine(SessionRecordLine(session, "t", "p"));
    EXPECT_EQ(afresh.Find("resume")->text, "afresh");
    EXPECT_EQ(afresh.Find("progressSha256"), nullptr);

    const JsonValue forfeit = ParseLine(ForfeitRecordLine(Gbk("张三"), "abc", "t", "p"));
    EXPECT_EQ(forfeit.Find("type")->text, "forfeit");
    // A forfeit line holds its text at the top level, so the whole line is passed here, while a
    // draw nests each winner's text in an object of its own.
    EXPECT_EQ(RecordTextToGbk(forfeit), Gbk("张三"));
    EXPECT_EQ(forfeit.Find("resultsSha256")->text, "abc");
    const JsonValue list = ParseLine(ListRecordLine("def", 7, "t", "p"));
    EXPECT_EQ(list.Find("type")->text, "list");
    EXPECT_EQ(list.Find("listSha256")->text, "def");
    EXPECT_EQ(list.Find("listCount")->AsUnsigned(), 7u);
    EXPECT_EQ(ParseLine(ResetRecordLine("t", "p")).Find("type")->text, "reset");

    // These names must convert back to the same choice, and an unknown name gives no value rather
    // than a default choice.
    for (ResumeChoice choice :
         {ResumeChoice::NothingToResume, ResumeChoice::Continued, ResumeChoice::StartedAfresh})
        EXPECT_EQ(ResumeChoiceFromName(ResumeChoiceName(choice)), choice);
    EXPECT_FALSE(ResumeChoiceFromName("maybe"));
}

TEST(AuditRecordTest, TheTimeIsLocalWithMillisecondsAndOffset) {
    // regex_match needs the whole string to fit, so a time ending in Z, or one without three
    // millisecond digits, fails. The offset needs its sign and colon, as in +08:00.
    EXPECT_TRUE(std::regex_match(LocalTimestamp(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)")))
        << LocalTimestamp();
}

}  // namespace
}  // namespace korvani
