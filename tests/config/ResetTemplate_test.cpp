/*
 * Compares the settings text that a reset produces with exact expected bytes, first as a string
 * and then as a file in a temporary folder. The tests share one set of sample fields, so the
 * sample values and the expected texts have to change together. After a successful write the file
 * is read in two ways: as raw bytes, which fixes the order and the line ends, and through IniFile,
 * which shows what a later start would get.
 */
#include "config/ResetTemplate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TempDirFixture.h"
#include "config/IniFile.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// Two named tiers, the rest as a fresh panel leaves them.
ResetFields SampleFields() {
    ResetFields fields;
    fields.tiers[0] = {Gbk("特等奖"), "1", "1", "1", {}};
    // The output shows the order of the values: name, 10 winners, 5 per draw, 2 columns. Three
    // different numbers make a swap visible, which the three ones of the first tier could not.
    fields.tiers[1] = {Gbk("一等奖"), "10", "5", "2", {}};
    fields.mainTitle = Gbk("年会抽奖");
    fields.subtitle = Gbk("二〇二四");
    fields.rollSpeed = "30";
    fields.allowRepeat = true;
    fields.pictureWidth = "270";
    fields.pictureHeight = "220";
    fields.hideButtons = false;
    fields.maskOn = true;
    fields.maskFrom = "4";
    fields.maskTo = "7";
    fields.maskText = "****";
    return fields;
}

// Splits at CR LF alone, so a bare LF stays inside its line. The text after the last break is
// pushed even when empty: "a\r\n" gives two elements and "" gives one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (true) {
        const size_t end = text.find("\r\n", begin);
        lines.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return lines;
        begin = end + 2;
    }
}

TEST(ResetTemplateTest, TheTemplateIsTwentySevenLinesInOrder) {
    const std::string text = ResetTemplateText(SampleFields());
    const std::string expected = Gbk(
        "[zbt]\r\n"
        "特等奖人数=1\r\n一等奖人数=10\r\n二等奖人数=\r\n三等奖人数=\r\n四等奖人数=\r\n五等奖人数=\r\n"
        "六等奖人数=\r\n七等奖人数=\r\n"
        "特等奖=特等奖\r\n一等奖=一等奖\r\n二等奖=\r\n三等奖=\r\n四等奖=\r\n五等奖=\r\n六等奖=\r\n七等奖=\r\n"
        "特等奖一次抽取人数=1\r\n一等奖一次抽取人数=5\r\n二等奖一次抽取人数=1\r\n三等奖一次抽取人数=1\r\n"
        "四等奖一次抽取人数=1\r\n五等奖一次抽取人数=1\r\n六等奖一次抽取人数=1\r\n七等奖一次抽取人数=1\r\n"
        "zbt=年会抽奖\r\nfbt=二〇二四");
    EXPECT_EQ(text, expected);
    // One section line, three groups of eight tier lines and two titles: 1 + 24 + 2 = 27. The text
    // ends without a line break, so Lines adds no empty element.
    EXPECT_EQ(Lines(text).size(), 27u);
}

class ResetConfigTest : public TempDirFixture {};

TEST_F(ResetConfigTest, TheKeysFollowTheTemplateInSectionZbt) {
    const auto file = m_dir / "peizhi.a";
    CrashAtDurableStepForTesting(0);
    ASSERT_TRUE(WriteResetConfig(file, SampleFields()));
    // The template, then the keys after it in one more replace.
    EXPECT_EQ(DurableStepsForTesting(), 2 * 3u);
    const std::string bytes = FileBytes(file);
    // The keys begin with CR LF because the template ends without one; otherwise the first key
    // would run into the subtitle.
    const std::string keys =
        Gbk("\r\n滚动速度=30\r\n是否允许重复=真\r\n奖品图片宽=270\r\n奖品图片高=220\r\n不显示按钮=假\r\n"
            "屏蔽启用=真\r\n屏蔽左=4\r\n屏蔽右=7\r\n屏蔽字符=****\r\n"
            "列1=1\r\n列2=2\r\n列3=1\r\n列4=1\r\n列5=1\r\n列6=1\r\n列7=1\r\n列8=1\r\n");
    EXPECT_EQ(bytes, ResetTemplateText(SampleFields()) + keys);
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_GE(lines.size(), 27u);
    EXPECT_EQ(lines[0], "[zbt]");
    EXPECT_EQ(lines[1].rfind(Gbk("特等奖人数="), 0), 0u);
    EXPECT_EQ(lines[26].rfind("fbt=", 0), 0u);
    // Read back as the next start reads it.
    IniFile ini(file);
    EXPECT_EQ(ini.ReadSetting("zbt", Gbk("一等奖人数")), "10");
    EXPECT_EQ(ini.ReadSetting("zbt", Gbk("列2")), "2");
    EXPECT_EQ(ini.ReadSetting("zbt", "zbt"), Gbk("年会抽奖"));
    // A reset writes no label positions, and a key in a section the file does not have reads as
    // empty text.
    EXPECT_EQ(ini.ReadSetting("zweizhi", Gbk("标签1左边")), "");
}

TEST_F(ResetConfigTest, TitlesAreWrittenAsTheyStand) {
    struct Case {
        const char* what;
        std::string title;
        std::string readBack;
    };
    const std::string longTitle(10000, 'A');
    const Case cases[] = {
        {"a line break cuts the title", Gbk("上半\r\n下半"), Gbk("上半")},
        {"a bare LF too", Gbk("上半\n下半"), Gbk("上半")},
        {"10,000 characters read back whole", longTitle, longTitle},
        {"an empty title stays empty", "", ""},
        {"blanks around the title are not kept on reading", "  T  ", "T"},
    };
    // Each case writes over the file of the case before, so a reset must also replace content that
    // is longer than its own, as after the title of 10,000 characters.
    for (const Case& c : cases) {
        ResetFields fields = SampleFields();
        fields.mainTitle = c.title;
        const auto file = m_dir / "peizhi.a";
        ASSERT_TRUE(WriteResetConfig(file, fields)) << c.what;
        IniFile ini(file);
        EXPECT_EQ(ini.ReadSetting("zbt", "zbt"), c.readBack) << c.what;
        // The rest of the file is unharmed by the title.
        EXPECT_EQ(ini.ReadSetting("zbt", "fbt"), Gbk("二〇二四")) << c.what;
        EXPECT_EQ(ini.ReadSetting("zbt", Gbk("列8")), "1") << c.what;
        // Compared with the template text for this very title: what the reading side cuts or trims
        // is still on disk as the template gave it.
        EXPECT_NE(FileBytes(file).find(ResetTemplateText(fields)), std::string::npos) << c.what;
    }
}

TEST_F(ResetConfigTest, AFileThatCannotBeWrittenIsReported) {
    // A folder where the file should go stands for any place that cannot be written.
    std::filesystem::create_directory(m_dir / "peizhi.a");
    EXPECT_FALSE(WriteResetConfig(m_dir / "peizhi.a", SampleFields()));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "peizhi.a"));
}

}  // namespace
}  // namespace korvani
