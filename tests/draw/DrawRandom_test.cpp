/*
 * Checks DrawRandom against a second implementation and against fixed positions. ReferenceRandom
 * repeats the signed 32-bit steps in wider arithmetic, and both are run side by side from the same
 * seeds over the same ranges. The fixed positions catch a mistake that both might share, and the
 * last test covers reseeding and whether ten positions all come up.
 */
#include "draw/DrawRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace korvani {
namespace {

// The generator written out again in 64-bit arithmetic, with the sign handled by hand.
class ReferenceRandom {
public:
    // Seeds from 0x80000000 up stand for negative states: 0xFFFFFFFF becomes -1.
    explicit ReferenceRandom(uint32_t seed) : m_state(seed >= 0x80000000u ? int64_t{seed} - kTwo32 : seed) {}

    size_t Next(size_t n) {
        // In C++ the remainder takes the sign of the dividend, so adding 2^32 and reducing again
        // brings it into 0 .. 2^32 - 1.
        const int64_t wrapped = ((m_state * 214013 + 2531011) % kTwo32 + kTwo32) % kTwo32;
        m_state = wrapped >= kTwo31 ? wrapped - kTwo32 : wrapped;
        // Arithmetic shift right by 15 is the floor of a division by 2^15.
        const int64_t shifted = m_state >= 0 ? m_state / 32768 : (m_state - 32767) / 32768;
        // Both operands have the same sign, so the sign bits cancel and r is not negative. Seed 0
        // gives state 2531011, shifted 77 and r 2530958, the first position in the table below.
        const int64_t r = m_state ^ shifted;
        EXPECT_GE(r, 0);
        EXPECT_LT(r, kTwo31);
        return static_cast<size_t>(r) % n;
    }
    int64_t State() const { return m_state; }

private:
    static constexpr int64_t kTwo31 = int64_t{1} << 31;
    static constexpr int64_t kTwo32 = int64_t{1} << 32;
    int64_t m_state;
};

TEST(DrawRandomTest, PositionsMatchTheGeneratorComputedIn64Bits) {
    const uint32_t seeds[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 86'400'123u};
    const size_t sizes[] = {1, 2, 3, 10, 3'276'000};
    for (uint32_t seed : seeds) {
        for (size_t n : sizes) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", n " << n);
            DrawRandom random;
            random.Seed(seed);
            ReferenceRandom reference(seed);
            for (int i = 0; i < 2000; ++i) {
                const size_t position = random.Next(n);
                ASSERT_EQ(position, reference.Next(n)) << "draw " << i;
                ASSERT_LT(position, n);
                // With n = 1 each position is 0, so comparing the states is what exposes a
                // difference there.
                ASSERT_EQ(random.State(), reference.State());
            }
        }
    }
}

TEST(DrawRandomTest, FirstPositionsOfKnownSeeds) {
    struct Case {
        uint32_t seed;
        std::vector<size_t> positions;  // over 3,276,000 entries
    };
    const Case cases[] = {
        {0u, {2530958, 1414005, 2149753}},          {1u, {2744979, 255108, 2375687}},
        {0x7FFFFFFFu, {2643520, 1935783, 1640076}}, {0x80000000u, {2464334, 315349, 2894777}},
        {0xFFFFFFFFu, {2316928, 3083879, 25260}},
    };
    for (const Case& c : cases) {
        DrawRandom random;
        random.Seed(c.seed);
        std::vector<size_t> got;
        for (size_t i = 0; i < c.positions.size(); ++i) got.push_back(random.Next(3'276'000));
        EXPECT_EQ(got, c.positions) << "seed " << c.seed;
    }
}

TEST(DrawRandomTest, SeedingRestartsTheSequenceAndEveryPositionComesUp) {
    DrawRandom random;
    random.Seed(4242);
    EXPECT_EQ(random.State(), 4242);
    std::vector<size_t> first;
    std::set<size_t> seen;
    for (int i = 0; i < 500; ++i) {
        first.push_back(random.Next(10));
        seen.insert(first.back());
    }
    EXPECT_EQ(seen.size(), 10u);
    random.Seed(4242);
    for (size_t expected : first) ASSERT_EQ(random.Next(10), expected);
}

}  // namespace
}  // namespace korvani
