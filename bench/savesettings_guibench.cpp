// The settings panel's save of a full setup (eight tiers, every key of the panel) into a
// configuration file that holds an event's other settings too. BM_PanelSave is the save button
// as it is (target: under 20 ms a save); BM_SingleWrites is the baseline measured in the same run:
// the same keys and values stored the old way, one atomic replace of the file for each key. Every
// round changes every value, so no write is skipped as unchanged.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchData.h"
#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/SettingsModel.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "settings/SettingsPanel.h"

namespace korvani {
namespace {

using Clock = std::chrono::steady_clock;

bench::ScratchDir& Dir() {
    static bench::ScratchDir dir{"korvani_savesettings_bench"};
    return dir;
}

// Both benchmarks use this one path, which is why each starts by calling WriteEventFile.
std::filesystem::path ConfigFile() {
    return Dir().Path() / "peizhi.a";
}

// What the operator typed for round `round`: every value differs from the round before.
void FillModel(SettingsModel& model, int round) {
    // Rounds alternate between r = 1 and r = 0, which is enough to make each value differ from the
    // one before. For tier 3 an odd round gives quota 10, 4 per draw and 5 columns; an even round
    // gives 9, 3 and 4.
    const int r = round % 2;
    const std::string suffix = std::to_string(r);
    for (int k = 1; k <= kTierCount; ++k) {
        TierFields& tier = model.tiers[static_cast<size_t>(k - 1)];
        tier.name = Gbk("奖品") + std::to_string(k) + suffix;
        tier.quota = std::to_string(k * 3 + r);
        tier.perDraw = std::to_string(k + r);
        tier.columns = std::to_string(k % 4 + 1 + r);
    }
    model.rollSpeed = std::to_string(30 + r);
    model.autoStopSeconds = std::to_string(r);
    model.fireworksSeconds = std::to_string(4 + r);
    model.pictureWidth = std::to_string(270 + r);
    model.pictureHeight = std::to_string(220 + r);
    model.allowRepeat = r == 1;
    model.winnerPrefix = Gbk("恭喜：") + suffix;
    model.tierHint = Gbk("选择奖项等级：") + suffix;
}

// The event's file before the save: titles, fonts, places, sizes and counts beside the panel's keys.
void WriteEventFile() {
    // Removing the old file first keeps the keys saved by an earlier benchmark out of this one's
    // starting state.
    std::filesystem::remove(ConfigFile());
    IniFile ini(ConfigFile());
    std::vector<std::string> texts;
    std::vector<IniFile::Setting> settings;
    // Collects the setting with its value left blank and keeps the text in texts under the same
    // index, so the two vectors must grow together.
    const auto add = [&](std::string_view section, std::string_view key, std::string value) {
        texts.push_back(std::move(value));
        settings.push_back({section, key, {}});
    };
    add(kSectionZbt, kMainTitleKey, Gbk("某某公司现场抽奖仪式"));
    add(kSectionZbt, kSubtitleKey, Gbk("某某公司现场抽奖仪式"));
    add(kSectionZbt, WindowModeKey(), FullScreenText());
    add(kSectionZbt, kPasswordKey, "0123456789abcdef");
    for (FontTarget target :
         {FontTarget::MainTitle, FontTarget::Subtitle, FontTarget::Winner, FontTarget::Congratulation}) {
        add(kSectionYanse, FontFaceKey(target), Gbk("宋体"));
        add(kSectionYanse, FontSizeKey(target), "36");
        add(kSectionYanse, FontColourKey(target), "65535");
    }
    for (int i = 0; i < kStageElementCount; ++i) {
        add(kSectionZweizhi, PlaceLeftKey(static_cast<StageElement>(i)), std::to_string(40 * i));
        add(kSectionZweizhi, PlaceTopKey(static_cast<StageElement>(i)), std::to_string(30 * i));
    }
    add(kSectionWeizhi, ScreenWidthKey(), "1920");
    add(kSectionWeizhi, ScreenHeightKey(), "1080");
    for (int k = 1; k <= kTierCount; ++k) add(kSectionJindu, DrawnCountKey(k), "0");
    // Values are attached only now that texts has stopped growing. Growth can move the strings,
    // and a view taken earlier would then point at freed memory.
    for (size_t i = 0; i < settings.size(); ++i) settings[i].value = texts[i];
    ini.WriteSettings(settings);
}

// The panel's keys as the save button stored them before: one WriteSetting, one replace, each.
bool SaveOneByOne(IniFile& ini, const SettingsModel& model) {
    const auto tier = [&model](int k) -> const TierFields& {
        return model.tiers[static_cast<size_t>(k - 1)];
    };
    bool written = true;
    const auto write = [&](std::string_view key, std::string_view value) {
        // The write stands to the left of &&, so it is carried out even after an earlier one has
        // failed. With the operands swapped, the first failure would skip the remaining writes and
        // make the baseline look faster than it is.
        written = ini.WriteSetting(kSectionZbt, key, value) && written;
    };
    // Eight single keys and four for each tier make 40 separate writes at eight tiers, all in the
    // same section.
    write(AutoStopKey(), model.autoStopSeconds);
    for (int k = 1; k <= kTierCount; ++k) write(TierQuotaKey(k), tier(k).quota);
    write(RollSpeedKey(), model.rollSpeed);
    for (int k = 1; k <= kTierCount; ++k) write(TierNameKey(k), tier(k).name);
    for (int k = 1; k <= kTierCount; ++k) write(TierPerDrawKey(k), tier(k).perDraw);
    write(AllowRepeatKey(), FlagText(model.allowRepeat));
    write(PictureWidthKey(), model.pictureWidth);
    write(PictureHeightKey(), model.pictureHeight);
    for (int k = 1; k <= kTierCount; ++k) write(ColumnsKey(k), tier(k).columns);
    write(FireworksKey(), model.fireworksSeconds);
    write(WinnerPrefixKey(), model.winnerPrefix);
    write(TierHintKey(), model.tierHint);
    return written;
}

// Average milliseconds per save; zero means the benchmark has not run. BM_PanelSave reads the
// first to work out its ratio, so BM_SingleWrites has to stay registered ahead of it.
double g_singleMs = 0;
double g_panelMs = 0;

void BM_SingleWrites(benchmark::State& state) {
    WriteEventFile();
    IniFile ini(ConfigFile());
    SettingsModel model;
    int round = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        // Filling the model happens before the clock starts. The counter begins at 1 here and
        // doubles as the number of saves the total is divided by.
        FillModel(model, ++round);
        const auto start = Clock::now();
        if (!SaveOneByOne(ini, model)) state.SkipWithError("a write failed");
        spent += Clock::now() - start;
    }
    g_singleMs = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(round);
    state.counters["per_save_ms"] = g_singleMs;
}
BENCHMARK(BM_SingleWrites)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_PanelSave(benchmark::State& state) {
    WriteEventFile();
    IniFile ini(ConfigFile());
    SettingsModel model;
    ScriptedMessageBox messages;
    ScriptedFileChooser files;
    // Declared after the model, the file and the two scripted dialogs, so it is destroyed before
    // them; a panel it owns as Qt parent goes while the objects it was given still exist.
    QWidget stage;
    auto* panel = new SettingsPanel(model, ini, Dir().Path(), messages, files, {}, &stage);
    // Success is recognised by this text, so it must match the panel's closing message exactly;
    // rewording that message makes this benchmark report failures.
    const QString done = QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！");
    int round = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        FillModel(model, ++round);
        // The panel is opened after the model has been filled and before the clock starts, so the
        // time covers the save alone.
        panel->OpenSettingsPanel();
        const auto start = Clock::now();
        panel->SaveSettingsPanel();
        spent += Clock::now() - start;
        // Looks at the latest recorded message only, and relies on the save having shown at least
        // one.
        if (messages.calls.back().text != done) state.SkipWithError("the save failed");
    }
    g_panelMs = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(round);
    state.counters["per_save_ms"] = g_panelMs;
    // Left out when the baseline was filtered away, since there is nothing to divide by. A save of
    // 12 ms against 300 ms of single writes would show 0.04.
    if (g_singleMs > 0) state.counters["x_single_writes"] = g_panelMs / g_singleMs;
    state.SetLabel("target: under 20 ms a save");
}
BENCHMARK(BM_PanelSave)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvani

int main(int argc, char** argv) {
    using namespace korvani;
    // Has to come before QApplication, which picks its platform plugin when it is constructed. A
    // platform already set in the environment is kept, so the benchmark can still be run on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living application object, so it is created before the benchmarks run. It
    // also takes Qt's own options out of argv, which leaves the rest for the benchmark library to
    // check.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The summary compares the two averages, so it appears only when both benchmarks have run.
    if (g_panelMs > 0 && g_singleMs > 0) {
        std::printf(
            "\nSettings panel save of a full setup: %.2f ms = %.3f x the single writes (%.1f ms) "
            "(target: under 20 ms)\n",
            g_panelMs, g_panelMs / g_singleMs, g_singleMs);
    }
    benchmark::Shutdown();
    return 0;
}
