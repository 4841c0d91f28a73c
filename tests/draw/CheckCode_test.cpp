#include "draw/CheckCode.h"

#include <gtest/gtest.h>

#include <string>

#include "AuditEventFixture.h"
#include "draw/AuditLog.h"
#include "draw/Sha256.h"

namespace korvani {
namespace {

TEST(CheckCodeTest, IsTheFirstEightDigitsInTwoGroups) {
    const std::string sha = Sha256Hex("abc");
    ASSERT_EQ(sha.substr(0, 8), "ba7816bf");
    EXPECT_EQ(ShortCheckCode(sha), "ba78 16bf");
    EXPECT_EQ(ShortCheckCode("BA7816BF"), "ba78 16bf");
    EXPECT_EQ(ShortCheckCode("ba7816b"), "") << "too short";
    EXPECT_EQ(ShortCheckCode("ba78 16bf"), "") << "not a hash";
}

TEST(CheckCodeTest, ATypedCodeIsReadInTheFormsPeopleWriteIt) {
    struct Case {
        const char* typed;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"3fa2 91c0", "3fa291c0"},   {"3FA291C0", "3fa291c0"},    {" 3fa2  91C0 ", "3fa291c0"},
        {"3fa2\t91c0", "3fa291c0"},  {"3fa2 91c", std::nullopt},  {"3fa2 91c0 0", std::nullopt},
        {"3fa2-91c0", std::nullopt}, {"3fg2 91c0", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ParseCheckCode(c.typed), c.code);
    }
    const std::string sha = Sha256Hex("abc");
    EXPECT_TRUE(CheckCodeMatches(*ParseCheckCode("BA78 16BF"), sha));
    EXPECT_FALSE(CheckCodeMatches(*ParseCheckCode("ba78 16be"), sha));
}

class AuditLogHeadTest : public AuditEventFixture {};

// The code the program shows for the record's end is the one the verifier ends at, also when the
// log has just been opened on an existing record.
TEST_F(AuditLogHeadTest, TheHeadIsTheNewestLinesHashAndTheVerifiersEnd) {
    WriteList(m_dir, {"A", "B", "C"});
    AuditLog log(m_dir);
    log.SetTimeSource([] { return std::string("2026-12-16T14:03:05.123+08:00"); });
    EXPECT_EQ(log.HeadSha256(), std::string(kFirstPrev));
    SessionFacts facts;
    facts.listSha256 = FileSha256Hex(ParticipantListPath(m_dir)).value_or("");
    facts.listCount = 3;
    ASSERT_TRUE(log.AppendSession(facts));
    ASSERT_TRUE(log.AppendForfeit("x"));
    const std::string last = RecordLines(m_dir).back();
    EXPECT_EQ(log.HeadSha256(), Sha256Hex(last));
    AuditLog reopened(m_dir);
    EXPECT_EQ(reopened.HeadSha256(), Sha256Hex(last));
    const EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_EQ(verdict.headCode, ShortCheckCode(Sha256Hex(last)));
    EXPECT_EQ(verdict.headLine, 2u);
    EXPECT_EQ(verdict.listCode, ShortCheckCode(facts.listSha256));
}

}  // namespace
}  // namespace korvani
