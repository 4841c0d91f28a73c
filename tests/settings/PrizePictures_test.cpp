/*
 * Checks the panel's prize pictures: a file chosen for a tier is copied byte for byte to that
 * tier's fixed name, and a periodic tick brings captions, stacking order and the saved window size
 * up to date. File choices are scripted and have to be queued before the click that asks for them.
 * The tests read the files on disk as well as the captions, and call IndicatorTick() themselves,
 * so no test waits for the timer.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTimer>

#include "config/SettingsKeys.h"
#include "platform/ImageDecoder.h"
#include "settings/SettingsPanelFixture.h"
#include "platform/FileIo.h"

namespace korvani::testing {
namespace {

class PrizePicturesTest : public SettingsPanelFixture {
protected:
    // Writes a file outside the picture folder and gives its full name as the file dialog would.
    QString Source(const std::string& name, const std::string& bytes) {
        // The file lies in a folder of its own outside the picture folder, so a test that counts
        // pictures does not count its sources.
        const std::filesystem::path path = m_dir / "chosen" / PathFromText(name);
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(WriteFileAtomic(path, bytes));
        return QString::fromStdString(PathText(path));
    }
    // The name depends only on the tier, so a second choice lands on the same file as the first.
    std::filesystem::path Picture(int tier) const {
        return m_dir / u8"奖品图片" / (std::to_string(tier) + ".jpg");
    }
    // A missing file gives a marker text, which keeps it apart from a picture that exists but is
    // empty.
    std::string PictureBytes(int tier) const { return ReadWholeFile(Picture(tier)).value_or("<missing>"); }
    QString Caption(int tier) {
        return Control<QPushButton>("按钮_奖项" + std::to_string(tier) + "浏览")->text();
    }

    // Encodes a plain image in memory, so the tests need no picture file on disk.
    static std::string Jpeg(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(20, 120, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "JPG"));
        return bytes.toStdString();
    }
    // A JPEG header whose frame claims width x height, followed by nothing useful.
    static std::string ClaimedJpeg(int width, int height) {
        std::string bytes = "\xFF\xD8\xFF\xC0";
        // The length is given because the bytes begin with a zero, where a plain literal would
        // end.
        bytes += std::string("\x00\x11\x08", 3);
        // Height comes before width, each with its high byte first: 60000 is EA60 in hexadecimal,
        // so EA is written and then 60.
        bytes += static_cast<char>(height >> 8);
        bytes += static_cast<char>(height & 0xFF);
        bytes += static_cast<char>(width >> 8);
        bytes += static_cast<char>(width & 0xFF);
        bytes += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
        return bytes;
    }
};

TEST_F(PrizePicturesTest, AChosenFileIsCopiedAsItIsWhateverItHolds) {
    const std::string jpeg = Jpeg(64, 48);
    const struct {
        const char* what;
        std::string bytes;
        bool showsAsPicture;
    } rows[] = {
        {"a picture", jpeg, true},
        {"not a picture", "plain text, not a picture\r\n", false},
        {"truncated", jpeg.substr(0, jpeg.size() / 3), false},
        {"empty", "", false},
        {"claims 60000 x 60000", ClaimedJpeg(60000, 60000), false},
    };
    m_panel->OpenSettingsPanel();
    int tier = 1;
    for (const auto& row : rows) {
        // The source name contains a space and a non-ASCII character, so the path conversion is
        // exercised as well.
        m_files.PushAnswer(Source(std::string("图 ") + std::to_string(tier) + ".jpg", row.bytes));
        Click("按钮_奖项" + std::to_string(tier) + "浏览");
        EXPECT_EQ(PictureBytes(tier), row.bytes) << row.what;
        // Decoding is checked on the copy, separately from the caption: a file that is no picture
        // still counts as present.
        EXPECT_EQ(!DecodeImage(PictureBytes(tier)).isNull(), row.showsAsPicture) << row.what;
        EXPECT_EQ(Caption(tier), QStringLiteral("《有")) << row.what;
        ++tier;
    }
    // One entry per click, so the dialog was asked exactly once for each row and with the same
    // filter.
    EXPECT_EQ(m_files.filters, std::vector<QString>(std::size(rows), QStringLiteral("图形文件(*.jpg)")));
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(PrizePicturesTest, CancelKeepsThePictureAndASecondChoiceReplacesIt) {
    m_panel->OpenSettingsPanel();
    m_files.PushAnswer(Source("first.jpg", "first"));
    Click("按钮_奖项2浏览");
    ASSERT_EQ(PictureBytes(2), "first");

    // Cancel gives no path; it must neither delete nor empty the existing picture.
    m_files.PushAnswer(std::nullopt);
    Click("按钮_奖项2浏览");
    EXPECT_EQ(PictureBytes(2), "first");

    m_files.PushAnswer(Source("second.jpg", "second, longer than the first"));
    Click("按钮_奖项2浏览");
    EXPECT_EQ(PictureBytes(2), "second, longer than the first");

    // Choosing the tier's own copy again leaves it whole.
    m_files.PushAnswer(QString::fromStdString(PathText(Picture(2))));
    Click("按钮_奖项2浏览");
    EXPECT_EQ(PictureBytes(2), "second, longer than the first");

    // A file that went away before the copy, or a folder, changes nothing and is not reported.
    m_files.PushAnswer(QString::fromStdString(PathText(m_dir / "gone.jpg")));
    Click("按钮_奖项2浏览");
    m_files.PushAnswer(QString::fromStdString(PathText(m_dir)));
    Click("按钮_奖项2浏览");
    EXPECT_EQ(PictureBytes(2), "second, longer than the first");
    EXPECT_TRUE(m_messages.calls.empty());
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / u8"奖品图片"), {}), 1);
}

TEST_F(PrizePicturesTest, ACopyRemakesAMissingPictureFolder) {
    m_panel->OpenSettingsPanel();
    // Opening the panel does not have to be repeated: the copy itself must create the folder when
    // it is gone.
    std::filesystem::remove_all(m_dir / u8"奖品图片");
    m_files.PushAnswer(Source("p.jpg", "bytes"));
    Click("按钮_奖项8浏览");
    EXPECT_EQ(PictureBytes(8), "bytes");
}

TEST_F(PrizePicturesTest, ClearDeletesThePictureWithoutAsking) {
    m_panel->OpenSettingsPanel();
    ASSERT_TRUE(WriteFileAtomic(Picture(4), "old"));
    // A neighbouring tier's picture shows that only the clicked tier is cleared.
    ASSERT_TRUE(WriteFileAtomic(Picture(5), "other"));
    Click("按钮_奖项4浏览1");
    EXPECT_FALSE(std::filesystem::exists(Picture(4)));
    EXPECT_EQ(PictureBytes(5), "other");
    EXPECT_EQ(Caption(4), QStringLiteral("《无"));
    Click("按钮_奖项4浏览1");  // nothing left to delete
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(PrizePicturesTest, CaptionsFollowTheFilesWhoeverChangesThem) {
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(Caption(k), QStringLiteral("《")) << k;  // before the first tick
    m_panel->IndicatorTick();
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(Caption(k), QStringLiteral("《无")) << k;

    std::filesystem::create_directories(m_dir / u8"奖品图片");
    ASSERT_TRUE(WriteFileAtomic(Picture(3), "x"));
    // An empty file counts as a picture here, since the caption follows the file's existence and
    // not its content.
    ASSERT_TRUE(WriteFileAtomic(Picture(8), ""));
    std::filesystem::create_directories(Picture(6));  // a folder of that name is no picture
    m_panel->IndicatorTick();
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(Caption(k), k == 3 || k == 8 ? QStringLiteral("《有") : QStringLiteral("《无")) << k;
    }

    // Only tier 3 is removed, behind the panel's back; the next tick must notice it and leave tier
    // 8 as it was.
    std::filesystem::remove(Picture(3));
    m_panel->IndicatorTick();
    EXPECT_EQ(Caption(3), QStringLiteral("《无"));
    EXPECT_EQ(Caption(8), QStringLiteral("《有"));
    // The captions are kept also while the panel is hidden.
    EXPECT_TRUE(m_panel->isHidden());
}

TEST_F(PrizePicturesTest, TheTickKeepsTheOpenPanelOnTop) {
    m_stage->show();
    m_panel->OpenSettingsPanel();
    // The stage is the parent and deletes the element with itself.
    auto* element = new QWidget(m_stage.get());
    element->show();
    element->raise();
    // raise() moves a widget to the end of its parent's child list, so the last child is the
    // topmost one.
    ASSERT_EQ(m_stage->children().last(), element);
    m_panel->IndicatorTick();
    EXPECT_EQ(m_stage->children().last(), m_panel);
    EXPECT_EQ(m_panel->pos(), QPoint(16, 144));

    m_panel->CloseSettingsPanel();
    element->raise();
    m_panel->IndicatorTick();
    // The element was raised again after the panel closed, so a tick that raised a hidden panel
    // would change the last child.
    EXPECT_EQ(m_stage->children().last(), element);  // a hidden panel stays where it is
}

TEST_F(PrizePicturesTest, TheWindowSizeIsWrittenInWindowedModeWhenItChanged) {
    m_panel->IndicatorTick();
    EXPECT_EQ(ConfigBytes(), "<missing>");  // full screen: nothing

    m_windowed = true;
    m_panel->IndicatorTick();
    EXPECT_EQ(m_config->ReadSetting(kSectionWeizhi, WindowWidthKey()), "800");
    EXPECT_EQ(m_config->ReadSetting(kSectionWeizhi, WindowHeightKey()), "600");

    // Unchanged: not written again.
    std::filesystem::remove(m_dir / "peizhi.a");
    m_panel->IndicatorTick();
    EXPECT_EQ(ConfigBytes(), "<missing>");

    m_windowSize = QSize(1024, 700);
    CrashAtDurableStepForTesting(0);
    m_panel->IndicatorTick();
    EXPECT_EQ(ConfigBytes(), Lines({"[weizhi]", "窗口宽度=1024", "窗口高度=700"}));
    // Writing the two values in separate replaces would take more than three steps and could leave
    // a new width beside an old height.
    EXPECT_EQ(DurableStepsForTesting(), 3u);  // width and height in one replace

    // A write that failed is tried again at the next tick.
    std::filesystem::remove(m_dir / "peizhi.a");
    // A folder in the file's place makes the write fail. The size is not changed again before the
    // second tick, so that tick writes only if the failed size was not remembered as saved.
    std::filesystem::create_directories(m_dir / "peizhi.a");
    m_windowSize = QSize(900, 650);
    m_panel->IndicatorTick();
    std::filesystem::remove(m_dir / "peizhi.a");
    m_panel->IndicatorTick();
    EXPECT_EQ(ConfigBytes(), Lines({"[weizhi]", "窗口宽度=900", "窗口高度=650"}));

    // Mode and size change together; the stored 900 must survive, because a full-screen size is
    // not to replace the windowed one.
    m_windowed = false;
    m_windowSize = QSize(640, 480);
    m_panel->IndicatorTick();
    EXPECT_EQ(m_config->ReadSetting(kSectionWeizhi, WindowWidthKey()), "900");
}

TEST_F(PrizePicturesTest, TheIndicatorTimerRunsEvery300Milliseconds) {
    QTimer* timer = m_panel->IndicatorTimer();
    EXPECT_FALSE(timer->isActive());
    m_panel->StartIndicatorTimer();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 300);
    // Its timeout runs the tick.
    ASSERT_EQ(Caption(1), QStringLiteral("《"));
    // The signal is raised by name and its slots run before the call returns, so the check needs
    // no 300 millisecond wait.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    EXPECT_EQ(Caption(1), QStringLiteral("《无"));
}

}  // namespace
}  // namespace korvani::testing
