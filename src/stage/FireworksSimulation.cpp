/*
 * Runs the particle show in fixed 16 ms steps. Advance turns elapsed time into calls of Step,
 * which moves and ages the sparks, bursts or splits those whose life ends, and launches rockets
 * while enough time is left. New sparks wait in m_born and join m_sparks only through AddSpark,
 * which applies the limits on number and life. Chance in the show comes from m_random alone, so
 * the order and number of draws are part of the result: one draw more or less changes everything
 * after it for the same seed.
 */
#include "stage/FireworksSimulation.h"

#include <algorithm>
#include <cmath>

namespace korvani {

namespace {

constexpr float kPi = 3.14159265358979f;
// Gravity and burst speeds are tuned for a 1080-pixel stage and scale with its smaller side.
constexpr float kGravity = 260.0f;
// A rocket is only sent up while this much of the show is left, so its shell is seen.
constexpr float kLastLaunchMs = 1200.0f;

// Advances the caller's state by a constant and returns a mix of it, so calling it on a copy
// leaves the original sequence untouched; Brightness relies on this.
uint64_t SplitMix(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::array<uint32_t, 8> kPeonyColours = {0xFF7A7A, 0x3BFF6A, 0x4FA8FF, 0xFFE34F,
                                                   0xFF5FE0, 0x5FFFF0, 0xFFFFFF, 0xFF9A2E};
constexpr std::array<uint32_t, 3> kWillowColours = {0xFFD27A, 0xFFC04A, 0xFFE6B0};
constexpr std::array<std::array<uint32_t, 2>, 4> kRingColours = {
    {{0x4FA8FF, 0xFFFFFF}, {0xFF7A7A, 0xFFE34F}, {0x3BFF6A, 0xFF5FE0}, {0xB06BFF, 0x5FFFF0}}};

}  // namespace

// Multiplies a 32-bit random number by the number of styles and keeps the top half, which maps it
// evenly to 0, 1 or 2 without a modulo: 0x80000000 times 3 is 0x180000000, which gives 1.
FireworksStyle PickFireworksStyle(uint32_t seed) {
    uint64_t state = seed;
    const uint64_t high = SplitMix(state) >> 32;
    return static_cast<FireworksStyle>((high * kFireworksStyleCount) >> 32);
}

// The seed fills the low 32 bits and the style starts at bit 40, so one seed gives each style its
// own sequence. A show of zero duration stays empty and is finished from the start.
FireworksSimulation::FireworksSimulation(FireworksStyle style, uint32_t seed, int width, int height,
                                         int32_t durationMs)
    : m_style(style),
      m_random(seed ^ (static_cast<uint64_t>(style) << 40)),
      m_width(std::max(1, width)),
      m_height(std::max(1, height)),
      m_durationMs(std::max<int32_t>(0, durationMs)) {
    m_sparks.reserve(kMaxSparks);
    // The audience sees a shell at once, not only a rocket on its way up.
    if (m_durationMs > 0) {
        // The two openings stay apart, at 0.18 to 0.42 and 0.58 to 0.82 of the width. They have no
        // speed of their own, so their shells don't drift.
        for (const float side : {0.3f, 0.7f}) {
            Spark opening;
            opening.x = (side + Uniform(-0.12f, 0.12f)) * static_cast<float>(m_width);
            opening.y = Uniform(0.12f, 0.35f) * static_cast<float>(m_height);
            Burst(opening);
        }
        // No step runs here, so the new sparks have to be joined by hand to be visible before the
        // first Advance.
        for (Spark& spark : m_born) AddSpark(spark);
        m_born.clear();
    }
}

uint32_t FireworksSimulation::NextRandom() {
    return static_cast<uint32_t>(SplitMix(m_random) >> 32);
}

// Keeps the top 24 random bits, which a float holds exactly, and so gets a unit from 0 to just
// below 1. A draw of 0x80000000 gives 0.5, and with the range 180 to 260 the result is 220.
float FireworksSimulation::Uniform(float low, float high) {
    const float unit = static_cast<float>(NextRandom() >> 8) * (1.0f / 16777216.0f);
    return low + (high - low) * unit;
}

// A stage of 1280 x 720 gives 720 / 1080, about 0.67. The floor of 0.2 takes over when the smaller
// side is under 216 pixels, so speeds don't shrink to nothing.
float FireworksSimulation::Scale() const {
    return std::max(0.2f, static_cast<float>(std::min(m_width, m_height)) / 1080.0f);
}

float FireworksSimulation::RemainingMs() const {
    return static_cast<float>(m_durationMs - m_elapsedMs);
}

// Sparks beyond the limit are dropped silently, and an id is spent only on a spark that is kept.
// Sparks born in the step that ends the show have no time left and are refused here.
void FireworksSimulation::AddSpark(Spark spark) {
    if (m_sparks.size() >= kMaxSparks) return;
    // No spark outlives the show: a short show fades its sparks sooner.
    spark.life = std::min(spark.life, RemainingMs());
    if (spark.life <= 0.0f) return;
    spark.id = m_nextId++;
    m_sparks.push_back(spark);
}

// The remainder below one step is carried to the next call, so the result doesn't depend on how
// the time is cut up: 40 ms runs two steps and keeps 8 ms.
void FireworksSimulation::Advance(int32_t ms) {
    if (ms <= 0) return;
    m_pendingMs += ms;
    while (m_pendingMs >= kStepMs) {
        m_pendingMs -= kStepMs;
        Step(static_cast<float>(kStepMs));
    }
}

void FireworksSimulation::Step(float ms) {
    // The clock moves first, so the time left for launches and new sparks is counted from the end
    // of this step. It stops at the duration, which keeps RemainingMs from going negative.
    m_elapsedMs = std::min(m_durationMs, m_elapsedMs + static_cast<int32_t>(ms));
    ++m_frame;
    const float seconds = ms / 1000.0f;
    const float gravity = kGravity * Scale();
    const float right = static_cast<float>(m_width);
    const float bottom = static_cast<float>(m_height);

    std::vector<Spark> kept;
    kept.reserve(m_sparks.size());
    // Burst and Split may be called inside this loop; they append to m_born and leave m_sparks
    // alone, so the iteration stays valid.
    for (Spark spark : m_sparks) {
        if (spark.trailMax > 0) {
            // Shifts the trail by one x, y pair, dropping the oldest. The ranges overlap towards
            // the end, so the copy must run backward. It happens before the move, so the first
            // pair is the place the spark is leaving.
            std::move_backward(spark.trail.begin(), spark.trail.begin() + 2 * (Spark::kTrailCapacity - 1),
                               spark.trail.begin() + 2 * Spark::kTrailCapacity);
            spark.trail[0] = spark.x;
            spark.trail[1] = spark.y;
            spark.trailLength = std::min(spark.trailLength + 1, spark.trailMax);
        }
        // A drag of 1.2 keeps 1 - 1.2 * 0.016, about 0.98 of the speed per step. The floor at zero
        // keeps a strong drag from reversing the motion.
        const float keep = std::max(0.0f, 1.0f - spark.drag * seconds);
        spark.vx *= keep;
        spark.vy = spark.vy * keep + gravity * seconds;
        spark.x += spark.vx * seconds;
        spark.y += spark.vy * seconds;
        spark.age += ms;
        // The end of life is tested before the stage edges, so a rocket whose time is up still
        // bursts when this step carried it outside.
        if (spark.age >= spark.life) {
            if (spark.rocket) Burst(spark);
            if (spark.splits) Split(spark);
            continue;
        }
        // Leaving by any edge is final, the top included: the spark isn't kept until gravity
        // brings it back, and a rocket lost this way never bursts.
        if (spark.x < 0.0f || spark.x >= right || spark.y < 0.0f || spark.y >= bottom) continue;
        kept.push_back(spark);
    }
    m_sparks.swap(kept);

    // The countdown starts at zero, so the first step already launches if the show is long enough.
    // Near the end it just runs on below zero.
    m_nextLaunchMs -= ms;
    if (m_nextLaunchMs <= 0.0f && RemainingMs() > kLastLaunchMs) {
        LaunchRocket();
        if (Uniform(0.0f, 1.0f) < 0.3f) LaunchRocket();
        // Willow shells hang long, so they go up less often.
        m_nextLaunchMs =
            m_style == FireworksStyle::Willow ? Uniform(400.0f, 700.0f) : Uniform(250.0f, 500.0f);
    }
    // Joins the new sparks only after the swap, which would otherwise discard them. Survivors
    // therefore take up the limit first, and new sparks begin to move and age in the next step.
    for (Spark& spark : m_born) AddSpark(spark);
    m_born.clear();
}

// Picks a flight time and a burst point, then solves the motion for the starting speed. It counts
// on the rocket having no drag; with drag it would burst too low.
void FireworksSimulation::LaunchRocket() {
    const float width = static_cast<float>(m_width);
    const float height = static_cast<float>(m_height);
    const float gravity = kGravity * Scale();
    Spark rocket;
    rocket.rocket = true;
    rocket.x = Uniform(0.12f, 0.88f) * width;
    rocket.y = height - 1.0f;
    // Leaves at least 400 ms of the show for the shell: with 1201 ms left, a drawn life of 1000 ms
    // is cut to 801.
    rocket.life = std::min(Uniform(650.0f, 1000.0f), RemainingMs() - 400.0f);
    if (rocket.life <= 0.0f) return;
    // Up is negative: on a 1080-pixel stage, from 1079 to 300 in 0.8 s gives (300 - 1079 - 83.2) /
    // 0.8, about -1078 pixels per second.
    const float burstY = Uniform(0.12f, 0.45f) * height;
    const float t = rocket.life / 1000.0f;
    // Rises from the bottom edge to the burst height in exactly its life, under gravity.
    rocket.vy = (burstY - rocket.y - 0.5f * gravity * t * t) / t;
    const float burstX = std::clamp(rocket.x + Uniform(-0.08f, 0.08f) * width, 0.05f * width, 0.95f * width);
    rocket.vx = (burstX - rocket.x) / t;
    rocket.colour = 0xFFE8C0;
    rocket.trailMax = 6;
    m_born.push_back(rocket);
}

// Reads only the place and speed of the spark passed in, so the constructor can pass a bare one.
// The result goes to m_born, and the caller has to join it.
void FireworksSimulation::Burst(const Spark& rocket) {
    const float scale = Scale();
    switch (m_style) {
        case FireworksStyle::Peony: {
            const int count = static_cast<int>(Uniform(180.0f, 260.0f));
            const uint32_t first = kPeonyColours[NextRandom() % kPeonyColours.size()];
            const uint32_t second = kPeonyColours[NextRandom() % kPeonyColours.size()];
            const float speed = Uniform(330.0f, 400.0f) * scale;
            for (int i = 0; i < count; ++i) {
                Spark spark;
                // The square root spreads the speeds evenly over the area of the shell, from about
                // 0.59 of the full speed up to all of it.
                const float angle = Uniform(0.0f, 2.0f * kPi);
                // Most sparks near the shell's rim, a few inside it, as a sphere seen flat.
                const float reach = speed * std::sqrt(Uniform(0.35f, 1.0f));
                spark.x = rocket.x;
                spark.y = rocket.y;
                spark.vx = std::cos(angle) * reach + rocket.vx * 0.2f;
                spark.vy = std::sin(angle) * reach + rocket.vy * 0.2f;
                spark.life = Uniform(1200.0f, 1800.0f);
                spark.drag = 1.2f;
                spark.colour = i % 3 == 0 ? second : first;
                spark.twinkles = true;
                spark.trailMax = 4;
                m_born.push_back(spark);
            }
            break;
        }
        case FireworksStyle::Willow: {
            const int count = static_cast<int>(Uniform(130.0f, 180.0f));
            const uint32_t colour = kWillowColours[NextRandom() % kWillowColours.size()];
            const float speed = Uniform(270.0f, 330.0f) * scale;
            for (int i = 0; i < count; ++i) {
                Spark spark;
                const float angle = Uniform(0.0f, 2.0f * kPi);
                const float reach = speed * Uniform(0.7f, 1.0f);
                spark.x = rocket.x;
                spark.y = rocket.y;
                spark.vx = std::cos(angle) * reach;
                spark.vy = std::sin(angle) * reach - 30.0f * scale;
                spark.life = Uniform(2000.0f, 2800.0f);
                // The strong drag levels the fall off near gravity / drag, 260 / 1.9 or about 137
                // pixels per second at scale 1, which makes the sparks hang.
                spark.drag = 1.9f;
                spark.colour = colour;
                spark.trailMax = Spark::kTrailCapacity;
                m_born.push_back(spark);
            }
            break;
        }
        case FireworksStyle::Ring: {
            const int count = static_cast<int>(Uniform(90.0f, 120.0f));
            const auto& colours = kRingColours[NextRandom() % kRingColours.size()];
            const float speed = Uniform(300.0f, 360.0f) * scale;
            // Squashes the circle into an ellipse, which is then rotated by `turn`. Half a circle
            // of turn is enough, as an ellipse looks the same after 180 degrees.
            const float tilt = Uniform(0.35f, 1.0f);
            const float turn = Uniform(0.0f, kPi);
            const float start = Uniform(0.0f, 2.0f * kPi);
            for (int i = 0; i < count; ++i) {
                Spark spark;
                const float angle = start + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
                const float ax = std::cos(angle) * speed;
                const float ay = std::sin(angle) * speed * tilt;
                spark.x = rocket.x;
                spark.y = rocket.y;
                spark.vx = ax * std::cos(turn) - ay * std::sin(turn);
                spark.vy = ax * std::sin(turn) + ay * std::cos(turn);
                spark.life = Uniform(1100.0f, 1400.0f);
                spark.drag = 1.1f;
                spark.colour = colours[static_cast<size_t>(i % 2)];
                spark.trailMax = 5;
                m_born.push_back(spark);
            }
            const int stars = static_cast<int>(Uniform(8.0f, 12.0f));
            for (int i = 0; i < stars; ++i) {
                Spark star;
                const float angle = Uniform(0.0f, 2.0f * kPi);
                const float reach = speed * Uniform(0.3f, 0.55f);
                star.x = rocket.x;
                star.y = rocket.y;
                star.vx = std::cos(angle) * reach;
                star.vy = std::sin(angle) * reach;
                // Shorter than the 1100 ms or more of the ring's own sparks, so the stars normally
                // split while the ring is still visible.
                star.life = Uniform(650.0f, 900.0f);
                star.drag = 0.9f;
                star.colour = 0xFFFFFF;
                star.splits = true;
                star.trailMax = 3;
                m_born.push_back(star);
            }
            break;
        }
    }
}

// Sends out eight sparks about 45 degrees apart, each shifted by up to 0.2 radians. They don't
// carry `splits` themselves, so the chain ends here.
void FireworksSimulation::Split(const Spark& star) {
    const float speed = 90.0f * Scale();
    for (int i = 0; i < 8; ++i) {
        Spark spark;
        const float angle = kPi * 0.25f * static_cast<float>(i) + Uniform(-0.2f, 0.2f);
        spark.x = star.x;
        spark.y = star.y;
        spark.vx = std::cos(angle) * speed + star.vx * 0.3f;
        spark.vy = std::sin(angle) * speed + star.vy * 0.3f;
        spark.life = Uniform(350.0f, 550.0f);
        spark.drag = 1.5f;
        spark.colour = 0xFFF4C0;
        spark.twinkles = true;
        spark.trailMax = 2;
        m_born.push_back(spark);
    }
}

void FireworksSimulation::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // The ratios need the old size, so they are taken before it is overwritten. From 1920 to 960
    // wide, x = 800 becomes 400 and the horizontal speed halves as well.
    const float sx = static_cast<float>(width) / static_cast<float>(m_width);
    const float sy = static_cast<float>(height) / static_cast<float>(m_height);
    m_width = width;
    m_height = height;
    std::vector<Spark> kept;
    kept.reserve(m_sparks.size());
    for (Spark spark : m_sparks) {
        spark.x *= sx;
        spark.y *= sy;
        spark.vx *= sx;
        spark.vy *= sy;
        for (int i = 0; i < Spark::kTrailCapacity; ++i) {
            spark.trail[static_cast<size_t>(2 * i)] *= sx;
            spark.trail[static_cast<size_t>(2 * i + 1)] *= sy;
        }
        if (spark.x < 0.0f || spark.x >= static_cast<float>(width) || spark.y < 0.0f ||
            spark.y >= static_cast<float>(height))
            continue;
        kept.push_back(spark);
    }
    m_sparks.swap(kept);
}

float FireworksSimulation::Brightness(const Spark& spark) const {
    if (spark.rocket) return 1.0f;
    // A spark without a life counts as fully aged and is invisible, which also avoids a division
    // by zero. Halfway through its life a spark still has 1 - 0.25 = 0.75.
    const float progress = spark.life > 0.0f ? std::clamp(spark.age / spark.life, 0.0f, 1.0f) : 1.0f;
    // Bright for most of its life, then quickly gone.
    float brightness = 1.0f - progress * progress;
    if (spark.twinkles && progress > 0.35f) {
        // A steady pattern per spark and frame pair, so the same show twinkles the same way.
        uint64_t state = (static_cast<uint64_t>(spark.id) << 32) | (m_frame / 2);
        // About 80 of 256 draws, or 31 %, dim the spark to a fifth. The state is local, so asking
        // for the brightness never disturbs the show's own random sequence.
        if ((SplitMix(state) & 0xFF) < 80) brightness *= 0.2f;
    }
    return brightness;
}

FireworksSimulation::Box FireworksSimulation::Bounds(int margin) const {
    if (m_sparks.empty()) return {};
    float left = m_sparks.front().x, right = left;
    float top = m_sparks.front().y, bottom = top;
    for (const Spark& spark : m_sparks) {
        left = std::min(left, spark.x);
        right = std::max(right, spark.x);
        top = std::min(top, spark.y);
        bottom = std::max(bottom, spark.y);
        for (int i = 0; i < spark.trailLength; ++i) {
            const float x = spark.trail[static_cast<size_t>(2 * i)];
            const float y = spark.trail[static_cast<size_t>(2 * i + 1)];
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // The extra 1 makes the last pixel count: x from 10.4 to 20.6 with a margin of 2 gives left 8
    // and width 16, columns 8 to 23. The box isn't clipped to the stage, so left and top can be
    // negative.
    Box box;
    box.left = static_cast<int>(std::floor(left)) - margin;
    box.top = static_cast<int>(std::floor(top)) - margin;
    box.width = static_cast<int>(std::ceil(right)) + margin + 1 - box.left;
    box.height = static_cast<int>(std::ceil(bottom)) + margin + 1 - box.top;
    return box;
}

}  // namespace korvani
