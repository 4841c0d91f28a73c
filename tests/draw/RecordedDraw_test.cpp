/*
 * Takes draw records through a round trip: DrawRecordLine turns DrawFacts into a line, ParseLine
 * parses it, and a DrawReader gives back a RecordedDraw that ExpectDraw compares with the facts it
 * began as. Damaged lines are made by editing one good line, and the reader has to refuse them and
 * name the field at fault. Most tests put several inputs through a single reader, so anything it
 * carried over from one read to the next would show up as a wrong value.
 */
#include "draw/RecordedDraw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "draw/AuditRecord.h"
#include "draw/DrawCycle.h"
#include "draw/JsonValue.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// A line that does not parse is reported but does not stop the test: the caller goes on with a
// default JsonValue, so expect follow-on failures after the first message.
JsonValue ParseLine(const std::string& line) {
    const JsonParseResult parsed = ParseJson(line);
    EXPECT_TRUE(parsed.value) << parsed.error << " in " << line;
    return parsed.value.value_or(JsonValue());
}

// The reader's texts, with one pair of converters and ASCII passed straight through, are the
// ones RecordTextToGbk gives, one converter pair a text.
TEST(DrawReaderTest, RecordTextsAreWhatRecordTextToGbkGives) {
    // Objects are kept as JSON source, so that SCOPED_TRACE can print the one that failed. They
    // cover escapes, surrogate pairs, hex in both cases, broken hex, members of the wrong type,
    // both members at once, and a value that is no object.
    std::vector<std::string> objects = {
        R"({"text":"13812345678"})",
        R"({"text":"张三 销售部"})",
        R"({"text":""})",
        R"({"text":"a\u00e9b"})",
        R"({"text":"\u0000nul"})",
        R"({"text":"\ud83d\ude00"})",
        R"({"text":"王\ud83d\ude00"})",
        R"({"text":"\u20ac"})",
        R"({"gbk":"d5c5c8fd"})",
        R"({"gbk":"D5C5"})",
        R"({"gbk":""})",
        R"({"gbk":"abc"})",
        R"({"gbk":"zz"})",
        R"({"gbk":5,"text":"x"})",
        R"({"gbk":"41","text":"x"})",
        R"({"text":5})",
        R"({})",
        R"("not an object")",
    };
    // Every character up to U+00FF alone, and every ASCII one inside a longer text.
    for (int c = 0; c < 0x100; ++c) {
        // The brace is opened here and closed after the append, because AppendRecordText adds just
        // the member.
        std::string json = "{";
        AppendRecordText(json, std::string(1, static_cast<char>(c)));  // GBK bytes, to text or hex
        objects.push_back(json + "}");
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        objects.push_back(R"({"text":"<)" + std::string(escaped) + R"(>"})");
    }
    // One reader for the whole list, so a conversion that leaves state behind would spoil the text
    // after it.
    DrawReader reader;
    for (const std::string& json : objects) {
        SCOPED_TRACE(json);
        const JsonValue object = ParseLine(json);
        const std::optional<std::string> expected = RecordTextToGbk(object);
        // Filled beforehand, so a reader that appended to the string, or left it alone on an empty
        // text, would not match.
        std::string gbk = "left over";
        EXPECT_EQ(reader.RecordText(object, gbk), expected.has_value());
        if (expected) {
            EXPECT_EQ(gbk, *expected);
        }
    }
}

// Gives facts whose values can be told apart: positions run 0, 7, 14, the winners alternate
// between plain ASCII and GBK text, and the second one alone is designated. The designated texts
// include an empty one and one ending in the byte FF, which is not GBK text.
DrawFacts Facts(size_t winners, uint32_t seed) {
    DrawFacts facts;
    facts.tier = 3;
    facts.tierText = Gbk("二等奖");
    facts.firstOrdinal = 5;
    facts.quota = 20;
    facts.designatedTexts = {Gbk("李四"), "", "VIP\xFF"};
    facts.seed = seed;
    facts.poolCount = 1000;
    facts.resultsSha256 = std::string(64, 'a');
    for (size_t i = 0; i < winners; ++i) {
        facts.positions.push_back(i * 7);
        facts.winners.push_back(i % 2 == 0 ? "1380000000" + std::to_string(i)
                                           : Gbk("王五") + std::to_string(i));
        facts.designated.push_back(i == 1);
    }
    return facts;
}

// Needs facts.tier to be set, since it is dereferenced. With no winners the expected last ordinal
// is one below the first: 5 + 0 - 1 = 4.
void ExpectDraw(const RecordedDraw& draw, const DrawFacts& facts) {
    EXPECT_EQ(draw.tier, static_cast<uint64_t>(*facts.tier));
    EXPECT_EQ(draw.tierText, facts.tierText);
    EXPECT_EQ(draw.first, facts.firstOrdinal);
    EXPECT_EQ(draw.last, facts.firstOrdinal + static_cast<int64_t>(facts.winners.size()) - 1);
    EXPECT_EQ(draw.seed, facts.seed);
    EXPECT_EQ(draw.poolCount, facts.poolCount);
    EXPECT_EQ(draw.quota, facts.quota);
    EXPECT_EQ(draw.allowRepeat, facts.allowRepeat);
    EXPECT_EQ(draw.positions, std::vector<uint64_t>(facts.positions.begin(), facts.positions.end()));
    EXPECT_EQ(draw.winners, facts.winners);
    EXPECT_EQ(draw.designated, facts.designated);
    EXPECT_EQ(draw.designatedTexts, facts.designatedTexts);
    EXPECT_EQ(draw.resultsSha256, facts.resultsSha256);
}

TEST(DrawReaderTest, EachDrawReadsWholeWithNothingLeftOfTheOneBefore) {
    DrawReader reader;
    std::string problem;
    // The sizes fall from 12 to 3 to 0 and then rise to 5, so winners, positions or flags left
    // from a longer draw would be seen in the next one.
    for (const DrawFacts& facts : {Facts(12, 1), Facts(3, 2), Facts(0, 3), Facts(5, 4)}) {
        SCOPED_TRACE(facts.winners.size());
        // The parsed value is a temporary that ends with this statement, while the draw is looked
        // at afterwards, so the draw must not point into it.
        const RecordedDraw* draw = reader.Read(ParseLine(DrawRecordLine(facts, "t", kFirstPrev)), problem);
        ASSERT_NE(draw, nullptr) << problem;
        ExpectDraw(*draw, facts);
    }
    DrawFacts older = Facts(2, 5);
    older.resultsSha256.clear();  // records of older versions name no results file
    const RecordedDraw* draw = reader.Read(ParseLine(DrawRecordLine(older, "t", kFirstPrev)), problem);
    ASSERT_NE(draw, nullptr) << problem;
    // The same reader has just read four draws that did carry a hash, so this also shows that the
    // old one is dropped.
    EXPECT_FALSE(draw->resultsSha256);
}

TEST(DrawReaderTest, AMissingOrMalformedFieldIsNamed) {
    const std::string line = DrawRecordLine(Facts(2, 9), "t", kFirstPrev);
    struct Case {
        std::string from;  // a part of the line
        std::string to;    // what it becomes
        const char* field;
    };
    // Each edit breaks one field of a line with tier 3, ordinals 5 to 6 and seed 9. The seed
    // 4294967296 is 2^32, one more than 32 bits hold. A bad value inside a winner is reported
    // under the list's name, winners.
    const Case cases[] = {
        {"\"tier\":3", "\"tier\":9", "tier"},
        {"\"tier\":3", "\"tier\":\"3\"", "tier"},
        {"\"tierName\"", "\"name\"", "tierName"},
        {"\"first\":5", "\"first\":5.5", "first"},
        {"\"last\":6", "\"last\":null", "last"},
        {"\"seed\":9", "\"seed\":4294967296", "seed"},
        {"\"poolCount\":1000", "\"poolCount\":-1", "poolCount"},
        {"\"quota\":20", "\"quota\":\"20\"", "quota"},
        {"\"allowRepeat\":false", "\"allowRepeat\":0", "allowRepeat"},
        {"\"positions\":[0,7]", "\"positions\":[0,-7]", "positions"},
        {"\"winners\":[{", "\"winners\":[1,{", "winners"},
        {"\"designated\":false}", "\"designated\":\"no\"}", "winners"},
        {"\"designatedTexts\":[{", "\"designatedTexts\":[{},{", "designatedTexts"},
    };
    DrawReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string changed = line;
        const size_t at = changed.find(c.from);
        // Stops if the writer's format has changed; otherwise replace would be given npos and
        // throw.
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, c.from.size(), c.to);
        std::string problem;
        EXPECT_EQ(reader.Read(ParseLine(changed), problem), nullptr);
        EXPECT_EQ(problem, "字段“" + std::string(c.field) + "”缺失或格式有误");
        // The reader goes on to read a whole draw after a refused one.
        ASSERT_NE(reader.Read(ParseLine(line), problem), nullptr);
    }
}

TEST(DrawReaderTest, ATierNameThatIsNoTextIsReadFromItsBytes) {
    DrawFacts facts = Facts(1, 1);
    facts.tierText = "T\xFF";  // no GBK text: the line carries its bytes
    const std::string line = DrawRecordLine(facts, "t", kFirstPrev);
    // Makes sure the line really takes the byte form, or the rest would be testing the ordinary
    // tier name.
    ASSERT_NE(line.find("tierNameGbk"), std::string::npos);
    DrawReader reader;
    std::string problem;
    const RecordedDraw* draw = reader.Read(ParseLine(line), problem);
    ASSERT_NE(draw, nullptr) << problem;
    EXPECT_EQ(draw->tierText, facts.tierText);
    std::string odd = line;
    // The searched text is 15 characters long, so the extra 0 lands just after the opening quote.
    // The two bytes' four hex digits become five, which no longer pair up into bytes.
    odd.insert(odd.find("\"tierNameGbk\":\"") + 15, "0");
    EXPECT_EQ(reader.Read(ParseLine(odd), problem), nullptr);
    EXPECT_EQ(problem, "字段“tierNameGbk”缺失或格式有误");
}

}  // namespace
}  // namespace korvani
