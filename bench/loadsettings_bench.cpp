// LoadSettings on a configuration file that holds every key, as at the start of a full event.
// The figure to watch is per_call_us of BM_LoadSettings (target: well under 5 ms); x_read_file
// relates it to reading the same file once in the same run, so a slow machine shows as such.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/SettingsModel.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

using Clock = std::chrono::steady_clock;

std::string Line(std::string_view key, std::string_view value) {
    return std::string(key) + "=" + std::string(value) + "\r\n";
}

// Every section and key the program knows, with realistic values.
std::string FullConfig(std::string_view windowModeLine) {
    std::string text = "[zbt]\r\n";
    for (int k = 1; k <= kTierCount; ++k) {
        text += Line(TierQuotaKey(k), std::to_string(k * 3));
        text += Line(TierNameKey(k), Gbk("奖品") + std::to_string(k));
        text += Line(TierPerDrawKey(k), std::to_string(k));
        text += Line(ColumnsKey(k), std::to_string(k % 4 + 1));
    }
    text += Line(kMainTitleKey, Gbk("某某公司现场抽奖仪式"));
    text += Line(kSubtitleKey, Gbk("某某公司现场抽奖仪式"));
    text += std::string(windowModeLine) + "\r\n";
    text += Line(RollSpeedKey(), "30") + Line(AutoStopKey(), "0") + Line(FireworksKey(), "4");
    text += Line(AllowRepeatKey(), FalseText()) + Line(HideButtonsKey(), FalseText());
    text += Line(NoEffectsKey(), FalseText()) + Line(MaskOnKey(), TrueText());
    text += Line(MaskFromKey(), "4") + Line(MaskToKey(), "7") + Line(MaskTextKey(), "****");
    text += Line(PictureWidthKey(), "270") + Line(PictureHeightKey(), "220");
    text += Line(WinnerPrefixKey(), Gbk("恭喜：")) + Line(TierHintKey(), Gbk("选择奖项等级："));
    text += Line(MusicKey(), TrueText()) + Line(WinnerAlignKey(), "1") + Line(ResultsAlignKey(), "1");
    text += Line(kResultsTitleKey, Gbk("抽奖结果")) + Line(kPasswordKey, "0123456789abcdef");
    text += "[yanse]\r\n" + Line(BackgroundColourKey(), "255");
    for (FontTarget target :
         {FontTarget::MainTitle, FontTarget::Subtitle, FontTarget::Winner, FontTarget::Congratulation}) {
        text += Line(FontFaceKey(target), Gbk("宋体")) + Line(FontSizeKey(target), "36");
        text += Line(FontColourKey(target), "65535");
    }
    text += Line(ResultsFontFaceKey(), Gbk("宋体")) + Line(ResultsFontSizeKey(), "14");
    text += Line(ResultsFontColourKey(), "0") + Line(ResultsTitleFontFaceKey(), Gbk("黑体"));
    text += Line(ResultsTitleFontSizeKey(), "24") + Line(ResultsTitleFontColourKey(), "0");
    text += Line(ResultsBackgroundKey(), "16777215");
    text += "[zweizhi]\r\n";
    for (int i = 0; i < kStageElementCount; ++i) {
        const auto element = static_cast<StageElement>(i);
        text += Line(PlaceLeftKey(element), std::to_string(40 * i)) +
                Line(PlaceTopKey(element), std::to_string(30 * i));
    }
    text += "[weizhi]\r\n" + Line(ScreenWidthKey(), "1920") + Line(ScreenHeightKey(), "1080");
    text += Line(WindowWidthKey(), "1900") + Line(WindowHeightKey(), "1060");
    text += "[jindu]\r\n";
    for (int k = 1; k <= kTierCount; ++k) text += Line(DrawnCountKey(k), std::to_string(k));
    return text;
}

class BenchDir {
public:
    BenchDir()
        : m_dir(std::filesystem::temp_directory_path() / ("korvani_bench_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_dir);
    }
    ~BenchDir() { std::filesystem::remove_all(m_dir); }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::filesystem::path File() const { return m_dir / "peizhi.a"; }

private:
    std::filesystem::path m_dir;
};

double MicrosecondsPerRead(const std::filesystem::path& file) {
    constexpr int kReads = 200;
    const auto start = Clock::now();
    for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(ReadWholeFile(file));
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kReads;
}

// The running program: one IniFile for the whole run; the stored window mode is already in the
// form that LoadSettings writes back.
void BM_LoadSettings(benchmark::State& state) {
    BenchDir dir;
    WriteFileAtomic(dir.File(), FullConfig(std::string(WindowModeKey()) + "=" + FullScreenText()));
    const double baseline = MicrosecondsPerRead(dir.File());
    IniFile ini(dir.File());
    int64_t calls = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        SettingsModel model;
        LoadSettings(ini, model);
        benchmark::DoNotOptimize(model);
        ++calls;
    }
    const double perCall = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
    state.counters["per_call_us"] = perCall;
    state.counters["read_file_us"] = baseline;
    state.counters["x_read_file"] = perCall / baseline;
    state.SetLabel("target: well under 5000 us per call");
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

// The first start after the file was edited elsewhere: a fresh IniFile parses the file, and the
// window-mode line is in a form that must be rewritten, so each call also replaces the file.
void BM_LoadSettingsWithRewrite(benchmark::State& state) {
    BenchDir dir;
    const std::string original = FullConfig(std::string(WindowModeKey()) + " = " + FullScreenText());
    int64_t calls = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        WriteFileAtomic(dir.File(), original);
        state.ResumeTiming();
        const auto start = Clock::now();
        IniFile ini(dir.File());
        SettingsModel model;
        LoadSettings(ini, model);
        benchmark::DoNotOptimize(model);
        spent += Clock::now() - start;
        ++calls;
    }
    state.counters["per_call_us"] = std::chrono::duration<double, std::micro>(spent).count() / calls;
    state.SetLabel("includes one atomic replace with fsync");
}
BENCHMARK(BM_LoadSettingsWithRewrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvani

BENCHMARK_MAIN();
