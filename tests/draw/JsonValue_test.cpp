#include "draw/JsonValue.h"

#include <gtest/gtest.h>

#include <string>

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
        const size_t second = text.size();
        text += "\"k" + std::to_string(c.again) + "\":1}";
        const JsonParseResult parsed = ParseJson(text);
        EXPECT_FALSE(parsed.value);
        EXPECT_FALSE(parsed.truncated);
        EXPECT_EQ(parsed.errorOffset, second);
        EXPECT_EQ(parsed.error, "键名“k" + std::to_string(c.again) + "”出现了两次");
        text.replace(second + 1, 1, "m");  // now every key is distinct
        const JsonParseResult distinct = ParseJson(text);
        ASSERT_TRUE(distinct.value) << distinct.error;
        EXPECT_EQ(distinct.value->members.size(), c.keys + 1);
    }
}

TEST(JsonValueTest, DeepNestingIsRefusedBeforeTheStackIsAtRisk) {
    EXPECT_TRUE(ParseJson(std::string(60, '[') + std::string(60, ']')).value);
    const JsonParseResult deep = ParseJson(std::string(100'000, '[') + std::string(100'000, ']'));
    EXPECT_FALSE(deep.value);
    EXPECT_FALSE(deep.truncated);
}

TEST(JsonValueTest, WrittenStringsReadBackAsTheyWere) {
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

TEST(JsonValueTest, Utf8IsCheckedStrictly) {
    struct Case {
        std::string bytes;
        bool valid;
    };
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
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace korvani
