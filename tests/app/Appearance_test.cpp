/*
 * The tests drive the stage window's appearance menu: titles, fonts, alignment, background, music
 * and window mode. Each one starts the stage, queues what the next dialog is to answer, picks a
 * menu item by its text, then compares what the widgets show, the stored settings and the files in
 * the application folder. The stage must be started before a menu item is chosen or a control
 * looked up, and an answer must be queued before the choice that uses it. The last test covers
 * menu commands that run through hooks set on the window.
 */
#include <QBuffer>
#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>

#include "app/StageFixture.h"
#include "config/LayoutScaling.h"
#include "config/StageAppearance.h"
#include "platform/FileIo.h"

namespace korvani::testing {
namespace {

// Adds picture making, file placing and colour probing to the stage fixture. Source files go under
// the cwd subfolder and the stage's own copies are read from m_dir itself, so a test can tell the
// copy from what was chosen.
class AppearanceTest : public StageFixture {
protected:
    // Encodes a one-colour square in memory. JPEG is lossy even at quality 95, so colours read
    // back from it are compared with Near, not for equality.
    static std::string Jpeg(const QColor& colour, int side = 16) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "JPG", 95));
        return bytes.toStdString();
    }
    // The colour the stage shows at a point no control covers.
    QColor StageColour() {
        MainWindow& window = *m_window;
        // Probes a grid from (5, 5) in steps of 7 pixels, row by row, and stops at the first point
        // where childAt finds no visible child. The pixel is then read from a picture of the whole
        // window, so it shows what is really painted there.
        for (int y = 5; y < window.height(); y += 7) {
            for (int x = 5; x < window.width(); x += 7) {
                if (window.childAt(x, y) == nullptr) return window.grab().toImage().pixelColor(x, y);
            }
        }
        // ADD_FAILURE marks the test failed but lets it run on, so callers get an invalid colour
        // after this.
        ADD_FAILURE() << "no bare stage";
        return {};
    }
    // Each channel may differ by at most 15, which absorbs JPEG rounding yet still separates the
    // test colours: green 200 against green 0 fails clearly.
    static bool Near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
               std::abs(a.blue() - b.blue()) < 16;
    }
    // Returns the path even when the write fails; the failed expectation is recorded and the test
    // continues.
    std::filesystem::path Put(const char* name, const std::string& bytes) {
        const std::filesystem::path file = m_dir / "cwd" / PathFromText(name);
        EXPECT_TRUE(WriteFileAtomic(file, bytes));
        return file;
    }
    // The path is queued first because the file chooser takes its answer while the menu item runs.
    void ChooseBackground(const std::filesystem::path& file) {
        m_files.PushAnswer(QString::fromStdString(PathText(file)));
        Choose("更换背景图");
    }
    // The marker keeps an absent file apart from an empty one, which matters because one of the
    // broken pictures has no bytes at all.
    std::string AppFile(const char* name) { return ReadWholeFile(m_dir / PathFromText(name)).value_or("<missing>"); }
};

// With no settings given, each of the three groups (alignment, music, window size) has just its
// default item ticked.
TEST_F(AppearanceTest, TheStartShowsTheDesignTicks) {
    StartStage();
    for (const char* ticked : {"居中", "启用背景音乐", "全屏"}) EXPECT_TRUE(Ticked(ticked)) << ticked;
    for (const char* unticked : {"左对齐", "右对齐", "禁用背景音乐", "窗口"})
        EXPECT_FALSE(Ticked(unticked)) << unticked;
}

TEST_F(AppearanceTest, TheStartTicksTheSavedChoices) {
    // Every value here differs from its default, so a start that ignored the settings would fail
    // on each group. Alignment 2 is right.
    StartStage("[zbt]\r\n对齐方式=2\r\n背景音乐=假\r\n界面大小=窗口\r\n");
    for (const char* ticked : {"右对齐", "禁用背景音乐", "窗口"}) EXPECT_TRUE(Ticked(ticked)) << ticked;
    for (const char* unticked : {"居中", "左对齐", "启用背景音乐", "全屏"})
        EXPECT_FALSE(Ticked(unticked)) << unticked;
}

TEST_F(AppearanceTest, ANewMainTitleRewritesTheTitleFileWhole) {
    // The old title is 14 characters, 28 bytes in GBK, and the new one is 4 bytes. Writing over
    // the start without cutting the file would leave the old tail behind.
    ASSERT_TRUE(WriteFileAtomic(m_dir / "cwd" / "cjini.txt", GbkBytes("星辰科技有限公司二〇二四年会")));
    StartStage("[zbt]\r\nzbt=配置里的标题\r\n");
    m_inputs.PushAnswer(QStringLiteral("星辰"));
    Choose("更换主标题");
    ASSERT_EQ(m_inputs.calls.size(), 1u);
    EXPECT_EQ(m_inputs.calls[0].prompt, QStringLiteral("请输入主标题"));
    EXPECT_EQ(m_inputs.calls[0].caption, QStringLiteral("请输入主标题"));
    // The box offers the stored title, not the title file's.
    EXPECT_EQ(m_inputs.calls[0].initial, QStringLiteral("配置里的标题"));
    EXPECT_EQ(ReadWholeFile(m_dir / "cwd" / "cjini.txt"), GbkBytes("星辰"));
    // The title has to reach three places that can drift apart: the title file, the setting and
    // the label.
    EXPECT_EQ(Setting(kSectionZbt, "zbt"), GbkBytes("星辰"));
    EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("星辰"));
}

// The title file is updated only where one already exists. The answer holds a line break, and only
// the text before it is stored, since a setting takes up one line.
TEST_F(AppearanceTest, WithoutATitleFileNoneIsMadeAndOnlyOneLineIsKept) {
    StartStage();
    m_inputs.PushAnswer(QStringLiteral("第一行\r\n第二行"));
    Choose("更换主标题");
    EXPECT_EQ(m_inputs.calls[0].initial, QStringLiteral("某某公司现场抽奖仪式"));
    EXPECT_FALSE(PathExists(m_dir / "cwd" / "cjini.txt"));
    EXPECT_EQ(Setting(kSectionZbt, "zbt"), GbkBytes("第一行"));
}

TEST_F(AppearanceTest, CancelledTitleBoxesChangeNothing) {
    StartStage();
    // Taken after the start, so anything the start itself writes is not counted as a change.
    // Comparing all the bytes also catches a write to some other key.
    const std::string before = ConfigBytes();
    m_inputs.PushAnswer(std::nullopt);
    Choose("更换主标题");
    m_inputs.PushAnswer(std::nullopt);
    Choose("更换副标题");
    EXPECT_EQ(ConfigBytes(), before);
    EXPECT_EQ(LabelText("透明标签_主标题"), QStringLiteral("某某公司现场抽奖仪式"));
}

TEST_F(AppearanceTest, ANewSubtitleShowsAndIsKept) {
    StartStage();
    m_inputs.PushAnswer(QStringLiteral("欢迎各位来宾"));
    Choose("更换副标题");
    EXPECT_EQ(m_inputs.calls[0].caption, QStringLiteral("请输入副标题"));
    EXPECT_EQ(LabelText("透明标签_副标题"), QStringLiteral("欢迎各位来宾"));
    EXPECT_EQ(Setting(kSectionZbt, "fbt"), GbkBytes("欢迎各位来宾"));
}

TEST_F(AppearanceTest, ACancelledFontDialogStillWritesTheLabelsFontAndHeight) {
    StartStage();
    // Squashes the label first, so the height checked at the end can only come from the menu item
    // and not from the layout at the start.
    Control("透明标签_主标题")->resize(Control("透明标签_主标题")->width(), 10);
    Choose("主标题");
    EXPECT_EQ(m_fonts.calls, 1);
    // The design size grown with the window: 48 points on the 760-pixel design.
    const int points = ScaleDesignFontPoints(48, m_window->height());
    EXPECT_EQ(SectionLines("yanse"),
              (std::vector<std::string>{"主标题字体=宋体", "主标题字体大小=" + std::to_string(points),
                                        "主标题字体颜色=16777215"}));
    // The cast drops the fraction: 48 points would give 86.4 and so a height of 86.
    EXPECT_EQ(Control("透明标签_主标题")->height(), static_cast<int>(points * 1.8));
}

TEST_F(AppearanceTest, TheFontDialogOpensAtTheLabelsFontSoASizeChangeAloneKeepsTheColour) {
    StartStage();
    auto* winner = Control<QLabel>("透明标签_中奖人");
    const QFont before = winner->font();
    // The edit gets the preset the stage passed in and changes only the size. Had the preset lost
    // the colour or the face, the loss would come back with the answer and show in the checks
    // below.
    m_fonts.PushEdit([](FontChoice preset) -> std::optional<FontChoice> {
        preset.pointSize = 50;
        return preset;
    });
    Choose("滚动及抽取结果");
    ASSERT_EQ(m_fonts.presets.size(), 1u);
    // QFontInfo names the face the system really uses, which can differ from the one the label's
    // font asks for.
    EXPECT_EQ(m_fonts.presets[0].family, QFontInfo(before).family());
    EXPECT_EQ(m_fonts.presets[0].pointSize, before.pointSize());
    EXPECT_EQ(m_fonts.presets[0].bold, before.bold());
    EXPECT_EQ(m_fonts.presets[0].colour, QColor(255, 255, 0));
    EXPECT_EQ(winner->font().pointSize(), 50);
    EXPECT_EQ(winner->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    // Colours are stored with red in the lowest byte, so yellow is 255 + 255 * 256 = 65535.
    EXPECT_EQ(Setting(kSectionYanse, "中奖人字体颜色"), "65535");

    // Each label presets the dialog with its own colour.
    Choose("副标题");
    ASSERT_EQ(m_fonts.presets.size(), 2u);
    EXPECT_EQ(m_fonts.presets[1].colour, QColor(255, 255, 255));
}

TEST_F(AppearanceTest, AConfirmedSubtitleFontIsShownSavedAndColoursTheHints) {
    StartStage();
    FontChoice choice;
    choice.family = QStringLiteral("黑体");
    choice.pointSize = 25;
    choice.italic = true;
    choice.underline = true;
    choice.strikeOut = true;
    choice.colour = QColor(0, 0, 255);
    m_fonts.PushAnswer(choice);
    // The step count is read right after the choice. Keep any other durable write out from
    // between, or the 3 would no longer be the cost of this one choice.
    CrashAtDurableStepForTesting(0);
    Choose("副标题");
    EXPECT_EQ(DurableStepsForTesting(), 3u);  // the face, size and colour in one replace
    const QFont font = Control("透明标签_副标题")->font();
    EXPECT_EQ(font.family(), QStringLiteral("黑体"));
    EXPECT_EQ(font.pointSize(), 25);
    EXPECT_TRUE(font.italic() && font.underline() && font.strikeOut());
    EXPECT_FALSE(font.bold());
    // The subtitle uses the same factor as the main title: 25 * 1.8 = 45.
    EXPECT_EQ(Control("透明标签_副标题")->height(), 45);
    // Blue is the third byte: 255 * 65536 = 16711680. Italic, underline and strike-out show on the
    // label but have no line of their own in the section.
    EXPECT_EQ(SectionLines("yanse"),
              (std::vector<std::string>{"副标题字体=黑体", "副标题字体大小=25", "副标题字体颜色=16711680"}));
    // The subtitle's colour is shared: the progress and tier labels take it too, though only the
    // subtitle was chosen.
    for (const char* hint : {"透明标签_副标题", "透明标签_抽取进度", "透明标签_奖项等级"}) {
        EXPECT_EQ(Control(hint)->palette().color(QPalette::WindowText), QColor(0, 0, 255)) << hint;
    }
}

TEST_F(AppearanceTest, TheWinnerLineHeightFollowsTheLatestDraw) {
    MainWindow& window =
        StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=9\r\n特等奖一次抽取人数=3\r\n禁用特效=真\r\n");
    QWidget* winner = Control("透明标签_中奖人");
    FontChoice choice;
    choice.family = QStringLiteral("黑体");
    choice.pointSize = 20;
    m_fonts.PushAnswer(choice);
    Choose("滚动及抽取结果");
    EXPECT_EQ(winner->height(), 0);  // no draw yet

    // A whole draw by hand, in the order it needs: pick the tier, select it, start, stop, then
    // step one frame so the result is in place before the height is measured.
    Control<QComboBox>("组合框1")->setCurrentIndex(0);
    window.SelectTier();
    window.StartDraw();
    window.StopDraw();
    window.NextFrame();
    Choose("滚动及抽取结果");  // cancelled: the same font, the new count
    // Each winner gets twice the point size, 20 * 2 = 40, and the tier draws three at once. With
    // no draw the count is 0, hence the height of 0 above.
    EXPECT_EQ(winner->height(), 40 * 3);
    EXPECT_EQ(Setting(kSectionYanse, "中奖人字体大小"), "20");

    // This label is the exception: its font item leaves the height alone.
    const int congratulationHeight = Control("透明标签_恭喜")->height();
    Choose("恭喜提示");
    EXPECT_EQ(Control("透明标签_恭喜")->height(), congratulationHeight);
}

TEST_F(AppearanceTest, ExactlyOneAlignmentIsTicked) {
    StartStage();
    auto* winner = Control<QLabel>("透明标签_中奖人");
    Choose("右对齐");
    // The mask drops the vertical flags, which share the same value and are not under test.
    EXPECT_EQ(winner->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(Setting(kSectionZbt, "对齐方式"), "2");
    Choose("居中");
    EXPECT_EQ(winner->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(Setting(kSectionZbt, "对齐方式"), "1");
    EXPECT_TRUE(Ticked("居中"));
    EXPECT_FALSE(Ticked("右对齐"));
    EXPECT_FALSE(Ticked("左对齐"));
    // Choosing the ticked item again keeps it ticked.
    Choose("居中");
    // An item that simply toggled on each click would have lost its tick here and left the group
    // with none.
    EXPECT_TRUE(Ticked("居中"));
    Choose("左对齐");
    EXPECT_EQ(winner->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(Setting(kSectionZbt, "对齐方式"), "0");
}

TEST_F(AppearanceTest, ABackgroundOfExactlyTheLimitIsAcceptedAndOneByteMoreIsRefused) {
    StartStage();
    std::string picture = Jpeg(QColor(0, 200, 0));
    // Zero bytes pad the file to the limit exactly, so this checks that the limit itself is
    // allowed. The copy must match byte for byte, padding included.
    picture.resize(kMaxBackgroundBytes, '\0');  // bytes after the picture's end are ignored
    ChooseBackground(Put("limit.jpg", picture));
    EXPECT_EQ(m_files.filters.back(), QStringLiteral("图形文件(*.jpg)"));
    EXPECT_TRUE(m_messages.calls.empty());
    EXPECT_EQ(AppFile("底图.jpg"), picture);
    EXPECT_TRUE(Near(StageColour(), QColor(0, 200, 0)));

    // Blue instead of green, so a picture accepted by mistake would show on the stage as well as
    // in the stored file.
    std::string larger = Jpeg(QColor(0, 0, 200));
    larger.resize(kMaxBackgroundBytes + 1, '\0');
    ChooseBackground(Put("larger.jpg", larger));
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("背景图要求提示！"));
    EXPECT_EQ(m_messages.calls[0].text,
              QStringLiteral(
                  "您选择的背景图文件过大,会影响抽奖时的滚动速度！\r\n\r\n背景图要求如下：\r\n\r\n    "
                  "1.背景图最好控制在1兆以内\r\n\r\n    2.图片分辨率最好不要超过电脑的分辨率\r\n\r\n     "
                  "请缩小图片后再选择更换背景图"));
    EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::Ok);
    EXPECT_EQ(AppFile("底图.jpg"), picture);
    EXPECT_TRUE(Near(StageColour(), QColor(0, 200, 0)));
}

TEST_F(AppearanceTest, BrokenPicturesShowTheBackgroundColour) {
    StartStage("[yanse]\r\n界面背景颜色=8421376\r\n");  // RGB(0, 128, 128)
    std::string huge = Jpeg(QColor(200, 0, 0));
    // FF C0 opens the baseline frame header. Two length bytes and one precision byte follow, so
    // the height sits at offsets 5 and 6 and the width at 7 and 8, high byte first.
    const size_t frame = huge.find("\xFF\xC0", 0, 2);
    ASSERT_NE(frame, std::string::npos);
    // EA 60 is 60000. Only the declared size changes and the file stays small, so it passes the
    // byte limit and the decoder has to deal with the dimensions.
    huge[frame + 5] = huge[frame + 7] = '\xEA';  // 60000 x 60000
    huge[frame + 6] = huge[frame + 8] = '\x60';
    const std::string full = Jpeg(QColor(200, 0, 0), 64);
    // Four ways to fail: a huge declared size, no bytes, no picture format, and a JPEG cut off
    // after 40 bytes. Each is still copied as it is, and the teal setting shows instead of red.
    for (const std::string& bytes :
         {huge, std::string(), std::string("plain text, not a picture"), full.substr(0, 40)}) {
        ChooseBackground(Put("broken.jpg", bytes));
        EXPECT_EQ(AppFile("底图.jpg"), bytes);
        EXPECT_TRUE(Near(StageColour(), QColor(0, 128, 128)));
    }
    // A picture cut short keeps what was decoded; it neither crashes nor hangs.
    ChooseBackground(Put("truncated.jpg", full.substr(0, full.size() / 2)));
    // No colour is checked for the half picture, because how much of it gets decoded is up to the
    // decoder. No message appears for any of the five files.
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(AppearanceTest, ACancelledOrVanishedChoiceChangesNothing) {
    StartStage();
    Choose("更换背景图");  // the chooser cancels
    // A path the chooser could return but at which no file was ever made, as when the file goes
    // away after being picked.
    m_files.PushAnswer(QString::fromStdString(PathText(m_dir / "cwd" / "gone.jpg")));
    Choose("更换背景图");
    EXPECT_FALSE(PathExists(m_dir / u8"底图.jpg"));
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(AppearanceTest, APlainColourHidesBehindThePictureUntilItIsRemoved) {
    StartStage();
    ChooseBackground(Put("green.jpg", Jpeg(QColor(0, 200, 0))));
    m_colours.PushAnswer(QColor(10, 20, 30));
    Choose("选择纯色背景");
    // Red, then green, then blue from the lowest byte up: 10 + 5120 + 1966080 = 1971210. It is
    // stored at once even though the picture still covers it.
    EXPECT_EQ(Setting(kSectionYanse, "界面背景颜色"), std::to_string(10 + (20 << 8) + (30 << 16)));
    EXPECT_TRUE(Near(StageColour(), QColor(0, 200, 0)));

    Choose("取消背景图");
    EXPECT_FALSE(PathExists(m_dir / u8"底图.jpg"));
    // Compared exactly, since a plain colour goes through no JPEG encoding.
    EXPECT_EQ(StageColour(), QColor(10, 20, 30));

    // Picking no colour keeps the one there is.
    Choose("选择纯色背景");
    EXPECT_EQ(m_colours.calls, 2);
    EXPECT_EQ(StageColour(), QColor(10, 20, 30));
}

TEST_F(AppearanceTest, MusicIsCopiedAndItsTicksDecideTheDraw) {
    MainWindow& window = StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=9\r\n禁用特效=真\r\n");
    Choose("更换背景音乐");  // cancelled: the folder is there all the same
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "wav"));
    EXPECT_EQ(m_files.filters.back(), QStringLiteral("音乐文件(*.mp3)"));
    m_files.PushAnswer(QString::fromStdString(PathText(Put("song.mp3", "ID3 music"))));
    Choose("更换背景音乐");
    // The copy gets a fixed name whatever the source was called, and the draw asks for it by that
    // name.
    EXPECT_EQ(AppFile("wav/bjyy.mp3"), "ID3 music");
    EXPECT_TRUE(m_sound.events.empty());  // nothing plays now

    Choose("禁用背景音乐");
    EXPECT_TRUE(Ticked("禁用背景音乐"));
    EXPECT_FALSE(Ticked("启用背景音乐"));
    EXPECT_EQ(Setting(kSectionZbt, "背景音乐"), GbkBytes("假"));
    Control<QComboBox>("组合框1")->setCurrentIndex(0);
    window.SelectTier();
    window.StartDraw();
    window.StopDraw();
    window.NextFrame();
    // The file is in place by now, so only the tick can be what keeps the music silent.
    EXPECT_EQ(std::count(m_sound.events.begin(), m_sound.events.end(), "loop bjyy.mp3"), 0);

    Choose("启用背景音乐");
    EXPECT_EQ(Setting(kSectionZbt, "背景音乐"), GbkBytes("真"));
    window.StartDraw();
    // The count covers every event since the start. The first draw added none, so this one belongs
    // to the second draw.
    EXPECT_EQ(std::count(m_sound.events.begin(), m_sound.events.end(), "loop bjyy.mp3"), 1);
}

TEST_F(AppearanceTest, WindowModesSizeTheWindowAndAreKept) {
    MainWindow& window = StartStage();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    Choose("窗口");
    // With no saved size, the window is the screen less 20 pixels each way.
    EXPECT_EQ(window.size(), screen - QSize(20, 20));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Changing window flags hides a widget in Qt, so each switch has to show the window again.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(Ticked("窗口"));
    EXPECT_FALSE(Ticked("全屏"));
    EXPECT_EQ(Setting(kSectionZbt, "界面大小"), GbkBytes("窗口"));

    Choose("全屏");
    EXPECT_EQ(window.geometry(), QRect(QPoint(0, 0), screen));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(Ticked("全屏"));
    EXPECT_FALSE(Ticked("窗口"));
    EXPECT_EQ(Setting(kSectionZbt, "界面大小"), GbkBytes("全屏"));

    // Written after the start, so the size must be read when the item is chosen. It then replaces
    // the screen-based size.
    window.Config().WriteSetting(kSectionWeizhi, WindowWidthKey(), "640");
    window.Config().WriteSetting(kSectionWeizhi, WindowHeightKey(), "480");
    Choose("窗口");
    EXPECT_EQ(window.size(), QSize(640, 480));
}

TEST_F(AppearanceTest, MinimiseMinimises) {
    MainWindow& window = StartStage();
    Choose("最小化界面");
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMinimized));
}

TEST_F(AppearanceTest, LaterCommandsRunTheirHooksAndDoNothingWithout) {
    MainWindow& window = StartStage();
    // Without hooks these items must leave the settings untouched and show no message.
    const std::string before = ConfigBytes();
    for (const char* item :
         {"查看中奖结果", "导出中奖结果", "查看未中奖名单", "当前某中奖人放弃", "软件初始化"}) {
        Choose(item);
    }
    EXPECT_EQ(ConfigBytes(), before);
    EXPECT_TRUE(m_messages.calls.empty());

    std::vector<QString> ran;
    for (const char* item : {"导出中奖结果", "软件初始化"}) {
        const QString text = QString::fromUtf8(item);
        // The text is captured by value because it ends with each pass of the loop; ran is
        // captured by reference and must outlive the choices below.
        window.SetMenuHook(text, [&ran, text] { ran.push_back(text); });
    }
    // Chosen in the opposite order to their registration, so a mix-up of hooks would show. The
    // third item has no hook and adds nothing to the list.
    Choose("软件初始化");
    Choose("导出中奖结果");
    Choose("查看中奖结果");
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("软件初始化"), QStringLiteral("导出中奖结果")}));
}

}  // namespace
}  // namespace korvani::testing
