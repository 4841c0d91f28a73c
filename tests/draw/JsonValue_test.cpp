/*
 * Tests JSON reading and writing for the draw records. ParseJson gives either a value or a fault
 * with offset, message and a flag for text that merely stops early; AppendJsonString writes
 * strings that read back unchanged, and IsValidUtf8 checks byte sequences. JsonReader takes many
 * texts in a row, so ParseJson, run afresh on the same text, serves as its yardstick. SameValue
 * and ReadsAsParseJson make that comparison, first for a fixed list of texts and then for random
 * ones.
 */
#include "draw/JsonValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace korvani {
namespace {

TEST(JsonValueTest, ParsesTheValuesARecordHolds) {
    const JsonParseResult parsed =
        ParseJson(R"( {"a":[1,-2,3.5e2,true,false,null],"s":"x\"\\\/\n\u00e9\ud83d\ude00","o":{}} )");
    ASSERT_TRUE(parsed.value) << parsed.error;
    const JsonValue& a = *parsed.value->Find("a");
    ASSERT_EQ(a.items.size(), 6u);
    EXPECT_EQ(a.items[0].AsUnsigned(), 1u);
    EXPECT_EQ(a.items[1].AsInteger(), -2);
    // A negative number has no unsigned reading, so the result is empty rather than wrapped round.
    EXPECT_FALSE(a.items[1].AsUnsigned());
    EXPECT_FALSE(a.items[2].AsInteger()) << "a number with an exponent is no integer";
    EXPECT_EQ(a.items[3].kind, JsonValue::Kind::Bool);
    EXPECT_TRUE(a.items[3].boolean);
    EXPECT_FALSE(a.items[4].boolean);
    EXPECT_EQ(a.items[5].kind, JsonValue::Kind::Null);
    EXPECT_EQ(parsed.value->Find("s")->text, "x\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(parsed.value->Find("o")->kind, JsonValue::Kind::Object);
    EXPECT_EQ(parsed.value->Find("missing"), nullptr);
}

TEST(JsonValueTest, LargeIntegersKeepEveryDigit) {
    // The first number is 2^64 - 1, the largest that fits. The second is one more: it still
    // parses, but has no unsigned value. Going through a double would round both to the same
    // number.
    const JsonParseResult parsed = ParseJson(R"({"n":18446744073709551615,"m":18446744073709551616})");
    ASSERT_TRUE(parsed.value);
    EXPECT_EQ(parsed.value->Find("n")->AsUnsigned(), UINT64_MAX);
    EXPECT_FALSE(parsed.value->Find("m")->AsUnsigned());
}

TEST(JsonValueTest, FaultsAreToldApartFromTextCutShort) {
    struct Case {
        const char* text;
        bool truncated;
        size_t offset;
    };
    const Case cases[] = {
        {R"({"a":1)", true, 6},           {R"({"a":"tex)", true, 9},      {R"({"a":[1,2)", true, 9},
        {R"({"a":tru)", true, 8},         {R"({"a":1.)", true, 7},        {"", true, 0},
        {R"({"a":1}x)", false, 7},        {R"({"a":01})", false, 6},      {R"({"a":1,"a":2})", false, 7},
        {R"({"a":[1,]})", false, 8},      {"{\"a\":\"\x01\"}", false, 6}, {R"({"a":"\q"})", false, 7},
        {R"({"a":"\ud800"})", false, 12}, {R"({a:1})", false, 1},         {R"({"a" 1})", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonParseResult parsed = ParseJson(c.text);
        EXPECT_FALSE(parsed.value);
        EXPECT_EQ(parsed.truncated, c.truncated) << parsed.error;
        EXPECT_EQ(parsed.errorOffset, c.offset) << parsed.error;
        EXPECT_FALSE(parsed.error.empty());
    }
}

// Past a few keys an object's keys are looked up in a set: a key given twice is still found
// wherever the two stand, and is named at its second place.
TEST(JsonValueTest, AKeyGivenTwiceIsRefusedAmongManyKeys) {
    struct Case {
        const char* name;
        size_t keys;   // distinct keys k0 .. k(keys-1)
        size_t again;  // the key given a second time at the end
    };
    const Case cases[] = {
        {"among a few", 5, 3},
        {"the first of many", 20'000, 0},
        {"the last of many", 20'000, 19'999},
        {"just past the few", 17, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "{";
        for (size_t i = 0; i < c.keys; ++i) text += "\"k" + std::to_string(i) + "\":0,";
        // Taken before the repeated key is added, so it is the offset of that key's opening quote.
        // With 5 keys that is 1 + 5 * 7 = 36.
        const size_t second = text.size();
        text += "\"k" + std::to_string(c.again) + "\":1}";
        const JsonParseResult parsed = ParseJson(text);
        EXPECT_FALSE(parsed.value);
        EXPECT_FALSE(parsed.truncated);
        EXPECT_EQ(parsed.errorOffset, second);
        EXPECT_EQ(parsed.error, "键名“k" + std::to_string(c.again) + "”出现了两次");
        // Changes just the letter after the quote, k3 into m3. The text then parses, which shows
        // that the repeat alone caused the refusal.
        text.replace(second + 1, 1, "m");  // now every key is distinct
        const JsonParseResult distinct = ParseJson(text);
        ASSERT_TRUE(distinct.value) << distinct.error;
        EXPECT_EQ(distinct.value->members.size(), c.keys + 1);
    }
}

TEST(JsonValueTest, DeepNestingIsRefusedBeforeTheStackIsAtRisk) {
    EXPECT_TRUE(ParseJson(std::string(60, '[') + std::string(60, ']')).value);
    // The brackets balance, so depth alone can be the reason for the refusal, and it counts as a
    // fault, not as text cut short.
    const JsonParseResult deep = ParseJson(std::string(100'000, '[') + std::string(100'000, ']'));
    EXPECT_FALSE(deep.value);
    EXPECT_FALSE(deep.truncated);
}

TEST(JsonValueTest, WrittenStringsReadBackAsTheyWere) {
    // The text with a NUL states its length of 10, since a string built from the bare literal
    // would end at that NUL.
    const std::string texts[] = {"",
                                 "plain",
                                 "quote\" backslash\\ slash/",
                                 "line\nbreak\r\ttab",
                                 std::string("nul\0byte\x1f\x7f", 10),
                                 "\xE5\xBC\xA0\xE4\xB8\x89"};
    for (const std::string& text : texts) {
        std::string json;
        AppendJsonString(json, text);
        EXPECT_EQ(json.find('\n'), std::string::npos) << "a record line holds no line end";
        const JsonParseResult parsed = ParseJson(json);
        ASSERT_TRUE(parsed.value) << json;
        EXPECT_EQ(parsed.value->text, text);
    }
}

::testing::AssertionResult SameValue(const JsonValue& a, const JsonValue& b, const std::string& at = "$") {
    if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text) {
        return ::testing::AssertionFailure() << at << " differs";
    }
    // Sizes have to be settled first: the loops below index b by the length of a.
    if (a.items.size() != b.items.size() || a.members.size() != b.members.size()) {
        return ::testing::AssertionFailure() << at << " has another number of items or members";
    }
    for (size_t i = 0; i < a.items.size(); ++i) {
        if (auto same = SameValue(a.items[i], b.items[i], at + "[" + std::to_string(i) + "]"); !same)
            return same;
    }
    for (size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].first != b.members[i].first)
            return ::testing::AssertionFailure() << at << " key " << i;
        if (auto same = SameValue(a.members[i].second, b.members[i].second, at + "." + a.members[i].first);
            !same)
            return same;
    }
    return ::testing::AssertionSuccess();
}

// The reader gives for each text exactly what ParseJson gives, whatever it parsed before.
::testing::AssertionResult ReadsAsParseJson(JsonReader& reader, const std::string& text) {
    // Held by reference, so it is compared before this reader parses anything else.
    const JsonParseResult& read = reader.Parse(text);
    const JsonParseResult parsed = ParseJson(text);
    // Once both agree on success or failure, the values can be dereferenced together; otherwise
    // flag, offset and message of the two faults must be equal.
    if (read.value.has_value() != parsed.value.has_value()) {
        return ::testing::AssertionFailure() << "one reads, the other does not: " << text;
    }
    if (parsed.value) return SameValue(*read.value, *parsed.value) << " in " << text;
    if (read.truncated != parsed.truncated || read.errorOffset != parsed.errorOffset ||
        read.error != parsed.error) {
        return ::testing::AssertionFailure() << "another fault: " << read.error << " at " << read.errorOffset
                                             << " against " << parsed.error << " at " << parsed.errorOffset;
    }
    return ::testing::AssertionSuccess();
}

TEST(JsonReaderTest, EachTextReadsAsOnItsOwnWhateverCameBefore) {
    std::string manyKeys = "{";
    for (int i = 0; i < 40; ++i) manyKeys += "\"k" + std::to_string(i) + "\":[" + std::to_string(i) + "],";
    // Overwrites the comma after the last member, which leaves 40 members, k0 to k39.
    manyKeys.back() = '}';
    // Each shape follows others, so storage left by one kind of value is reused for another.
    const std::vector<std::string> texts = {
        R"({"type":"draw","positions":[1,2,3],"winners":[{"text":"a","designated":false},{"text":"b","designated":true}]})",
        R"({"type":"draw","positions":[7],"winners":[{"text":"c","designated":false}]})",
        R"({"type":"draw","positions":[],"winners":[]})",
        R"([{"a":1},"s",true,null,[1,[2,[3]]]])",
        R"(["x",{"a":{"b":{}}},false])",
        R"("just a string")",
        "12.5e3",
        R"({"a":[1,2)",
        R"({"a":1,"a":2})",
        R"({"positions":{"x":1},"winners":"none"})",
        manyKeys,
        manyKeys.substr(0, manyKeys.size() - 5) + ",\"k3\":0}",
        std::string(70, '[') + std::string(70, ']'),
        R"({"type":"draw","positions":[1,2,3],"winners":[{"text":"a","designated":false},{"text":"b","designated":true}]})",
        "",
        R"({"s":"\u00e9\n","t":true,"f":false,"n":null})",
    };
    // One reader takes the list in order; a new one for each text would have no storage to reuse.
    JsonReader reader;
    for (const std::string& text : texts) EXPECT_TRUE(ReadsAsParseJson(reader, text));
}

// A brief fuzzing of the reader: values of every kind and depth, whole or with a byte changed,
// added or cut, read one after another and compared with ParseJson. KORVANI_FUZZ_ROUNDS and
// KORVANI_FUZZ_SEED run it longer, or from another seed, by hand (under the sanitizers, say).
TEST(JsonReaderTest, RandomTextsReadAsParseJson) {
    // An unset variable gives the fallback. Text that does not start with a number comes out of
    // strtoul as 0, which for the rounds means that nothing is tried.
    const auto setting = [](const char* name, unsigned long fallback) {
        const char* text = std::getenv(name);
        return text != nullptr ? std::strtoul(text, nullptr, 10) : fallback;
    };
    const unsigned long rounds = setting("KORVANI_FUZZ_ROUNDS", 3000);
    std::mt19937 random(static_cast<std::mt19937::result_type>(setting("KORVANI_FUZZ_SEED", 7)));
    // Gives 0 to n - 1; n must not be 0, because it is the divisor.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const char* const keys[] = {"a", "b", "type", "winners", "text", "k"};
    // A std::function, because the lambda calls itself by name for nested values.
    std::function<std::string(int)> value = [&](int depth) -> std::string {
        // Beyond depth 3 just the four scalar cases can be picked, which ends the recursion: at
        // most four containers stand inside one another.
        switch (depth > 3 ? pick(4) : pick(6)) {
            case 0:
                return std::to_string(static_cast<int>(random() % 2000) - 1000);
            case 1:
                return pick(2) == 0 ? "true" : pick(2) == 0 ? "false" : "null";
            case 2: {
                std::string text = "\"";
                // Picks single bytes out of seven: a, b, a backslash, a quote, the two halves of
                // one UTF-8 character and a blank. Bad escapes, strings that end early and broken
                // UTF-8 come up by chance, and both parsers must report them alike.
                for (size_t i = pick(8); i > 0; --i) text += "ab\\\"\xC3\xA9 "[pick(7)];
                return text + "\"";
            }
            case 3:
                return "\"" + std::string(pick(20), 'x') + "\"";
            case 4: {
                std::string array = "[";
                // i counts down, so the item at 1 is the last and gets no comma.
                for (size_t i = pick(5); i > 0; --i) array += value(depth + 1) + (i > 1 ? "," : "");
                return array + "]";
            }
            default: {
                std::string object = "{";
                // Up to four members share six names, so repeated keys turn up as well.
                for (size_t i = pick(5); i > 0; --i) {
                    object += "\"" + std::string(keys[pick(std::size(keys))]) + "\":" + value(depth + 1) +
                              (i > 1 ? "," : "");
                }
                return object + "}";
            }
        }
    };
    JsonReader reader;
    for (unsigned long round = 0; round < rounds; ++round) {
        std::string text = value(0);
        switch (pick(4)) {
            case 0:
                if (!text.empty()) text[pick(text.size())] = "{}[],:\"x1 "[pick(10)];
                break;
            case 1:
                // One position more than there are bytes, so that the new byte may also go at the
                // very end.
                text.insert(pick(text.size() + 1), 1, "{}[],:\"x1 "[pick(10)]);
                break;
            case 2:
                text.resize(pick(text.size() + 1));
                break;
            default:
                break;
        }
        // Stops at the first mismatch; the round and the seed together lead back to the text.
        ASSERT_TRUE(ReadsAsParseJson(reader, text)) << "round " << round;
    }
}

TEST(JsonValueTest, Utf8IsCheckedStrictly) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // In the longer texts it matters where a character starts within a block of eight bytes. Seven
    // letters make the next character lie across the first boundary, while eight put the lone C3
    // at the start of a new block.
    const Case cases[] = {
        {"ascii", true},
        {"\xE5\xBC\xA0", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xFF", false},
        {"\x80", false},
        // Past runs of ASCII that are read eight bytes at a time.
        {"abcdefgh\xC3", false},
        {"abcdefghijklmnop\xE5\xBC\xA0qrstuvwxyz", true},
        {"abcdefghijklm\xED\xA0\x80nop", false},
        {"abcdefg\xE5\xBC\xA0", true},
        {"abcdefghijklmnopqrstuvw\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace korvani
