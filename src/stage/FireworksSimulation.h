#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvani {

// The three looks of the celebration, one of which is picked at every opening.
enum class FireworksStyle {
    Peony = 0,   // round shells of many colours that twinkle as they fade
    Willow = 1,  // golden shells whose sparks hang and droop with long trails
    Ring = 2,    // flat rings of two colours, with crackling stars that split once
};
inline constexpr int kFireworksStyleCount = 3;

// The style of one opening, each with the same chance. Neighbouring seeds (successive clock
// readings) give unrelated styles.
FireworksStyle PickFireworksStyle(uint32_t seed);

// One spark or rising rocket. Positions are stage pixels (origin top left, y down); the trail
// holds the last positions, newest first, `trailLength` of them valid.
struct Spark {
    static constexpr int kTrailCapacity = 8;
    float x = 0, y = 0;
    float vx = 0, vy = 0;  // pixels per second
    float age = 0;         // milliseconds since birth
    float life = 0;        // milliseconds it lives
    uint32_t colour = 0;   // 0xRRGGBB
    float drag = 0;        // share of the speed lost per second
    bool rocket = false;   // rises and bursts when its life ends
    bool splits = false;   // bursts once more into small stars when its life ends
    bool twinkles = false;
    int trailMax = 0;  // how many past positions it keeps
    uint32_t id = 0;
    int trailLength = 0;
    std::array<float, kTrailCapacity * 2> trail{};
};

// A deterministic particle show over a stage of the given size, lasting `durationMs`: rockets
// rise and burst into shells of sparks under gravity; no spark lives past the end, none is
// kept outside the stage, and never more than kMaxSparks live at once. The same seed, style and
// sequence of calls give the same sparks. Plain C++, so it runs and is tested without a screen.
class FireworksSimulation {
public:
    static constexpr size_t kMaxSparks = 3000;
    static constexpr int kStepMs = 16;  // fixed physics step; Advance runs as many as fit

    FireworksSimulation(FireworksStyle style, uint32_t seed, int width, int height, int32_t durationMs);

    // Moves the show on by `ms` milliseconds of wall time.
    void Advance(int32_t ms);
    // The stage changed size: places scale with it, and sparks now outside are dropped.
    void Resize(int width, int height);

    const std::vector<Spark>& Sparks() const { return m_sparks; }
    // How visible a spark is now, 0 .. 1: it fades as it ages and, for twinkling styles, flickers.
    float Brightness(const Spark& spark) const;
    // The smallest rectangle holding every live spark and its trail, grown by `margin`; empty
    // (width 0) when nothing lives.
    struct Box {
        int left = 0, top = 0, width = 0, height = 0;
    };
    Box Bounds(int margin) const;

    FireworksStyle Style() const { return m_style; }
    int32_t ElapsedMs() const { return m_elapsedMs; }
    int32_t DurationMs() const { return m_durationMs; }
    bool Finished() const { return m_elapsedMs >= m_durationMs && m_sparks.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    float Uniform(float low, float high);
    uint32_t NextRandom();
    void Step(float ms);
    void LaunchRocket();
    void Burst(const Spark& rocket);
    void Split(const Spark& star);
    void AddSpark(Spark spark);
    float Scale() const;
    float RemainingMs() const;

    FireworksStyle m_style;
    uint64_t m_random;
    int m_width;
    int m_height;
    int32_t m_durationMs;
    int32_t m_elapsedMs = 0;
    int32_t m_pendingMs = 0;
    float m_nextLaunchMs = 0;
    uint32_t m_nextId = 1;
    uint32_t m_frame = 0;
    std::vector<Spark> m_sparks;
    std::vector<Spark> m_born;  // sparks made during a step, joined after it
};

}  // namespace korvani
