/*
 * Checks the two forms in which a password can be stored and the comparison that accepts both.
 * ScramblePassword is reversible and writes two characters per byte, so its length is even;
 * MakeStoredPassword writes a hash of odd length. PasswordMatches has to tell them apart from the
 * stored text alone, which is why the tests insist on parity. An empty stored text means that no
 * password is set.
 */
#include "settings/PasswordForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// True for an empty text as well, so callers check the size separately where it matters.
bool AllInAlphabet(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return PasswordAlphabet.find(c) != std::string_view::npos; });
}

// Draws the given r values in turn.
auto Draws(std::vector<unsigned> values) {
    // The lambda is mutable because it advances its own position, and it starts over after the
    // last value, so Draws({3}) supplies 3 for every byte. The list must not be empty, or the
    // remainder would divide by zero.
    return
        [values = std::move(values), next = size_t{0}]() mutable { return values[next++ % values.size()]; };
}

TEST(PasswordAlphabet, HoldsCapitalsDigitsAndSmallLettersOnceEach) {
    ASSERT_EQ(PasswordAlphabet.size(), 62u);
    EXPECT_EQ(std::set<char>(PasswordAlphabet.begin(), PasswordAlphabet.end()).size(), 62u);
    EXPECT_EQ(std::count_if(PasswordAlphabet.begin(), PasswordAlphabet.end(),
                            [](char c) { return std::isupper(c); }),
              26);
    EXPECT_EQ(std::count_if(PasswordAlphabet.begin(), PasswordAlphabet.end(),
                            [](char c) { return std::isdigit(c); }),
              10);
    EXPECT_EQ(std::count_if(PasswordAlphabet.begin(), PasswordAlphabet.end(),
                            [](char c) { return std::islower(c); }),
              26);
}

TEST(ScramblePassword, FollowsTheWorkedExample) {
    // 0x41 with r = 3: v = 66, first character at 66 mod 62 = 4, second at 1 * 8 + 3 = 11.
    const std::string stored = ScramblePassword("A", Draws({3}));
    // The 66 comes from 65 xor 3, not from a sum. Going back, 11 splits into 1 * 8 + 3, then 1 *
    // 62 + 4 gives 66, and 66 xor 3 is 65 again.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], PasswordAlphabet[4]);
    EXPECT_EQ(stored[1], PasswordAlphabet[11]);
    EXPECT_EQ(UnscramblePassword(stored), "A");
}

TEST(ScramblePassword, EveryByteWithEveryRandomValueComesBack) {
    for (unsigned r = 0; r <= 5; ++r) {
        std::string allBytes;
        for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
        const std::string stored = ScramblePassword(allBytes, Draws({r}));
        ASSERT_EQ(stored.size(), 512u) << "r=" << r;
        EXPECT_TRUE(AllInAlphabet(stored)) << "r=" << r;
        for (size_t i = 1; i < stored.size(); i += 2) {
            // The second character holds (v / 62) * 8 + r. With v at most 255 and r at most 5,
            // that is at most 4 * 8 + 5 = 37.
            EXPECT_LE(PasswordAlphabet.find(stored[i]), 37u) << "r=" << r << " pair " << i / 2;
        }
        EXPECT_EQ(UnscramblePassword(stored), allBytes) << "r=" << r;
    }
}

TEST(ScramblePassword, IsRandomAndTwoBytesPerByte) {
    const std::string password = Gbk("奖abc");  // a two-byte character and three letters
    std::set<std::string> forms;
    // With six values of r for each of the five bytes there are 7776 possible forms, so twenty
    // equal results would mean that r does not vary.
    for (int i = 0; i < 20; ++i) {
        const std::string stored = ScramblePassword(password);
        EXPECT_EQ(stored.size(), 2 * password.size());
        EXPECT_EQ(UnscramblePassword(stored), password);
        forms.insert(stored);
    }
    EXPECT_GT(forms.size(), 1u);
    EXPECT_EQ(ScramblePassword(""), "");
}

TEST(UnscramblePassword, RefusesWhatScrambleCannotWrite) {
    // A refusal is nullopt, which differs from the empty string that an empty stored text gives.
    // For AG the second position is 6, and 6 mod 8 leaves an r of 6, beyond the highest value 5.
    const struct {
        const char* stored;
        const char* why;
    } rows[] = {
        {"ELA", "odd length"},
        {"E", "one character"},
        {"E#", "foreign character"},
        {"E LA", "blank"},
        {"Em", "second character beyond position 37"},
        {"AG", "r of 6"},
        {"zg", "v above 255 (4 * 62 + 61)"},
    };
    for (const auto& row : rows) EXPECT_EQ(UnscramblePassword(row.stored), std::nullopt) << row.why;
    EXPECT_EQ(UnscramblePassword(""), std::string());
}

TEST(MakeStoredPassword, HashesIntoAnOddTextOfTheAlphabetThatHidesThePassword) {
    // Letters that no lower-case hex digit can spell, so finding them would be no chance.
    const std::string password = "xyz";
    const std::optional<std::string> first = MakeStoredPassword(password);
    const std::optional<std::string> second = MakeStoredPassword(password);
    ASSERT_TRUE(first && second);
    for (const std::string& stored : {*first, *second}) {
        EXPECT_EQ(stored.size() % 2, 1u) << stored;
        EXPECT_TRUE(AllInAlphabet(stored)) << stored;
        EXPECT_EQ(stored.find(password), std::string::npos) << stored;
        // No stretch of it reads back as the password through the scrambled form either.
        for (size_t i = 0; i + 2 * password.size() <= stored.size(); ++i) {
            EXPECT_NE(UnscramblePassword(stored.substr(i, 2 * password.size())), password) << i;
        }
        EXPECT_TRUE(PasswordMatches(stored, password));
    }
    // The same password gives a different text on each call, so stored texts cannot be compared
    // with each other; only PasswordMatches can decide.
    EXPECT_NE(*first, *second);
    EXPECT_EQ(MakeStoredPassword(""), std::string());
}

TEST(PasswordMatches, ChecksEachStoredForm) {
    const std::string hashed = MakeStoredPassword(Gbk("奖")).value();
    const std::string legacy = ScramblePassword(Gbk("奖"));
    std::string tampered = hashed;
    // Picks a digit that differs from the present last one, so the text always changes while its
    // length stays odd.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    std::string upperHex = hashed;
    std::transform(upperHex.begin(), upperHex.end(), upperHex.begin(),
                   [](char c) { return std::toupper(c); });

    // Odd texts are checked as hashes and even ones as scrambled text. Cutting two characters
    // keeps the length odd, so the hash check itself must refuse the row. A stored text that
    // cannot be read matches nothing, not even the empty password.
    const struct {
        std::string stored;
        std::string typed;
        bool matches;
        const char* why;
    } rows[] = {
        {"", "", true, "no password: the empty text"},
        {"", "a", false, "no password: anything else"},
        {hashed, Gbk("奖"), true, "hashed: the password"},
        {hashed, "", false, "hashed: empty"},
        {hashed, "?", false, "hashed: what a lost character would become"},
        {hashed, Gbk("奖") + " ", false, "hashed: a trailing blank"},
        {legacy, Gbk("奖"), true, "legacy scrambled form"},
        {legacy, Gbk("奖奖"), false, "legacy: a longer text"},
        {legacy, "", false, "legacy: empty"},
        {tampered, Gbk("奖"), false, "hash changed"},
        {upperHex, Gbk("奖"), false, "upper-case hex is none of ours"},
        {hashed.substr(0, hashed.size() - 2), Gbk("奖"), false, "cut short, still odd"},
        {"abc", "abc", false, "odd garbage refuses its own text"},
        {"abc", "", false, "odd garbage refuses the empty text"},
        {"ab#$", "", false, "even garbage with foreign characters"},
        {"zzzz", "", false, "even text of the alphabet that no scramble gives"},
        {std::string(100001, '1'), "", false, "a huge odd value"},
    };
    for (const auto& row : rows) EXPECT_EQ(PasswordMatches(row.stored, row.typed), row.matches) << row.why;
}

// A view of nothing (no pointer at all) is the empty text to every stored form, and no null pointer
// reaches the hash.
TEST(PasswordMatches, AViewOfNothingIsTheEmptyText) {
    const std::string_view nothing;
    // Guards the premise: a view of "" would have a pointer and would not exercise this case.
    ASSERT_EQ(nothing.data(), nullptr);
    EXPECT_TRUE(PasswordMatches("", nothing));
    EXPECT_FALSE(PasswordMatches(ScramblePassword("x"), nothing));
    EXPECT_FALSE(PasswordMatches(MakeStoredPassword("x").value(), nothing));
    EXPECT_EQ(MakeStoredPassword(nothing), std::string());
}

}  // namespace
}  // namespace korvani
