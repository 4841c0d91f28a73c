// The stage laid out for the real window: the design layout scaled to it, the free part of the
// stage that the winners may use, and a window that stays wholly on the screen.

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/DesignPlaces.h"
#include "app/MainWindow.h"
#include "config/LayoutScaling.h"
#include "config/TextToNumber.h"
#include "draw/RollLayout.h"
#include "platform/GbkText.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"
#include "stage/WinnerLine.h"

namespace korvani {

namespace {

// How many pool entries are measured to foresee the widest entry that may roll.
constexpr size_t kRollingSampleSize = 256;

void PlaceScaled(QWidget* widget, const DesignRect& design, QSize window) {
    const DesignRect r = ScaleDesignRect(design, window.width(), window.height());
    widget->setGeometry(r.left, r.top, r.width, r.height);
}

void ScaleFont(QWidget* widget, int designPoints, int windowHeight) {
    QFont font = widget->font();
    font.setPointSize(ScaleDesignFontPoints(designPoints, windowHeight));
    widget->setFont(font);
}

}  // namespace

void MainWindow::ApplyDefaultLayout() {
    const QSize outer = OuterSize();
    const int windowHeight = outer.height();

    // The design layout scaled to the window, then the default steps: buttons centred, the
    // winner line on the whole width, the chooser row at the bottom.
    PlaceScaled(m_mainTitle, kDesignMainTitle, outer);
    PlaceScaled(m_subtitle, kDesignSubtitle, outer);
    PlaceScaled(m_congratulation, kDesignCongratulation, outer);
    for (QWidget* label : {static_cast<QWidget*>(m_mainTitle), static_cast<QWidget*>(m_congratulation),
                           static_cast<QWidget*>(m_subtitle)}) {
        label->resize(outer.width(), label->height());
    }
    const int buttonHeight = m_startButton->height() == 0 ? 0 : -1;  // hidden buttons stay hidden
    PlaceScaled(m_startButton, kDesignButton, outer);
    PlaceScaled(m_stopButton, kDesignButton, outer);
    if (buttonHeight == 0) {
        m_startButton->resize(m_startButton->width(), 0);
        m_stopButton->resize(m_stopButton->width(), 0);
    }
    PlaceScaled(m_buttonHandle, kDesignButtonHandle, outer);
    PlaceScaled(m_winnerLine, kDesignWinnerLine, outer);
    PlaceScaled(m_tierChooser, kDesignTierChooser, outer);
    PlaceScaled(m_tierHint, kDesignTierHint, outer);
    PlaceScaled(m_progress, kDesignProgress, outer);
    PlaceScaled(m_prizeName, kDesignPrizeName, outer);
    // The picture's size is the operator's setting; only its place follows the window.
    const DesignRect picture = ScaleDesignRect(kDesignPrizePicture, outer.width(), outer.height());
    m_prizePicture->move(picture.left, picture.top);
    if (!m_event.Settings().pictureSizeSaved) m_prizePicture->resize(picture.width, picture.height);

    // Design fonts grow with the window; fonts the operator chose stay as chosen.
    const int designPoints[] = {kDesignMainTitlePoints, kDesignSubtitlePoints, kDesignWinnerPoints,
                                kDesignCongratulationPoints};
    TransparentLabel* const labels[] = {m_mainTitle, m_subtitle, m_winnerLine, m_congratulation};
    for (size_t i = 0; i < 4; ++i) {
        if (!m_event.Settings().fonts[i]) ScaleFont(labels[i], designPoints[i], windowHeight);
    }
    ScaleFont(m_tierHint, kDesignHintPoints, windowHeight);
    ScaleFont(m_progress, kDesignHintPoints, windowHeight);
    ScaleFont(m_prizeName, kDesignPrizeNamePoints, windowHeight);
    ScaleFont(m_tierChooser, kDesignChooserPoints, windowHeight);

    const int buttonLeft = static_cast<int>(std::trunc(outer.width() / 2.0 - m_startButton->width() / 2.0));
    m_startButton->move(buttonLeft, m_startButton->y());
    m_stopButton->move(static_cast<int>(std::trunc(outer.width() / 2.0 - m_stopButton->width() / 2.0)),
                       m_stopButton->y());
    m_buttonHandle->move(m_startButton->x() + m_startButton->width(), m_startButton->y());
    // The rounded corners follow the buttons' scaled size.
    m_startButton->ApplyRoundedRegion();
    m_stopButton->ApplyRoundedRegion();
    m_winnerLine->setGeometry(0, m_winnerLine->y(), outer.width(), m_winnerLine->height());
    m_congratulation->move(0, m_congratulation->y());
    m_tierChooser->move(m_tierChooser->x(), outer.height() - m_tierChooser->height() - 60);
    m_tierHint->move(m_tierHint->x(), outer.height() - m_tierHint->height() - 55);
    m_progress->move(m_progress->x(), outer.height() - m_progress->height() - 55);
}

void MainWindow::PrepareWinnerLine() {
    // The winners may use the stage from the line's top down to the chooser row below it, within
    // the window's width and the line's own width.
    const QRect line = m_winnerLine->geometry();
    const int margin = width() / 100;  // no entry touches the screen's edge
    const int left = std::max(margin, line.left());
    const int right = std::min(width() - margin, line.left() + line.width());
    int bottom = height();
    for (const QWidget* row :
         {static_cast<const QWidget*>(m_tierChooser), static_cast<const QWidget*>(m_tierHint),
          static_cast<const QWidget*>(m_progress)}) {
        if (row->isVisible() && row->y() > line.top()) bottom = std::min(bottom, row->y());
    }
    bottom -= std::max(2, height() / 100);
    const QRect area(left, line.top(), std::max(0, right - left), std::max(0, bottom - line.top()));
    const QRect picture = m_prizePicture->isVisible() ? m_prizePicture->geometry() : QRect();
    m_winnerRows->SetFreeArea(area, LegibleFloorPixels(height()), picture);
    m_winnerRows->BeginDraw(RollingSample());
}

QStringList MainWindow::RollingSample() const {
    QStringList sample;
    const size_t count = m_event.Pool().Count();
    const size_t taken = std::min(count, kRollingSampleSize);
    for (size_t i = 0; i < taken; ++i) sample << FromGbk(m_event.Pool().EntryAt(i * count / taken));
    return sample;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window manager gives the window its frame only once it is shown.
    if (m_event.Settings().windowMode == WindowMode::Windowed) {
        QTimer::singleShot(0, this, &MainWindow::KeepWindowOnScreen);
        QTimer::singleShot(300, this, &MainWindow::KeepWindowOnScreen);
    }
}

void MainWindow::KeepWindowOnScreen() {
    if (m_event.Settings().windowMode != WindowMode::Windowed || isMinimized()) return;
    const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shown == nullptr) return;
    const QRect available = shown->availableGeometry();
    const QRect frame = frameGeometry();
    if (available.contains(frame)) return;
    // The whole window, title bar included, on the screen: smaller when it must be.
    const QSize margins = frame.size() - size();
    const QSize fitting(std::min(width(), available.width() - margins.width()),
                        std::min(height(), available.height() - margins.height()));
    if (fitting != size() && fitting.isValid()) resize(fitting);
    const QRect placed = frameGeometry();
    const int x = std::clamp(placed.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - placed.width()));
    const int y = std::clamp(placed.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - placed.height()));
    move(x, y);
}

}  // namespace korvani
