#include "app/MainWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "app/DesignPlaces.h"
#include "config/LayoutScaling.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"
#include "draw/DrawCycle.h"
#include "platform/GbkLiteral.h"
#include "platform/GbkText.h"
#include "platform/GlobalHotKey.h"
#include "platform/Screen.h"
#include "settings/PasswordDialog.h"
#include "settings/SettingsPanel.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"
#include "stage/WinnerLine.h"

namespace korvani {

namespace {

// How often winners that could not be saved are tried again.
constexpr int kRetrySaveMs = 5000;

void Place(QWidget* widget, const DesignRect& place) {
    widget->setGeometry(place.left, place.top, place.width, place.height);
}

TransparentLabel* MakeLabel(const QString& name, QWidget* parent, const DesignRect& place,
                            const QColor& colour, Qt::Alignment alignment, const QFont& font) {
    auto* label = new TransparentLabel(name, parent);
    Place(label, place);
    SetTextColour(label, colour);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(font);
    return label;
}

}  // namespace

MainWindow::MainWindow(AppContext context)
    : QWidget(nullptr), m_context(std::move(context)), m_event(m_context.appDir, *m_context.clock) {
    if (m_context.localTime) m_event.SetLocalTime(m_context.localTime);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("KorvaniVer5.0"));
    setGeometry(50, 50, 1000, 760);
    setFocusPolicy(Qt::StrongFocus);
    CreateControls();
    SetUpStageInput();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
    const QColor white(255, 255, 255);
    const QColor yellow(255, 255, 0);
    m_mainTitle = MakeLabel(QStringLiteral("透明标签_主标题"), this, kDesignMainTitle, white,
                            Qt::AlignHCenter, StageFont(QStringLiteral("宋体"), 48, true));
    m_subtitle = MakeLabel(QStringLiteral("透明标签_副标题"), this, kDesignSubtitle, white, Qt::AlignHCenter,
                           StageFont(QStringLiteral("幼圆"), 20, true));
    m_winnerRows = new WinnerLine(QStringLiteral("透明标签_中奖人"), this);
    m_winnerLine = m_winnerRows;
    Place(m_winnerLine, kDesignWinnerLine);
    SetTextColour(m_winnerLine, yellow);
    // The rows are drawn from the line's top, so no row is ever cut by the line's height.
    m_winnerLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_winnerLine->setFont(StageFont(QStringLiteral("宋体"), 28, true));
    m_congratulation = MakeLabel(QStringLiteral("透明标签_恭喜"), this, kDesignCongratulation, yellow,
                                 Qt::AlignHCenter, StageFont(QStringLiteral("宋体"), 36, true));
    m_congratulation->hide();

    m_startButton = new PictureButton(QStringLiteral("超级按钮_开始"), QStringLiteral("开 始"),
                                      QColor(220, 120, 0), this);
    Place(m_startButton, kDesignButton);
    m_stopButton =
        new PictureButton(QStringLiteral("超级按钮_停止"), QStringLiteral("停 止"), QColor(170, 0, 20), this);
    Place(m_stopButton, kDesignButton);
    m_stopButton->hide();
    m_buttonHandle = new TransparentLabel(QStringLiteral("透明标签_按钮移动"), this);
    Place(m_buttonHandle, kDesignButtonHandle);
    m_buttonHandle->setCursor(Qt::PointingHandCursor);

    m_tierChooser = new QComboBox(this);
    m_tierChooser->setObjectName(QStringLiteral("组合框1"));
    m_tierChooser->setEditable(false);
    Place(m_tierChooser, kDesignTierChooser);
    m_tierHint = MakeLabel(QStringLiteral("透明标签_奖项等级"), this, kDesignTierHint, white, Qt::AlignLeft,
                           StageFont(QStringLiteral("宋体"), 14, false));
    m_progress = MakeLabel(QStringLiteral("透明标签_抽取进度"), this, kDesignProgress, QColor(255, 128, 0),
                           Qt::AlignLeft, StageFont(QStringLiteral("宋体"), 14, true));

    m_prizePicture = new PictureBox(QStringLiteral("动画框_奖品图片"), this);
    Place(m_prizePicture, kDesignPrizePicture);
    m_prizePicture->hide();
    // Whatever the operator drags over it, the picture never hides a winner or a title.
    m_prizePicture->lower();
    QFont nameFont = StageFont(QString(), 22, true);
    m_prizeName = MakeLabel(QStringLiteral("透明标签_奖品名称"), this, kDesignPrizeName, yellow,
                            Qt::AlignHCenter, nameFont);
    m_prizeName->hide();

    // Red on the stage's corner while winners wait for the disk: the operator sees it, and so does
    // anyone checking the hall's screen.
    m_unsavedMark =
        MakeLabel(QStringLiteral("透明标签_未保存"), this, DesignRect{0, 0, 10, 10}, QColor(255, 40, 40),
                  Qt::AlignRight, StageFont(QStringLiteral("黑体"), 16, true));
    m_unsavedMark->hide();
    m_retrySaveTimer = new QTimer(this);
    m_retrySaveTimer->setObjectName(QStringLiteral("RetrySaveTimer"));
    m_retrySaveTimer->setInterval(kRetrySaveMs);
    connect(m_retrySaveTimer, &QTimer::timeout, this, [this] {
        m_event.RetrySave();
        UpdateUnsavedMark();
    });

    m_settingsFrame = new SettingsPanel(m_event.Settings(), m_event.Config(), m_context.appDir,
                                        *m_context.messageBox, *m_context.fileChooser, PanelHooks(), this);

    m_autoStopTimer = new QTimer(this);
    m_autoStopTimer->setObjectName(QStringLiteral("时钟_定时停止"));
    m_autoStopTimer->setSingleShot(true);
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    m_effectsTimer = new QTimer(this);
    m_effectsTimer->setObjectName(QStringLiteral("EffectsTimer"));
    m_effectsTimer->setSingleShot(true);

    connect(m_tierChooser, &QComboBox::activated, this, &MainWindow::SelectTier);
    connect(m_startButton, &QAbstractButton::clicked, this, &MainWindow::StartDraw);
    connect(m_stopButton, &QAbstractButton::clicked, this, &MainWindow::StopDraw);
    connect(m_autoStopTimer, &QTimer::timeout, this, &MainWindow::StopDraw);
    connect(m_frameTimer, &QTimer::timeout, this, &MainWindow::NextFrame);
    connect(m_effectsTimer, &QTimer::timeout, this, &MainWindow::FinishCelebration);
    // The space bar belongs to the draw wherever the focus is on the stage.
    for (QObject* target : {static_cast<QObject*>(m_tierChooser), static_cast<QObject*>(m_startButton),
                            static_cast<QObject*>(m_stopButton)}) {
        target->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (HandleSpaceKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

QSize MainWindow::OuterSize() const {
    const QRect frame = frameGeometry();
    return frame.isValid() ? frame.size() : size();
}

void MainWindow::SetBackgroundPicture(const QImage& image) {
    m_backgroundImage = image;
    m_scaledBackground = QPixmap();
    update();
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_backgroundImage.isNull()) {
        painter.fillRect(rect(), m_backgroundColour);
        return;
    }
    // The stretched picture is made once per window size, never per frame of a draw.
    if (m_scaledBackground.size() != size()) {
        m_scaledBackground = QPixmap::fromImage(
            m_backgroundImage.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.drawPixmap(0, 0, m_scaledBackground);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (!HandleSpaceKey(event)) QWidget::keyPressEvent(event);
}

void MainWindow::SetResultsViewer(std::function<void()> open, std::function<bool()> isOpen,
                                  std::function<void()> close) {
    m_openViewer = std::move(open);
    m_viewerIsOpen = std::move(isOpen);
    m_closeViewer = std::move(close);
}

void MainWindow::OnHotKey(int id) {
    if (id != m_hotKeyId) return;
    // The viewer would cover the stage while the auto-stop draws behind it: F1 waits for the stop.
    if (m_event.DrawRunning()) {
        Q_EMIT HotKeyHandled(false);
        return;
    }
    // The viewer is modal: a second F1 arrives inside the first call's open(), finds the viewer
    // open, does not open it again, and closes it; the first call then finds it closed.
    const auto viewerOpen = [this] { return m_viewerIsOpen && m_viewerIsOpen(); };
    if (m_viewerToggle == 0) {
        if (!viewerOpen() && m_openViewer) m_openViewer();
        m_viewerToggle = 1;
    }
    if (m_viewerToggle == 1) {
        if (viewerOpen() && m_closeViewer) m_closeViewer();
        m_viewerToggle = 0;
    }
    Q_EMIT HotKeyHandled(viewerOpen());
}

SettingsPanelHooks MainWindow::PanelHooks() {
    SettingsPanelHooks hooks;
    hooks.refillTierChooser = [this] { FillTierChooser(); };
    hooks.setTierHint = [this](const QString& text) { m_tierHint->setText(text); };
    hooks.resetPrizePicture = [this](int width, int height) {
        m_prizePicture->ClearPicture();
        m_prizePicture->resize(width, height);
        m_prizePicture->hide();
    };
    hooks.setButtonHeights = [this](int height) {
        m_startButton->resize(m_startButton->width(), height);
        m_stopButton->resize(m_stopButton->width(), height);
    };
    hooks.closeEffects = [this] { FinishCelebration(); };
    // The panel's saves are the event's: one write of the whole settings file.
    hooks.saveSettings = [this](const std::vector<IniFile::Setting>& settings) {
        return !m_event.SaveSettings(settings).has_value();
    };
    hooks.isWindowed = [this] { return m_event.Settings().windowMode == WindowMode::Windowed; };
    hooks.windowSize = [this] { return size(); };
    return hooks;
}

// "奖项设置": the settings panel, behind the settings password.
void MainWindow::OpenSettings() {
    PasswordDialog dialog(
        m_event.Config(), *m_context.messageBox, *m_context.inputBox,
        [this] { m_settingsFrame->OpenSettingsPanel(); }, this);
    if (m_context.runDialog) {
        m_context.runDialog(dialog);
        return;
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

void MainWindow::FillTierChooser() {
    m_tierChooser->clear();
    for (const TierFields& tier : m_event.Settings().tiers) {
        if (!tier.name.empty()) m_tierChooser->addItem(FromGbk(tier.name));
    }
    m_tierChooser->setCurrentIndex(-1);
}

void MainWindow::RestoreLayout() {
    const QSize screen = PrimaryScreenSize();
    const int32_t savedWidth =
        EffectiveSavedScreen(m_event.Config().ReadSetting(kSectionWeizhi, ScreenWidthKey()), screen.width());
    const int32_t savedHeight = EffectiveSavedScreen(
        m_event.Config().ReadSetting(kSectionWeizhi, ScreenHeightKey()), screen.height());

    // The elements in restore order; the button group is tested on the start button's key alone.
    constexpr StageElement kOrder[] = {
        StageElement::MainTitle,      StageElement::Subtitle,    StageElement::Winner,
        StageElement::Congratulation, StageElement::TierChooser, StageElement::Progress,
        StageElement::TierHint,       StageElement::StartButton, StageElement::PrizePicture,
    };
    const auto restore = [&](bool lefts) {
        const int32_t saved = lefts ? savedWidth : savedHeight;
        const int32_t current = lefts ? screen.width() : screen.height();
        const auto apply = [&](StageElement element) {
            QWidget* widget = ElementWidget(element);
            const std::string& key = lefts ? PlaceLeftKey(element) : PlaceTopKey(element);
            const int32_t scaled =
                ScalePlace(TextToNumber(m_event.Config().ReadSetting(kSectionZweizhi, key)), saved, current);
            // A damaged or foreign place must not lose the element: part of it stays on the stage.
            const int32_t value = lefts ? KeepReachable(scaled, widget->width(), width())
                                        : KeepReachable(scaled, widget->height(), height());
            widget->move(lefts ? value : widget->x(), lefts ? widget->y() : value);
        };
        for (const StageElement element : kOrder) {
            const std::string& key = lefts ? PlaceLeftKey(element) : PlaceTopKey(element);
            if (m_event.Config().ReadSetting(kSectionZweizhi, key).empty()) continue;
            apply(element);
            if (element == StageElement::StartButton) {
                apply(StageElement::StopButton);
                apply(StageElement::ButtonHandle);
            }
        }
    };
    restore(true);
    restore(false);
}

}  // namespace korvani
