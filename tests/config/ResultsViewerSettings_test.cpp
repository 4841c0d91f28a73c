/*
 * Feeds small INI texts to ReadResultsViewerSettings and compares the result field by field, then
 * checks how a colour text becomes a 32-bit number. Each case replaces the file and opens a new
 * IniFile, so no value of one case reaches the next. The expected settings start from a default
 * object, so a case sets just what its text should change.
 */
#include "config/ResultsViewerSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TempDirFixture.h"
#include "config/IniFile.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

class ResultsViewerSettingsTest : public TempDirFixture {};

TEST_F(ResultsViewerSettingsTest, OpeningStepsReadEachStoredValueByItself) {
    struct Case {
        const char* name;
        std::string file;  // UTF-8 INI text
        ResultsViewerSettings expected;
    };
    ResultsViewerSettings none;
    ResultsViewerSettings right;
    right.align = TextAlign::Right;
    // The flag tells a stored alignment from the default one: a stored 0 or 2 sets it, while 5 and
    // 1.0 leave it unset.
    right.alignStored = true;
    ResultsViewerSettings left;
    left.align = TextAlign::Left;
    left.alignStored = true;
    ResultsViewerSettings fonts;
    fonts.text = {Gbk("楷体"), 24, 255u};
    // The text stores 60.9, so the fraction is dropped and not rounded. The title's face and
    // colour are not in the text and stay without a value.
    fonts.titleFont = {std::nullopt, 60, std::nullopt};
    fonts.background = 16711680u;
    ResultsViewerSettings titled;
    titled.title = Gbk("年会中奖名单");
    ResultsViewerSettings odd;
    // Sizes are held within limits: abc ends at the minimum and 100000 at the maximum. An
    // unreadable colour that is present counts as 0, unlike an empty one, which stays unset.
    odd.text = {std::nullopt, kMinViewerFontPoints, 0u};
    odd.titleFont = {std::nullopt, kMaxViewerFontPoints, 0xFFFFFFFFu};
    odd.background = 0u;

    const std::vector<Case> cases = {
        {"nothing stored", "", none},
        {"empty values",
         "[zbt]\r\ncjjgbt=\r\n查看对齐方式=\r\n[yanse]\r\n结果字体=\r\n结果字体大小=\r\n结果背景颜色=\r\n",
         none},
        {"alignment 2", "[zbt]\r\n查看对齐方式=2\r\n", right},
        {"alignment 0", "[zbt]\r\n查看对齐方式=0\r\n", left},
        {"alignment 5 keeps the design", "[zbt]\r\n查看对齐方式=5\r\n", none},
        {"alignment 1.0 is no stored value", "[zbt]\r\n查看对齐方式=1.0\r\n", none},
        {"fonts and colours",
         "[yanse]\r\n结果字体=楷体\r\n结果字体大小=24\r\n结果字体颜色=255\r\n结果标题字体大小=60.9\r\n"
         "结果背景颜色=16711680\r\n",
         fonts},
        {"cjjgbt", "[zbt]\r\ncjjgbt=年会中奖名单\r\n", titled},
        {"letters, negative and huge",
         "[yanse]\r\n结果字体大小=abc\r\n结果字体颜色=abc\r\n结果标题字体大小=100000\r\n结果标题字体颜色=-"
         "1\r\n"
         "结果背景颜色=1e300\r\n",
         odd},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = m_dir / "peizhi.a";
        SetFile(file, Gbk(c.file));
        IniFile ini(file);
        const ResultsViewerSettings got = ReadResultsViewerSettings(ini);
        const ResultsViewerSettings& want = c.expected;
        EXPECT_EQ(got.title, want.title) << c.name;
        EXPECT_EQ(got.align, want.align) << c.name;
        EXPECT_EQ(got.alignStored, want.alignStored) << c.name;
        // Pointers let one loop check both fonts without copying them.
        for (const auto& [g, w] :
             {std::pair{&got.text, &want.text}, std::pair{&got.titleFont, &want.titleFont}}) {
            EXPECT_EQ(g->face, w->face) << c.name;
            EXPECT_EQ(g->points, w->points) << c.name;
            EXPECT_EQ(g->colour, w->colour) << c.name;
        }
        EXPECT_EQ(got.background, want.background) << c.name;
    }
}

TEST(StoredColourTest, WrapsIntoThirtyTwoBits) {
    EXPECT_EQ(StoredColour("65535"), 65535u);
    EXPECT_EQ(StoredColour("-1"), 0xFFFFFFFFu);
    // The value is taken modulo 2^32: 4294967296 is 2^32 itself and leaves 0, while -1 becomes
    // 2^32 - 1.
    EXPECT_EQ(StoredColour("4294967296"), 0u);
    EXPECT_EQ(StoredColour("255.9"), 255u);
    EXPECT_EQ(StoredColour("red"), 0u);
}

}  // namespace
}  // namespace korvani
