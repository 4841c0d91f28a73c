/*
 * Checks how LoadSettings turns an ini file into a SettingsModel, and what it writes back. Most
 * tests put GBK text into a file in the fixture's directory, open an IniFile on it, load a new
 * model and compare its fields. Numeric settings are largely kept as the text that was read, so
 * the expected values are mostly strings. The cases pin down which value wins when a key is
 * absent, empty or unreadable, and that differs from key to key: some fall back to a default, some
 * become empty text or 0, and some are ignored because another key of their group is not set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TempDirFixture.h"
#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// The files below spell every key out literally (not through the key table), so a misspelt key
// in the program shows up here.
class LoadSettingsTest : public TempDirFixture {
protected:
    std::filesystem::path File() const { return m_dir / "peizhi.a"; }

    // Loads a fresh model from a file made of the given UTF-8 lines.
    SettingsModel Load(std::initializer_list<std::string_view> lines) {
        SetFile(File(), GbkLines(lines));
        return LoadFile();
    }
    // Reads whatever is on disk now, so a test that needs a file must set it first. The IniFile is
    // gone when this returns, and tests that check the written bytes read the file only after
    // that.
    SettingsModel LoadFile() {
        IniFile ini(File());
        SettingsModel model;
        LoadSettings(ini, model);
        return model;
    }
};

// Loading replaces the names a new model starts with, so without a file the tier names end up
// empty, while the other fields get their usual defaults. The window mode is the one setting
// stored at once, which creates the file with its section header.
TEST_F(LoadSettingsTest, WithoutAFileTheDefaultsApplyAndOnlyTheWindowModeIsWritten) {
    const SettingsModel model = LoadFile();
    EXPECT_EQ(FileBytes(File()), Gbk("[zbt]\r\n界面大小=全屏\r\n"));

    EXPECT_EQ(model.windowMode, WindowMode::FullScreen);
    for (const TierFields& tier : model.tiers) {
        EXPECT_EQ(tier.name, "");  // no tier can be chosen
        EXPECT_EQ(tier.quota, "");
        EXPECT_EQ(tier.perDraw, "1");
        EXPECT_EQ(tier.columns, "1");
    }
    EXPECT_EQ(model.rollDelay, 30);
    EXPECT_EQ(model.rollSpeed, "30");
    EXPECT_EQ(model.autoStopSeconds, "0");
    EXPECT_EQ(model.fireworksSeconds, "4");
    EXPECT_EQ(model.maskFrom, "4");
    EXPECT_EQ(model.maskTo, "7");
    EXPECT_EQ(model.maskText, "****");
    EXPECT_EQ(model.pictureWidth, "270");
    EXPECT_EQ(model.pictureHeight, "220");
    EXPECT_FALSE(model.pictureSizeSaved);
    EXPECT_EQ(model.winnerPrefix, Gbk("恭喜："));
    EXPECT_EQ(model.tierHint, Gbk("选择奖项等级："));
    EXPECT_TRUE(model.musicOn);
    EXPECT_FALSE(model.noEffects || model.allowRepeat || model.hideButtons || model.maskOn);
    EXPECT_FALSE(model.backgroundColour.has_value());
    for (const auto& font : model.fonts) EXPECT_FALSE(font.has_value());
}

// The counterpart of the test above: these names exist only until LoadSettings runs. The two hint
// texts are the same before and after loading an empty file.
TEST_F(LoadSettingsTest, DesignValuesBeforeLoading) {
    const SettingsModel model;
    const std::vector<std::string_view> names = {"特等奖", "一等奖", "二等奖", "三等奖",
                                                 "四等奖", "五等奖", "六等奖", "七等奖"};
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(model.tiers[i].name, Gbk(names[i]));
    EXPECT_EQ(model.winnerPrefix, Gbk("恭喜："));
    EXPECT_EQ(model.tierHint, Gbk("选择奖项等级："));
}

TEST_F(LoadSettingsTest, WindowModeIsReadAndWrittenBack) {
    struct Case {
        std::string_view stored;
        WindowMode mode;
        std::string_view written;
    };
    // Only the exact text 窗口, after blanks around it are dropped, selects Windowed; anything else,
    // the empty value included, means FullScreen. The mode is then written back in its standard
    // spelling, so an unknown word such as window is replaced in the file by 全屏.
    for (const Case& c : std::vector<Case>{{"界面大小=窗口", WindowMode::Windowed, "界面大小=窗口"},
                                           {"界面大小 =  窗口 ", WindowMode::Windowed, "界面大小=窗口"},
                                           {"界面大小=全屏", WindowMode::FullScreen, "界面大小=全屏"},
                                           {"界面大小=window", WindowMode::FullScreen, "界面大小=全屏"},
                                           {"界面大小=", WindowMode::FullScreen, "界面大小=全屏"}}) {
        SCOPED_TRACE(std::string(c.stored));
        const SettingsModel model = Load({"[zbt]", c.stored, "zbt=T"});
        EXPECT_EQ(model.windowMode, c.mode);
        // Comparing the whole file shows that the line is replaced in place, not added a second
        // time, and that the zbt=T line after it survives.
        EXPECT_EQ(FileBytes(File()), GbkLines({"[zbt]", c.written, "zbt=T"}));
    }
}

TEST_F(LoadSettingsTest, GroupsAreReadOnlyWhenTheirFirstKeyHoldsAValue) {
    // Each group here lacks a value for its first key: 列1 is present but empty, and 屏蔽左, 特等奖一次抽取人数
    // and 奖品图片宽 are absent. The later keys, such as 列2=3, are therefore ignored and the whole
    // group keeps its defaults.
    SettingsModel model =
        Load({"[zbt]", "列1=", "列2=3", "屏蔽右=9", "屏蔽字符=##", "一等奖一次抽取人数=5", "奖品图片高=500"});
    for (const TierFields& tier : model.tiers) {
        EXPECT_EQ(tier.columns, "1");
        EXPECT_EQ(tier.perDraw, "1");
    }
    EXPECT_EQ(model.maskFrom, "4");
    EXPECT_EQ(model.maskTo, "7");
    EXPECT_EQ(model.maskText, "****");
    EXPECT_EQ(model.pictureHeight, "220");
    EXPECT_FALSE(model.pictureSizeSaved);

    // With the first key present, every key of the group is taken, missing ones as empty text.
    model = Load({"[zbt]", "列1=2", "列8=4", "屏蔽左=2", "特等奖一次抽取人数=3", "七等奖一次抽取人数=6",
                  "奖品图片宽=300"});
    EXPECT_EQ(model.tiers[0].columns, "2");
    // Once 列1 holds a value, the default "1" no longer applies to the rest of the group, so the
    // absent 列2 gives empty text and not "1".
    EXPECT_EQ(model.tiers[1].columns, "");
    EXPECT_EQ(model.tiers[7].columns, "4");
    EXPECT_EQ(model.tiers[0].perDraw, "3");
    EXPECT_EQ(model.tiers[3].perDraw, "");
    EXPECT_EQ(model.tiers[7].perDraw, "6");
    EXPECT_EQ(model.maskFrom, "2");
    EXPECT_EQ(model.maskTo, "");
    EXPECT_EQ(model.maskText, "");
    EXPECT_EQ(model.pictureWidth, "300");
    EXPECT_EQ(model.pictureHeight, "");
    EXPECT_TRUE(model.pictureSizeSaved);
}

// The word null is how a file asks for an empty hint, since an empty value already means the
// default. The match is case-sensitive, so NULL is shown as it stands, but surrounding blanks are
// dropped first.
TEST_F(LoadSettingsTest, HintTextsFollowTheNullRule) {
    struct Case {
        std::optional<std::string_view> line;  // nothing: key absent
        std::string_view expected;
    };
    for (const Case& c : std::vector<Case>{{"null", ""},
                                           {std::nullopt, "恭喜："},
                                           {"", "恭喜："},
                                           {"NULL", "NULL"},
                                           {" null ", ""},
                                           {"好运：", "好运："}}) {
        SCOPED_TRACE(std::string(c.line.value_or("<absent>")));
        // For the absent case an unrelated key takes the place of the line, so that the same Load
        // call serves every row.
        const std::string prefixLine = c.line ? "中奖提示=" + std::string(*c.line) : "x=1";
        const std::string hintLine = c.line ? "抽奖等级提示=" + std::string(*c.line) : "y=1";
        const SettingsModel model = Load({"[zbt]", prefixLine, hintLine});
        EXPECT_EQ(model.winnerPrefix, c.expected == "恭喜：" ? Gbk("恭喜：") : Gbk(c.expected));
        // In the table 恭喜： stands for "the default of this key", and the tier hint has another
        // default than the winner prefix, so it is swapped in here.
        EXPECT_EQ(model.tierHint, c.expected == "恭喜：" ? Gbk("选择奖项等级：") : Gbk(c.expected));
    }
}

TEST_F(LoadSettingsTest, FlagsAreTrueOnlyForTheTrueText) {
    struct Case {
        std::optional<std::string_view> value;
        bool on;
        bool musicOn;
    };
    // The two columns differ because the defaults differ. Four flags are on only for 真, whereas
    // the music is off only for 假, so a value such as 1 leaves the four flags off and the music
    // on.
    for (const Case& c : std::vector<Case>{{"真", true, true},
                                           {"假", false, false},
                                           {"1", false, true},
                                           {"true", false, true},
                                           {"", false, true},
                                           {" 真 ", true, true},
                                           {"真真", false, true},
                                           {std::nullopt, false, true}}) {
        SCOPED_TRACE(std::string(c.value.value_or("<absent>")));
        std::vector<std::string> lines = {"[zbt]"};
        if (c.value) {
            for (std::string_view key : {"是否允许重复", "不显示按钮", "禁用特效", "屏蔽启用", "背景音乐"}) {
                lines.push_back(std::string(key) + "=" + std::string(*c.value));
            }
        }
        // The number of lines varies with the row, which an initializer list cannot express, so
        // the file text is joined here instead of going through Load.
        std::string text;
        for (const std::string& line : lines) text += Gbk(line) + "\r\n";
        SetFile(File(), text);
        const SettingsModel model = LoadFile();
        EXPECT_EQ(model.allowRepeat, c.on);
        EXPECT_EQ(model.hideButtons, c.on);
        EXPECT_EQ(model.noEffects, c.on);
        EXPECT_EQ(model.maskOn, c.on);
        EXPECT_EQ(model.musicOn, c.musicOn);
    }
}

TEST_F(LoadSettingsTest, RollSpeedSetsTheDelayFromItsNumberAndKeepsItsText) {
    struct Case {
        std::optional<std::string_view> value;
        int32_t delay;
        std::string_view field;
    };
    // The number and the text are stored separately. Full-width digits count as digits, 15.9 is
    // cut to 15, a negative number is kept and text without a number gives 0; only an empty or
    // absent value brings the default 30 into both fields.
    for (const Case& c : std::vector<Case>{{"15", 15, "15"},
                                           {"３０", 30, "３０"},
                                           {"abc", 0, "abc"},
                                           {"15.9", 15, "15.9"},
                                           {"-7", -7, "-7"},
                                           {"", 30, "30"},
                                           {std::nullopt, 30, "30"}}) {
        SCOPED_TRACE(std::string(c.value.value_or("<absent>")));
        const std::string line = c.value ? "滚动速度=" + std::string(*c.value) : "x=1";
        const SettingsModel model = Load({"[zbt]", line});
        EXPECT_EQ(model.rollDelay, c.delay);
        EXPECT_EQ(model.rollSpeed, Gbk(c.field));
    }
    // A model that held another delay gets 30 when the key is absent.
    SetFile(File(), "");
    // LoadFile builds a new model each time, so it could not show that an old delay is
    // overwritten; the steps are spelled out here to start from 99.
    IniFile ini(File());
    SettingsModel model;
    model.rollDelay = 99;
    LoadSettings(ini, model);
    EXPECT_EQ(model.rollDelay, 30);
}

TEST_F(LoadSettingsTest, FontsNeedTheirColourKey) {
    // A font is taken only if its colour key holds a value. The main title has a face and a size
    // but no colour and so stays unset, while the winner has nothing but a colour and is set with
    // an empty face and size 0.
    const SettingsModel model = Load({"[yanse]", "主标题字体=黑体", "主标题字体大小=40", "副标题字体=幼圆",
                                      "副标题字体大小=20", "副标题字体颜色=65280", "中奖人字体颜色=-1",
                                      "恭喜字体=宋体", "恭喜字体大小=abc", "恭喜字体颜色=255"});
    EXPECT_FALSE(model.fonts[static_cast<size_t>(FontTarget::MainTitle)].has_value());

    const auto& subtitle = model.fonts[static_cast<size_t>(FontTarget::Subtitle)];
    // Must stop the test when it fails, because the lines below dereference the optional.
    ASSERT_TRUE(subtitle.has_value());
    EXPECT_EQ(subtitle->face, Gbk("幼圆"));
    EXPECT_EQ(subtitle->pointSize, 20);
    EXPECT_EQ(subtitle->colour, 65280u);

    const auto& winner = model.fonts[static_cast<size_t>(FontTarget::Winner)];
    ASSERT_TRUE(winner.has_value());
    EXPECT_EQ(winner->face, "");
    EXPECT_EQ(winner->pointSize, 0);
    // The stored -1 wraps to the unsigned 32-bit value with all bits set; it is not refused or
    // clamped to 0.
    EXPECT_EQ(winner->colour, 0xFFFFFFFFu);

    const auto& congratulation = model.fonts[static_cast<size_t>(FontTarget::Congratulation)];
    ASSERT_TRUE(congratulation.has_value());
    EXPECT_EQ(congratulation->face, Gbk("宋体"));
    EXPECT_EQ(congratulation->pointSize, 0);
    EXPECT_EQ(congratulation->colour, 255u);
}

TEST_F(LoadSettingsTest, BackgroundColourIsANumberWhenItHoldsAValue) {
    // An empty optional never equals a plain number, so this checks presence and value together.
    // Text that is no number, like blue, still counts as a value and gives 0, while an empty value
    // leaves the colour unset.
    EXPECT_EQ(Load({"[yanse]", "界面背景颜色=16777215"}).backgroundColour, 16777215u);
    EXPECT_EQ(Load({"[yanse]", "界面背景颜色=blue"}).backgroundColour, 0u);
    EXPECT_FALSE(Load({"[yanse]", "界面背景颜色="}).backgroundColour.has_value());
    // The key belongs to section yanse, not zbt.
    EXPECT_FALSE(Load({"[zbt]", "界面背景颜色=255"}).backgroundColour.has_value());
}

TEST_F(LoadSettingsTest, AFullFileFillsEveryField) {
    // The values are chosen to show mix-ups: tiers count from 1 to 8, font colours from 1 to 4,
    // and the flags, the music and the window mode are each the opposite of what an absent key
    // gives.
    const SettingsModel model = Load({
        "[zbt]",
        "特等奖人数=1",
        "一等奖人数=2",
        "二等奖人数=3",
        "三等奖人数=4",
        "四等奖人数=5",
        "五等奖人数=6",
        "六等奖人数=7",
        "七等奖人数=8",
        "特等奖=汽车",
        "一等奖=电脑",
        "二等奖=手机",
        "三等奖=相机",
        "四等奖=耳机",
        "五等奖=台灯",
        "六等奖=水杯",
        "七等奖=雨伞",
        "特等奖一次抽取人数=1",
        "一等奖一次抽取人数=2",
        "二等奖一次抽取人数=3",
        "三等奖一次抽取人数=4",
        "四等奖一次抽取人数=5",
        "五等奖一次抽取人数=6",
        "六等奖一次抽取人数=7",
        "七等奖一次抽取人数=8",
        "zbt=年会",
        "fbt=抽奖",
        "界面大小=窗口",
        "滚动速度=45",
        "自动停止=10",
        "烟花时间=6",
        "是否允许重复=真",
        "不显示按钮=真",
        "禁用特效=真",
        "屏蔽启用=真",
        "屏蔽左=2",
        "屏蔽右=5",
        "屏蔽字符=##",
        "奖品图片宽=320",
        "奖品图片高=240",
        "中奖提示=祝贺",
        "抽奖等级提示=奖项：",
        "背景音乐=假",
        "列1=1",
        "列2=2",
        "列3=3",
        "列4=4",
        "列5=5",
        "列6=6",
        "列7=7",
        "列8=8",
        "[yanse]",
        "界面背景颜色=128",
        "主标题字体=黑体",
        "主标题字体大小=40",
        "主标题字体颜色=1",
        "副标题字体=幼圆",
        "副标题字体大小=20",
        "副标题字体颜色=2",
        "中奖人字体=宋体",
        "中奖人字体大小=28",
        "中奖人字体颜色=3",
        "恭喜字体=楷体",
        "恭喜字体大小=36",
        "恭喜字体颜色=4",
    });
    const std::vector<std::string_view> names = {"汽车", "电脑", "手机", "相机",
                                                 "耳机", "台灯", "水杯", "雨伞"};
    // The list of names has eight entries and is indexed up to kTierCount, so a larger tier count
    // needs more names here and more lines in the file above.
    for (size_t i = 0; i < kTierCount; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(model.tiers[i].name, Gbk(names[i]));
        EXPECT_EQ(model.tiers[i].quota, number);
        EXPECT_EQ(model.tiers[i].perDraw, number);
        EXPECT_EQ(model.tiers[i].columns, number);
    }
    EXPECT_EQ(model.windowMode, WindowMode::Windowed);
    EXPECT_EQ(model.rollSpeed, "45");
    EXPECT_EQ(model.rollDelay, 45);
    EXPECT_EQ(model.autoStopSeconds, "10");
    EXPECT_EQ(model.fireworksSeconds, "6");
    EXPECT_TRUE(model.allowRepeat && model.hideButtons && model.noEffects && model.maskOn);
    EXPECT_EQ(model.maskFrom, "2");
    EXPECT_EQ(model.maskTo, "5");
    EXPECT_EQ(model.maskText, "##");
    EXPECT_EQ(model.pictureWidth, "320");
    EXPECT_EQ(model.pictureHeight, "240");
    EXPECT_EQ(model.winnerPrefix, Gbk("祝贺"));
    EXPECT_EQ(model.tierHint, Gbk("奖项："));
    EXPECT_FALSE(model.musicOn);
    EXPECT_EQ(model.backgroundColour, 128u);
    const std::vector<std::string_view> faces = {"黑体", "幼圆", "宋体", "楷体"};
    const std::vector<int32_t> sizes = {40, 20, 28, 36};
    // The index order is main title, subtitle, winner, congratulation, the order in which the keys
    // stand in the file; the colour is the index plus one.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(model.fonts[i].has_value());
        EXPECT_EQ(model.fonts[i]->face, Gbk(faces[i]));
        EXPECT_EQ(model.fonts[i]->pointSize, sizes[i]);
        EXPECT_EQ(model.fonts[i]->colour, i + 1);
    }
}

}  // namespace
}  // namespace korvani
