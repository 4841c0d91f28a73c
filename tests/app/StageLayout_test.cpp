#include <QBuffer>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <memory>

#include "app/StartUpFixture.h"
#include "draw/DrawCycle.h"
#include "draw/RollLayout.h"
#include "platform/Screen.h"
#include "stage/PictureBox.h"
#include "stage/WinnerLine.h"

namespace korvani::testing {
namespace {

std::string JpegBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPG"));
    return bytes.toStdString();
}

class StageLayoutTest : public StartUpFixture {
protected:
    // Sixty long participants and one tier with a prize picture.
    MainWindow& StartEvent(int perDraw, int columns, const std::string& extra = "") {
        std::string list;
        for (int i = 1; i <= 60; ++i) list += "XC" + std::to_string(1200 + i) + " 石丽 市场营销部\r\n";
        WriteGbk("抽奖号码库.txt", list);
        // Tier keys are read only when the first tier's key holds a value.
        WriteGbk("peizhi.a",
                 "[zbt]\r\n一等奖=一等奖\r\n特等奖人数=0\r\n一等奖人数=60\r\n特等奖一次抽取人数=1\r\n"
                 "一等奖一次抽取人数=" +
                     std::to_string(perDraw) + "\r\n列1=1\r\n列2=" + std::to_string(columns) +
                     "\r\n禁用特效=真\r\n" + extra);
        std::filesystem::create_directories(m_dir / u8"奖品图片");
        EXPECT_TRUE(WriteFileAtomic(m_dir / u8"奖品图片" / "2.jpg", JpegBytes(300, 240)));
        MainWindow& window = Start();
        window.show();
        auto* chooser = Control<QComboBox>("组合框1");
        chooser->setCurrentIndex(0);
        window.SelectTier();
        return window;
    }
    WinnerLine* Line() { return Control<WinnerLine>("透明标签_中奖人"); }

    // Every shown entry lies inside the window, clear of the picture and of the chooser row.
    void ExpectClearOfThePicture(const std::string& what) {
        const QRect picture = Control("动画框_奖品图片")->geometry();
        const QRect window = m_window->rect();
        const int chooserTop = Control("组合框1")->y();
        ASSERT_FALSE(Line()->VisibleCells().isEmpty()) << what;
        for (int page = 0; page < Line()->Pages(); ++page) {
            Line()->ShowPage(page);
            for (const WinnerLine::Cell& cell : Line()->VisibleCells()) {
                EXPECT_FALSE(cell.box.intersects(picture)) << what << ": " << cell.text.toStdString();
                EXPECT_TRUE(window.contains(cell.box)) << what << ": " << cell.text.toStdString();
                EXPECT_LT(cell.box.bottom(), chooserTop) << what << ": " << cell.text.toStdString();
            }
        }
    }
};

TEST_F(StageLayoutTest, ThePictureNeverHidesAWinnerAndTheSizeHoldsWhileRolling) {
    struct Case {
        int perDraw;
        int columns;
        bool belowThePicture;  // long rows too wide for the side of the picture: around it
    };
    // The offscreen window is 800 x 800: the side of the picture is narrow for two long columns.
    for (const auto& [perDraw, columns, belowThePicture] :
         {Case{1, 1, false}, Case{10, 2, true}, Case{30, 3, true}, Case{50, 5, true}}) {
        const std::string what = std::to_string(perDraw) + " in " + std::to_string(columns);
        MainWindow& window = StartEvent(perDraw, columns);
        ASSERT_TRUE(Control("动画框_奖品图片")->isVisible()) << what;
        // The winner line is stacked above the picture.
        const QObjectList& children = window.children();
        EXPECT_GT(children.indexOf(Line()), children.indexOf(Control("动画框_奖品图片"))) << what;

        window.StartDraw();
        const int size = Line()->BlockPixels();
        ExpectClearOfThePicture(what + " rolling");
        for (int frame = 0; frame < 5; ++frame) {
            window.NextFrame();
            EXPECT_EQ(Line()->BlockPixels(), size) << what;
        }
        window.StopDraw();
        window.NextFrame();
        ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Idle) << what;
        ExpectClearOfThePicture(what + " winners");
        int shown = 0;
        for (int page = 0; page < Line()->Pages(); ++page) {
            Line()->ShowPage(page);
            shown += static_cast<int>(Line()->VisibleCells().size());
        }
        EXPECT_EQ(shown, perDraw) << what;
        const QRect picture = Control("动画框_奖品图片")->geometry();
        if (belowThePicture) {
            // Beside the picture as far as the rows leave it clear, and below it over the window's
            // width: at the legible size or as wide as it allows.
            Line()->ShowPage(0);
            EXPECT_LT(Line()->VisibleCells().front().box.top(), picture.bottom()) << what;
            EXPECT_TRUE(Line()->BlockPixels() >= LegibleFloorPixels(window.height()) ||
                        Line()->BlockRect().width() >= Line()->FreeArea().width() * 9 / 10)
                << what << ": " << Line()->BlockPixels() << " px, " << Line()->BlockRect().width() << " wide";
        } else {
            EXPECT_EQ(Line()->BlockRect().top(), Line()->FreeArea().top()) << what;
        }
        m_window.reset();
        // The next case starts a fresh event.
        std::filesystem::remove(m_dir / u8"进度.a");
        std::filesystem::remove(m_dir / u8"抽奖结果.txt");
    }
}

TEST_F(StageLayoutTest, ADraggedPictureStaysBelowTheWinners) {
    MainWindow& window = StartEvent(3, 3);
    QWidget* picture = Control("动画框_奖品图片");
    picture->move(Line()->x() + 10, Line()->y());
    window.SelectTier();
    const QObjectList& children = window.children();
    EXPECT_GT(children.indexOf(Line()), children.indexOf(picture));
    EXPECT_GT(children.indexOf(Control("透明标签_恭喜")), children.indexOf(picture));
}

// The picture box set to 270 x 220 pixels on a screen of half the current size: twice as large now,
// and a 4:3 photo inside it whole, in its own proportions, centred.
TEST_F(StageLayoutTest, ThePictureBoxKeepsItsShareOfTheScreenAndThePhotoItsShape) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    struct Case {
        const char* what;
        std::string savedScreen;
        QSize box;
    };
    const Case cases[] = {
        {"saved on this screen",
         "[weizhi]\r\n屏幕宽度=" + std::to_string(screen.width()) +
             "\r\n屏幕高度=" + std::to_string(screen.height()) + "\r\n",
         QSize(270, 220)},
        {"saved on a screen half as large",
         "[weizhi]\r\n屏幕宽度=" + std::to_string(screen.width() / 2) +
             "\r\n屏幕高度=" + std::to_string(screen.height() / 2) + "\r\n",
         QSize(540, 440)},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(m_dir / u8"奖品图片");
        StartEvent(1, 1, "奖品图片宽=270\r\n奖品图片高=220\r\n" + c.savedScreen);
        ASSERT_TRUE(WriteFileAtomic(m_dir / u8"奖品图片" / "2.jpg", JpegBytes(800, 600)));
        m_window->SelectTier();
        auto* picture = Control<PictureBox>("动画框_奖品图片");
        ASSERT_TRUE(picture->isVisible()) << c.what;
        EXPECT_EQ(picture->size(), c.box) << c.what;

        // Painted over red: the photo fills the box's width, and the bands above and below it
        // stay untouched.
        QImage shot(picture->size(), QImage::Format_RGB32);
        shot.fill(Qt::red);
        picture->render(&shot);
        const int photoHeight = c.box.width() * 3 / 4;
        const int band = (c.box.height() - photoHeight) / 2;
        const auto isPhoto = [&](int x, int y) {
            const QColor colour = shot.pixelColor(x, y);
            return colour.blue() > 150 && colour.red() < 100;
        };
        EXPECT_FALSE(isPhoto(c.box.width() / 2, band / 2)) << c.what;
        EXPECT_FALSE(isPhoto(c.box.width() / 2, c.box.height() - 1 - band / 2)) << c.what;
        EXPECT_TRUE(isPhoto(c.box.width() / 2, band + 2)) << c.what;
        EXPECT_TRUE(isPhoto(c.box.width() / 2, c.box.height() - band - 3)) << c.what;
        EXPECT_TRUE(isPhoto(1, c.box.height() / 2)) << c.what;
        EXPECT_TRUE(isPhoto(c.box.width() - 2, c.box.height() / 2)) << c.what;
        m_window.reset();
    }
}

// The horizontal middle of what is painted in the winner line's colour within the rows of `box`.
double InkMiddle(QWidget& window, const QRect& box, const QColor& ink) {
    const QImage shot = window.grab().toImage();
    int left = shot.width();
    int right = -1;
    for (int y = std::max(0, box.top()); y <= std::min(shot.height() - 1, box.bottom()); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            if (std::abs(colour.red() - ink.red()) + std::abs(colour.green() - ink.green()) +
                    std::abs(colour.blue() - ink.blue()) <
                60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < 0 ? -1 : (left + right + 1) / 2.0;
}

// The one winner of the top prize stands under the congratulation's middle, rolling and stopped,
// beside the prize picture.
TEST_F(StageLayoutTest, ASingleWinnerStandsOnTheCongratulationsAxisAndNeverJumps) {
    MainWindow& window = StartEvent(1, 1);
    ASSERT_TRUE(Control("动画框_奖品图片")->isVisible());
    QWidget* congratulation = Control("透明标签_恭喜");
    const double axis = congratulation->x() + congratulation->width() / 2.0;
    const QColor ink = Line()->palette().color(QPalette::WindowText);

    window.StartDraw();
    std::vector<double> rolling;
    for (int frame = 0; frame < 4; ++frame) {
        window.NextFrame();
        const QVector<WinnerLine::Cell> cells = Line()->VisibleCells();
        ASSERT_EQ(cells.size(), 1);
        EXPECT_NEAR(cells[0].box.left() + cells[0].box.width() / 2.0, axis, 1.0);
        rolling.push_back(InkMiddle(window, cells[0].box, ink));
    }
    const QRect rollingBox = Line()->VisibleCells().front().box;
    const int rollingPixels = Line()->BlockPixels();
    window.StopDraw();
    window.NextFrame();
    ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
    const QVector<WinnerLine::Cell> cells = Line()->VisibleCells();
    ASSERT_EQ(cells.size(), 1);
    const QRect stopped = cells[0].box;
    EXPECT_EQ(Line()->BlockPixels(), rollingPixels);
    EXPECT_EQ(stopped.top(), rollingBox.top());
    EXPECT_NEAR(stopped.left() + stopped.width() / 2.0, axis, 1.0);
    EXPECT_FALSE(stopped.intersects(Control("动画框_奖品图片")->geometry()));
    // What the hall sees: the painted names centred on the axis, at every frame and at the stop.
    for (const double middle : rolling) EXPECT_NEAR(middle, axis, 4.0);
    EXPECT_NEAR(InkMiddle(window, stopped, ink), axis, 4.0);
}

// The check code after a draw: small, in a corner, clear of the winners on every page, of the
// picture, the buttons and the tier row, on a full-HD and a 4K stage; a picture dragged into its
// corner sends it to another.
TEST_F(StageLayoutTest, TheCheckCodeStandsClearOfWhatTheHallWatches) {
    struct ScreenGuard {
        ~ScreenGuard() { SetStageScreenSizeForTesting(std::nullopt); }
    } guard;
    struct Case {
        int perDraw;
        int columns;
        bool pictureInCorner;
        bool rowAtTop;  // the tier row dragged away: nothing else ends the winners' part above the code
    };
    for (const QSize screen : {QSize(1920, 1080), QSize(3840, 2160)}) {
        for (const auto& [perDraw, columns, pictureInCorner, rowAtTop] :
             {Case{1, 1, false, false}, Case{10, 2, false, false}, Case{50, 5, false, false},
              Case{10, 2, true, false}, Case{50, 5, false, true}}) {
            const std::string what = std::to_string(screen.width()) + ": " + std::to_string(perDraw) +
                                     " in " + std::to_string(columns) +
                                     (pictureInCorner ? ", picture in the corner" : "") +
                                     (rowAtTop ? ", tier row at the top" : "");
            SetStageScreenSizeForTesting(screen);
            MainWindow& window = StartEvent(perDraw, columns);
            ASSERT_EQ(window.size(), screen) << what;
            QWidget* picture = Control("动画框_奖品图片");
            auto* code = Control<QLabel>("透明标签_校验码");
            const QRect before = code->geometry();
            if (pictureInCorner) {
                picture->move(screen.width() - picture->width() - 4, screen.height() - picture->height() - 4);
                EXPECT_NE(code->geometry(), before) << what;
            }
            if (rowAtTop) {
                for (const char* name : {"组合框1", "透明标签_奖项等级", "透明标签_抽取进度"})
                    Control(name)->move(Control(name)->x(), 4);
            }
            window.StartDraw();
            window.StopDraw();
            window.NextFrame();
            ASSERT_EQ(window.Cycle().Phase(), DrawPhase::Idle) << what;

            EXPECT_TRUE(code->isVisible()) << what;
            EXPECT_TRUE(code->text().startsWith(QStringLiteral("校验码 "))) << what;
            const QRect place = code->geometry();
            EXPECT_TRUE(window.rect().contains(place)) << what;
            EXPECT_GE(code->font().pixelSize(), screen.height() * 15 / 1000) << what;
            EXPECT_LE(code->font().pixelSize(), screen.height() * 20 / 1000) << what;
            for (const char* name : {"动画框_奖品图片", "超级按钮_开始", "超级按钮_停止", "组合框1",
                                     "透明标签_奖项等级", "透明标签_抽取进度"}) {
                EXPECT_FALSE(place.intersects(Control(name)->geometry())) << what << ": " << name;
            }
            int shown = 0;
            for (int page = 0; page < Line()->Pages(); ++page) {
                Line()->ShowPage(page);
                EXPECT_FALSE(place.intersects(Line()->BlockRect())) << what << ", page " << page;
                for (const WinnerLine::Cell& cell : Line()->VisibleCells()) {
                    EXPECT_FALSE(cell.box.intersects(place)) << what << ": " << cell.text.toStdString();
                    ++shown;
                }
            }
            EXPECT_EQ(shown, perDraw) << what;
            m_window.reset();
            std::filesystem::remove(m_dir / u8"进度.a");
            std::filesystem::remove(m_dir / u8"抽奖结果.txt");
        }
    }
}

// A message box that notes whether the loading splash is on the screen when it is asked.
class SplashWatchingBox final : public MessageBox {
public:
    Answer Show(const QString&, const QString& caption, Buttons, Icon, Answer defaultButton) override {
        captions.push_back(caption);
        bool splashShown = false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("LoadingSplash") && top->isVisible()) splashShown = true;
        }
        splashShownAtQuestion.push_back(splashShown);
        return defaultButton;
    }
    std::vector<QString> captions;
    std::vector<bool> splashShownAtQuestion;
};

TEST_F(StageLayoutTest, TheResumeQuestionIsNeverUnderTheSplash) {
    SplashWatchingBox box;
    m_messageBoxOverride = &box;
    WriteGbk("抽奖号码库.txt", "A\r\nB\r\n");
    WriteGbk("进度.a", "A\r\n");
    Start();
    ASSERT_EQ(box.captions.size(), 1u);
    EXPECT_EQ(box.captions[0], QStringLiteral("提示"));
    EXPECT_FALSE(box.splashShownAtQuestion[0]);
}

}  // namespace
}  // namespace korvani::testing
