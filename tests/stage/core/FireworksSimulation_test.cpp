/*
 * Drives FireworksSimulation with fixed styles, seeds, stage sizes and durations, so a failure
 * comes back on the next run. Most tests build a show, move it on in milliseconds with Advance and
 * read the live sparks back through Sparks. From those sparks they check position, age, number,
 * look and repeatability, and past the show's duration they expect an empty list. Resizing,
 * bounds, brightness and the choice of style from a seed have tests of their own.
 */
#include "stage/FireworksSimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace korvani {
namespace {

// The left and top edges count as inside and the right and bottom edges do not, as with pixel
// indexes: on a 640 wide stage x may be 0 or 639.9 but not 640.
bool Inside(const Spark& spark, int width, int height) {
    return spark.x >= 0.0f && spark.x < static_cast<float>(width) && spark.y >= 0.0f &&
           spark.y < static_cast<float>(height);
}

TEST(FireworksSimulationTest, SparksLiveInsideTheStageAndAreAllGoneAtTheEnd) {
    struct Case {
        FireworksStyle style;
        uint32_t seed;
        int width, height;
        int32_t durationMs;
    };
    // The rows take in the largest 32-bit seed, stages from 320x200 to 3840x2160, and durations
    // such as 2500 ms that are not a multiple of the 16 ms step.
    const Case cases[] = {
        {FireworksStyle::Peony, 1, 1920, 1080, 4000},        {FireworksStyle::Willow, 2, 1920, 1080, 4000},
        {FireworksStyle::Ring, 3, 1920, 1080, 4000},         {FireworksStyle::Peony, 77, 3840, 2160, 6000},
        {FireworksStyle::Willow, 1234, 800, 600, 2500},      {FireworksStyle::Ring, 99, 1000, 760, 2500},
        {FireworksStyle::Peony, 0xFFFFFFFF, 320, 200, 3000}, {FireworksStyle::Ring, 5, 1920, 1080, 12000},
    };
    for (const Case& c : cases) {
        const std::string what = "style " + std::to_string(static_cast<int>(c.style)) + " seed " +
                                 std::to_string(c.seed) + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height);
        FireworksSimulation show(c.style, c.seed, c.width, c.height, c.durationMs);
        // Nothing has been advanced yet, so the constructor itself must put up the first spark.
        EXPECT_FALSE(show.Sparks().empty()) << what << ": a shell shows at once";
        size_t most = 0;
        int emptyQuarters = 0;
        int32_t t = 0;
        // The last step may pass the end: 4000 ms takes exactly 250 steps, while 2500 ms takes 157
        // and stops at 2512.
        while (t < c.durationMs) {
            show.Advance(16);
            t += 16;
            most = std::max(most, show.Sparks().size());
            for (const Spark& spark : show.Sparks()) {
                // A failed ASSERT leaves the whole test, so one stray spark does not report
                // thousands of times. The remaining cases are then not run.
                ASSERT_TRUE(Inside(spark, c.width, c.height)) << what << " at " << t << " ms";
                ASSERT_LE(spark.age, spark.life) << what;
            }
            // Sparks are seen through the whole show, not only at its start.
            for (int quarter = 1; quarter <= 3; ++quarter) {
                // Both sides are step numbers, so each quarter matches a single step. For 4000 ms
                // the first quarter is 4000 / 4 / 16 = 62, reached at t = 992.
                if (t / 16 == c.durationMs * quarter / 4 / 16 && show.Sparks().empty()) ++emptyQuarters;
            }
        }
        EXPECT_EQ(emptyQuarters, 0) << what;
        EXPECT_LE(most, FireworksSimulation::kMaxSparks) << what;
        // The lower limit keeps the checks inside the loop from passing on a nearly empty stage.
        EXPECT_GT(most, 100u) << what;
        // One step more puts the clock past the duration even when the loop stopped exactly on it.
        show.Advance(16);
        EXPECT_TRUE(show.Sparks().empty()) << what << ": sparks left after the end";
        EXPECT_TRUE(show.Finished()) << what;
    }
}

TEST(FireworksSimulationTest, ShortAndEmptyShowsEndOnTime) {
    struct Case {
        int32_t durationMs;
        bool sparksAtOpening;
    };
    const Case cases[] = {{0, false}, {-500, false}, {16, true}, {300, true}, {1000, true}};
    for (const Case& c : cases) {
        FireworksSimulation show(FireworksStyle::Willow, 7, 1920, 1080, c.durationMs);
        EXPECT_EQ(!show.Sparks().empty(), c.sparksAtOpening) << c.durationMs;
        // A negative duration is treated as zero, so -500 advances by 16 ms. For 300 the whole
        // show passes in one call of 316 ms, which must end it just as small steps do.
        show.Advance(std::max(0, c.durationMs) + 16);
        EXPECT_TRUE(show.Sparks().empty()) << c.durationMs;
        EXPECT_TRUE(show.Finished()) << c.durationMs;
    }
}

// Keeps the sparks in list order with their exact floats, so two snapshots are equal only when
// order, positions and velocities all agree.
std::vector<std::array<float, 4>> Snapshot(const FireworksSimulation& show) {
    std::vector<std::array<float, 4>> out;
    for (const Spark& spark : show.Sparks()) out.push_back({spark.x, spark.y, spark.vx, spark.vy});
    return out;
}

TEST(FireworksSimulationTest, TheSameSeedGivesTheSameShow) {
    for (int style = 0; style < kFireworksStyleCount; ++style) {
        const auto s = static_cast<FireworksStyle>(style);
        FireworksSimulation first(s, 4242, 1920, 1080, 4000);
        FireworksSimulation second(s, 4242, 1920, 1080, 4000);
        FireworksSimulation other(s, 4243, 1920, 1080, 4000);
        // Split differently into calls: the fixed step makes no difference.
        for (int i = 0; i < 60; ++i) first.Advance(33);
        // 180 calls of 11 ms and 60 calls of 33 ms both come to 1980 ms.
        for (int i = 0; i < 180; ++i) second.Advance(11);
        for (int i = 0; i < 60; ++i) other.Advance(33);
        EXPECT_EQ(Snapshot(first), Snapshot(second)) << style;
        // Two empty snapshots would be equal, so this also shows that sparks were on the stage.
        EXPECT_NE(Snapshot(first), Snapshot(other)) << style;
    }
}

TEST(FireworksSimulationTest, TheThreeStylesLookDifferent) {
    // Gathers what was seen of one style over five seeds and the first 3200 ms of each show. The
    // flags stay set once any spark has them.
    struct Look {
        std::set<uint32_t> colours;
        bool twinkles = false;
        bool splits = false;
        int longestTrail = 0;
        float longestLife = 0;
    };
    std::array<Look, kFireworksStyleCount> looks;
    for (int style = 0; style < kFireworksStyleCount; ++style) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            FireworksSimulation show(static_cast<FireworksStyle>(style), seed, 1920, 1080, 8000);
            for (int i = 0; i < 200; ++i) {
                show.Advance(16);
                for (const Spark& spark : show.Sparks()) {
                    // Rockets are left out so that their colour, life and trail do not count
                    // towards the look of the style.
                    if (spark.rocket) continue;
                    Look& look = looks[static_cast<size_t>(style)];
                    look.colours.insert(spark.colour);
                    look.twinkles |= spark.twinkles;
                    look.splits |= spark.splits;
                    look.longestTrail = std::max(look.longestTrail, spark.trailMax);
                    look.longestLife = std::max(look.longestLife, spark.life);
                }
            }
        }
    }
    // The indexes rely on Peony, Willow and Ring having the values 0, 1 and 2.
    const Look& peony = looks[0];
    const Look& willow = looks[1];
    const Look& ring = looks[2];
    // Peony: many colours that twinkle. Willow: gold only, long-lived with the longest trails.
    // Ring: stars that split.
    EXPECT_GE(peony.colours.size(), 5u);
    EXPECT_TRUE(peony.twinkles);
    EXPECT_FALSE(peony.splits);
    EXPECT_LE(willow.colours.size(), 3u);
    for (uint32_t colour : willow.colours) {
        // The shift keeps everything above the low 16 bits, so the top byte must be zero too:
        // 0xFFC800 gives 0xFF, but 0xFFFFC800 would give 0xFFFF.
        EXPECT_EQ(colour >> 16, 0xFFu) << std::hex << colour;  // full red: a golden hue
        EXPECT_GT((colour >> 8) & 0xFF, colour & 0xFF) << std::hex << colour;
    }
    EXPECT_FALSE(willow.twinkles);
    // An unseen style keeps a longest life of 0, so this also proves that the colour loop above
    // had Willow sparks to check.
    EXPECT_GT(willow.longestLife, peony.longestLife);
    EXPECT_GT(willow.longestTrail, peony.longestTrail);
    EXPECT_GT(willow.longestTrail, ring.longestTrail);
    EXPECT_TRUE(ring.splits);
    EXPECT_FALSE(willow.splits);
}

TEST(FireworksSimulationTest, ResizingKeepsEverySparkOnTheSmallerStage) {
    FireworksSimulation show(FireworksStyle::Peony, 11, 1920, 1080, 5000);
    show.Advance(1500);
    ASSERT_FALSE(show.Sparks().empty());
    show.Resize(640, 360);
    for (int i = 0; i < 100; ++i) {
        // The first pass runs before any Advance, so Resize itself must bring the sparks inside.
        for (const Spark& spark : show.Sparks()) ASSERT_TRUE(Inside(spark, 640, 360));
        show.Advance(16);
    }
    // The clock is at 1500 + 100 * 16 = 3100 of 5000 ms, so the show is still running.
    EXPECT_FALSE(show.Sparks().empty());
    // A minimised window may report a size of nothing; the show goes on without a fault.
    show.Resize(0, 0);
    show.Advance(5000);
    EXPECT_TRUE(show.Finished());
}

TEST(FireworksSimulationTest, BoundsHoldEverySparkAndItsTrail) {
    FireworksSimulation show(FireworksStyle::Willow, 3, 1920, 1080, 4000);
    show.Advance(800);
    // The argument is a margin on each side: with left 100 and width 50, sparks must lie between
    // 102 and 148.
    const FireworksSimulation::Box box = show.Bounds(2);
    ASSERT_GT(box.width, 0);
    for (const Spark& spark : show.Sparks()) {
        EXPECT_GE(spark.x, static_cast<float>(box.left + 2));
        EXPECT_LE(spark.x, static_cast<float>(box.left + box.width - 2));
        EXPECT_GE(spark.y, static_cast<float>(box.top + 2));
        EXPECT_LE(spark.y, static_cast<float>(box.top + box.height - 2));
        for (int i = 0; i < spark.trailLength; ++i) {
            // The trail is a flat array of x, y pairs, so point 3 is at indexes 6 and 7.
            EXPECT_GE(spark.trail[static_cast<size_t>(2 * i)], static_cast<float>(box.left));
            EXPECT_LE(spark.trail[static_cast<size_t>(2 * i + 1)], static_cast<float>(box.top + box.height));
        }
    }
    show.Advance(4000);
    EXPECT_EQ(show.Bounds(2).width, 0);
}

TEST(FireworksSimulationTest, SparksFadeAsTheyAge) {
    Spark spark;
    spark.life = 1000;
    // A show of no duration is enough here, because the spark to be measured is made by hand and
    // passed in.
    FireworksSimulation show(FireworksStyle::Ring, 1, 100, 100, 0);
    // Starts above the first expected reading, so that the strict comparison also holds at age 0.
    float previous = 2.0f;
    for (float age : {0.0f, 250.0f, 500.0f, 750.0f, 1000.0f}) {
        spark.age = age;
        const float now = show.Brightness(spark);
        EXPECT_LT(now, previous) << age;
        previous = now;
    }
    EXPECT_FLOAT_EQ(previous, 0.0f);
}

TEST(FireworksSimulationTest, EachStyleIsPickedAboutAThirdOfTheTime) {
    // Consecutive seeds stand for successive clock readings.
    std::array<int, kFireworksStyleCount> counts{};
    // 3000 seeds over three styles make about 1000 each, and the limits below allow 901 to 1099.
    for (uint32_t seed = 1000; seed < 4000; ++seed) ++counts[static_cast<size_t>(PickFireworksStyle(seed))];
    for (int count : counts) {
        EXPECT_GT(count, 900);
        EXPECT_LT(count, 1100);
    }
}

}  // namespace
}  // namespace korvani
