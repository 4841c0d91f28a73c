#include "platform/GbkConversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// GBK as the program reads it (glibc's table), where it differs from other GBK tables too: 0x80 is
// the euro sign, A1A4 the middle dot, A1AA the em dash and A844 the horizontal bar.
struct DecodeCase {
    std::string gbk;
    std::string utf8;  // each byte that starts no character becomes U+FFFD
    bool exact;        // converts without loss
};

const std::vector<DecodeCase>& DecodeCases() {
    static const std::vector<DecodeCase> cases = {
        {"", "", true},
        {"No. 0815\r\n", "No. 0815\r\n", true},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
        {"\xD5\xC5\xC8\xFD", "张三", true},
        {"\x80", "€", true},
        {"\xA1\xA4", "·", true},
        {"\xA1\xAA", "\xE2\x80\x94", true},
        {"\xA8\x44", "\xE2\x80\x95", true},
        {"VIP\xFF!", "VIP\xEF\xBF\xBD!", false},
        {"\xA1", "\xEF\xBF\xBD", false},       // a lead byte at the end
        {"\xD6\n", "\xEF\xBF\xBD\n", false},   // a lead byte before a line end
        {"\xFE\x50", "\xEF\xBF\xBDP", false},  // a trail byte GBK does not pair with FE
        {"\x81\x30\x81\x30",
         "\xEF\xBF\xBD"
         "0\xEF\xBF\xBD"
         "0",
         false},  // GB18030's four bytes
    };
    return cases;
}

// The one-off conversion and the decoder kept for many texts were two converters; they give the
// same bytes for every text, a decoder also after a text that ended in a cut-off character.
TEST(GbkConversionTest, DecodesAlikeOnceAndWithADecoderForManyTexts) {
    GbkDecoder decoder;
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(decoder.ToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(decoder.ToUtf8("\xD6"), "\xEF\xBF\xBD");
        EXPECT_EQ(GbkToUtf8Exact(c.gbk), c.exact ? std::optional<std::string>(c.utf8) : std::nullopt);
        if (c.exact) {
            EXPECT_EQ(Utf8ToGbkExact(c.utf8), c.gbk);
        }
    }
}

struct EncodeCase {
    std::string utf8;
    std::string gbk;  // each byte that starts no character GBK holds becomes '?'
    bool exact;
};

TEST(GbkConversionTest, EncodesCharactersGbkLacksAsQuestionMarksOrNotAtAll) {
    const EncodeCase cases[] = {
        {"张三", "\xD5\xC5\xC8\xFD", true},
        {"€", "\x80", true},
        {"a\xF0\x9F\x98\x80"
         "b",
         "a????b", false},  // an emoji
        {"¥", "??", false},
        {"\xE3\x83\xBB", "???", false},  // the katakana middle dot
        {"\xC0\xB1", "??", false},       // an overlong form
        {"\xED\xA0\x80", "???", false},  // a surrogate
        {"A\xE5\xBCZ", "A??Z", false},   // a cut-off character
        {"\xFF", "?", false},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.gbk);
        EXPECT_EQ(Gbk(c.utf8), c.gbk);
        EXPECT_EQ(Utf8ToGbkExact(c.utf8), c.exact ? std::optional<std::string>(c.gbk) : std::nullopt);
    }
}

std::string Utf8Of(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

// The encoder looks characters up in a table of its own; it holds what the conversion gives for
// every character of the Basic Multilingual Plane.
TEST(GbkConversionTest, TheEncodersTableAgreesWithTheConversionForEveryCharacter) {
    GbkEncoder encoder;
    size_t encodable = 0;
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string utf8 = Utf8Of(cp);
        std::string bytes;
        std::vector<char32_t> missing;
        const std::optional<std::string> expected = Utf8ToGbkExact(utf8);
        const bool ok = encoder.Append(utf8, bytes, missing);
        if (ok) {
            ++encodable;
            if (expected) {
                ASSERT_EQ(bytes, *expected) << std::hex << static_cast<uint32_t>(cp);
            } else {
                // A character GBK shares with another one comes back as that other one.
                ASSERT_NE(GbkToUtf8(bytes), utf8) << std::hex << static_cast<uint32_t>(cp);
            }
        } else {
            ASSERT_FALSE(expected.has_value()) << std::hex << static_cast<uint32_t>(cp);
            ASSERT_EQ(missing, std::vector<char32_t>{cp});
        }
    }
    EXPECT_GT(encodable, 21'000u);
}

}  // namespace
}  // namespace korvani
