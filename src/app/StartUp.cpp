// The start-up sequence of the main window.

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <algorithm>
#include <cmath>

#include "app/LoadingSplash.h"
#include "app/MainWindow.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/GbkText.h"
#include "platform/GlobalHotKey.h"
#include "platform/ImageDecoder.h"
#include "platform/Screen.h"
#include "settings/SettingsPanel.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"

namespace korvani {

namespace {

constexpr int kButtonHeight = 70;
// How often the splash gets to repaint while a long participant list loads.
constexpr uint32_t kRepaintEveryMs = 50;
constexpr size_t kLoadSliceBytes = 256 * 1024;

int TitleHeight(const QWidget* label) {
    return static_cast<int>(std::floor(label->font().pointSizeF() * 1.8));
}

}  // namespace

bool MainWindow::RunStartUp() {
    // A draw's files that a crash left half committed are put right before anything reads them.
    m_event.RecoverFiles();

    const QSize screen = PrimaryScreenSize();
    // The window takes the whole screen; the titles span it.
    setGeometry(0, 0, screen.width(), screen.height());
    for (QWidget* label : {static_cast<QWidget*>(m_mainTitle), static_cast<QWidget*>(m_congratulation),
                           static_cast<QWidget*>(m_subtitle)}) {
        label->resize(width(), label->height());
    }

    // The titles from the configuration.
    const std::string defaultTitle = Gbk("某某公司现场抽奖仪式");
    m_mainTitle->setText(FromGbk(m_event.Config().ReadSetting(kSectionZbt, kMainTitleKey, defaultTitle)));
    m_subtitle->setText(FromGbk(m_event.Config().ReadSetting(kSectionZbt, kSubtitleKey, defaultTitle)));

    // The grab handle at the start button's right edge.
    m_buttonHandle->move(m_startButton->x() + m_startButton->width(), m_startButton->y());

    // F1 for the whole desktop; a key another program holds stays silent.
    m_hotKey = CreateGlobalHotKey(this);
    connect(m_hotKey.get(), &GlobalHotKey::Triggered, this, &MainWindow::OnHotKey);
    m_hotKeyId = m_hotKey->Register(Qt::Key_F1) ? GlobalHotKey::kF1Id : -1;

    // Rounded buttons, clipped once for their present size.
    m_startButton->ApplyRoundedRegion();
    m_stopButton->ApplyRoundedRegion();

    // Without a participant list there is nothing to draw.
    const std::filesystem::path listPath = m_context.appDir / "抽奖号码库.txt";
    if (!PathExists(listPath)) {
        m_context.messageBox->Show(QStringLiteral("抽奖号码库文件不存在！"),
                                   QStringLiteral("抽奖号码库文件不存在"), MessageBox::Buttons::Ok,
                                   MessageBox::Icon::None, MessageBox::Answer::Ok);
        m_context.exitProgram(0);
        return false;
    }

    // The list is read with the pool below; an unreadable list, or anything but a regular file of
    // that name (a folder, a FIFO), loads as an empty pool without waiting on it.

    // Settings, then what they decide about the window.
    m_event.LoadSettings();
    m_settingsFrame->ShowModel();
    ApplyWindowMode();
    ApplySettingsToControls();

    // The pool, behind the splash. Its fingerprint for the audit record is taken once the stage
    // shows, on another thread in idle time, so the long list costs no more time to load.
    m_event.Pool().Clear();
    FileFingerprint listFingerprint(listPath, false);
    LoadingSplash splash;
    splash.show();
    QCoreApplication::processEvents();
    LoadParticipants(splash, listPath);

    // Start has the focus; a draw counts from the first winner until a tier says otherwise.
    m_startButton->setFocus();
    m_event.State().nextOrdinal = 1;

    // The background picture, decoded no larger than the stage shows it; a missing or broken file
    // shows the colour.
    SetBackgroundPicture(DecodeImage(ReadWholeFile(m_context.appDir / "底图.jpg").value_or(std::string()),
                                     PrimaryScreenSize()));

    // The tier line takes the subtitle's colour.
    SetTextColour(m_progress, TextColour(m_subtitle));
    SetTextColour(m_tierHint, TextColour(m_subtitle));

    // The named tiers, none chosen yet.
    FillTierChooser();

    // Buttons centred, the tier line at the bottom edge.
    ApplyDefaultLayout();

    // Continue an interrupted event, or keep the earlier results aside for a fresh one. The splash
    // stays on top of every window, so it steps aside while the resume question is up.
    splash.hide();
    OfferResume(splash, std::move(listFingerprint));

    // The winner line's alignment from the configuration.
    ApplyWinnerAlignment();

    // A window size kept from the last run in windowed mode.
    if (m_event.Settings().windowMode == WindowMode::Windowed) {
        if (const std::optional<QSize> saved = SavedWindowSize()) resize(*saved);
    }

    // Title heights follow their fonts.
    m_mainTitle->resize(m_mainTitle->width(), TitleHeight(m_mainTitle));
    m_subtitle->resize(m_subtitle->width(), TitleHeight(m_subtitle));

    // The operator's saved places, then the splash goes.
    RestoreLayout();
    splash.close();

    // The title file in the working folder has the last word on the main title.
    ApplyTitleFile();
    // The prize-picture marks, the open panel on top and the window size, for the whole run.
    m_settingsFrame->StartIndicatorTimer();
    // A folder that cannot keep the winners is said before the first draw, with what to do.
    if (const std::optional<std::string> problem = m_event.FolderProblem())
        ShowWarning(QString::fromStdString(*problem));
    return true;
}

void MainWindow::LoadParticipants(LoadingSplash& splash, const std::filesystem::path& listPath) {
    PoolLoader loader(m_event.Pool(), listPath, m_event.PoolExclusions());
    Clock& clock = *m_context.clock;
    uint32_t lastRepaint = clock.Milliseconds();
    while (loader.Step(kLoadSliceBytes)) {
        if (clock.Milliseconds() - lastRepaint >= kRepaintEveryMs) {
            QCoreApplication::processEvents();
            lastRepaint = clock.Milliseconds();
        }
    }
    splash.update();
}

std::optional<QSize> MainWindow::SavedWindowSize() const {
    const std::string savedWidth = m_event.Config().ReadSetting(kSectionWeizhi, WindowWidthKey());
    if (savedWidth.empty()) return std::nullopt;
    // A damaged size neither makes the window vanish nor asks for a backing store of gigabytes.
    const QSize screen = PrimaryScreenSize();
    return QSize(std::clamp(TextToInt(savedWidth), 1, 2 * screen.width()),
                 std::clamp(TextToInt(m_event.Config().ReadSetting(kSectionWeizhi, WindowHeightKey())), 1,
                            2 * screen.height()));
}

void MainWindow::ApplyWindowMode() {
    const QSize screen = PrimaryScreenSize();
    if (m_event.Settings().windowMode == WindowMode::Windowed) {
        setWindowFlag(Qt::FramelessWindowHint, false);
        resize(SavedWindowSize().value_or(
            QSize(std::max(1, screen.width() - 20), std::max(1, screen.height() - 20))));
        // The frame's corner, not the client area's, at the screen's corner: the title bar stays
        // on the screen. The rest is checked once the window manager has framed it.
        move(0, 0);
    } else {
        setWindowFlag(Qt::FramelessWindowHint, true);
        setGeometry(0, 0, screen.width(), screen.height());
    }
    ShowWindowModeTick();
}

void MainWindow::ApplySettingsToControls() {
    if (m_event.Settings().backgroundColour)
        m_backgroundColour = ColourFromRef(*m_event.Settings().backgroundColour);
    const int buttonHeight = m_event.Settings().hideButtons ? 0 : kButtonHeight;
    m_startButton->resize(m_startButton->width(), buttonHeight);
    m_stopButton->resize(m_stopButton->width(), buttonHeight);
    if (m_event.Settings().pictureSizeSaved) {
        m_prizePicture->resize(std::max(0, TextToInt(m_event.Settings().pictureWidth)),
                               std::max(0, TextToInt(m_event.Settings().pictureHeight)));
    }
    TransparentLabel* const labels[] = {m_mainTitle, m_subtitle, m_winnerLine, m_congratulation};
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<SavedFont>& saved = m_event.Settings().fonts[i];
        if (!saved) continue;
        // Only face, size and colour are kept; weight stays as designed.
        labels[i]->setFont(StageFont(FromGbk(saved->face), saved->pointSize, labels[i]->font().bold()));
        SetTextColour(labels[i], ColourFromRef(saved->colour));
    }
    m_tierHint->setText(FromGbk(m_event.Settings().tierHint));
    ShowMusicTick();
    update();
}

void MainWindow::ApplyWinnerAlignment() {
    const std::string value = m_event.Config().ReadSetting(kSectionZbt, WinnerAlignKey());
    Qt::Alignment alignment = Qt::AlignHCenter;
    if (value == "0") alignment = Qt::AlignLeft;
    if (value == "2") alignment = Qt::AlignRight;
    m_winnerLine->setAlignment(alignment | Qt::AlignTop);
    // Only a known value moves the tick; anything else leaves "居中" ticked as designed.
    if (value == "0" || value == "1" || value == "2")
        ShowAlignmentTick(static_cast<TextAlign>(value[0] - '0'));
}

void MainWindow::ApplyTitleFile() {
    const std::optional<std::string> content = ReadWholeFile(m_context.workingDir / "cjini.txt");
    if (!content) return;
    if (!content->empty()) {
        // The text ends at the first NUL or end-of-file mark.
        const size_t end = content->find_first_of(std::string_view("\0\x1a", 2));
        m_mainTitle->setText(FromGbk(std::string_view(*content).substr(0, end)));
        return;
    }
    m_mainTitle->setText(QStringLiteral("请在这里写入公司名称"));
    m_context.messageBox->Show(QStringLiteral("请写入公司名称"), QStringLiteral("信息："),
                               MessageBox::Buttons::Ok, MessageBox::Icon::None, MessageBox::Answer::Ok);
}

}  // namespace korvani
