/*
 * Covers the twelve-digit check code in both directions: shortening a SHA-256 to three groups of
 * four, and reading a typed code to match it against a full hash. It then ties the code to the
 * audit log, whose head hash must shorten to the code VerifyEvent reports.
 */
#include "draw/CheckCode.h"

#include <gtest/gtest.h>

#include <string>

#include "AuditEventFixture.h"
#include "draw/AuditLog.h"
#include "draw/Sha256.h"

namespace korvani {
namespace {

TEST(CheckCodeTest, IsTheFirstTwelveDigitsInThreeGroups) {
    const std::string sha = Sha256Hex("abc");
    ASSERT_EQ(sha.substr(0, 12), "ba7816bf8f01");
    EXPECT_EQ(ShortCheckCode(sha), "ba78 16bf 8f01");
    // Twelve digits are enough, and upper case is lowered.
    EXPECT_EQ(ShortCheckCode("BA7816BF8F01"), "ba78 16bf 8f01");
    EXPECT_EQ(ShortCheckCode("ba7816bf8f0"), "") << "too short";
    EXPECT_EQ(ShortCheckCode("ba78 16bf 8f01"), "") << "not a hash";
}

TEST(CheckCodeTest, ATypedCodeIsReadInTheFormsPeopleWriteIt) {
    struct Case {
        const char* typed;
        std::optional<std::string> code;
    };
    // Spaces and tabs are dropped and case is folded; exactly twelve hex digits must remain, so
    // eleven, thirteen, a hyphen or a g gives no code.
    const Case cases[] = {
        {"3fa2 91c0 7be1", "3fa291c07be1"},    {"3FA291C07BE1", "3fa291c07be1"},
        {" 3fa2  91C0 7be1 ", "3fa291c07be1"}, {"3fa2\t91c0\t7be1", "3fa291c07be1"},
        {"3fa2 91c0 7be", std::nullopt},       {"3fa2 91c0 7be1 0", std::nullopt},
        {"3fa2 91c0", std::nullopt},           {"3fa2-91c0-7be1", std::nullopt},
        {"3fg2 91c0 7be1", std::nullopt},      {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ParseCheckCode(c.typed), c.code);
    }
    const std::string sha = Sha256Hex("abc");
    EXPECT_TRUE(CheckCodeMatches(*ParseCheckCode("BA78 16BF 8F01"), sha));
    // Just the last digit differs, 2 against 1, so a comparison of fewer than twelve digits would
    // be caught.
    EXPECT_FALSE(CheckCodeMatches(*ParseCheckCode("ba78 16bf 8f02"), sha));
}

// GoogleTest wants one fixture class per suite, and CheckCodeTest already uses plain TEST.
class AuditLogHeadTest : public AuditEventFixture {};

// The code the program shows for the record's end is the one the verifier ends at, also when the
// log has just been opened on an existing record.
TEST_F(AuditLogHeadTest, TheHeadIsTheNewestLinesHashAndTheVerifiersEnd) {
    WriteList(m_dir, {"A", "B", "C"});
    AuditLog log(m_dir);
    log.SetTimeSource([] { return std::string("2026-12-16T14:03:05.123+08:00"); });
    // With nothing appended yet, the head is kFirstPrev.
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
