/*
 * Builds the operator's window beside the stage and keeps it in step with it. The stage holds the
 * state of the draw: the tier chooser, the Start/Stop button, the screen chooser and the space bar
 * pass the operator's action to it. Its signals lead back to the Show and Refresh methods, which
 * mostly read the stage again rather than rely on what a signal carries, so calling one once too
 * often does no harm. The constructor has a fixed order: the helper objects, the widgets, the
 * countdown timer, the connections, and last the first reading of the stage.
 */
#include "app/OperatorConsole.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ConsoleCommands.h"
#include "app/ConsoleOutcome.h"
#include "app/ConsoleStatus.h"
#include "app/MainWindow.h"
#include "app/StageScreens.h"
#include "draw/DrawCycle.h"
#include "draw/FindTier.h"
#include "draw/PrizeTier.h"
#include "platform/GbkText.h"
#include "platform/Screen.h"
#include "stage/StageMenu.h"
#include "stage/StageMiniature.h"

namespace korvani {

namespace {

// How often the auto-stop's countdown is read while it runs.
constexpr int kCountdownMs = 200;

// The commands an operator reaches for during an event, as buttons beside the menu bar.
const char* const kQuickCommands[] = {"奖项设置",     "导入名单…",    "当前某中奖人放弃",
                                      "查看中奖结果", "导出中奖结果", "查看未中奖名单"};

// The title is what the operator reads, the name what a lookup by objectName finds. The box comes
// back without a layout; the caller gives it one.
QGroupBox* Group(const QString& title, const QString& name, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

}  // namespace

// Qt::Window makes this a top-level window even when it has a parent. The stage is kept by
// reference and must outlive the console. Its Screens() must already exist here, because the
// screen chooser connects to it during construction.
OperatorConsole::OperatorConsole(MainWindow& stage, QWidget* parent)
    : QWidget(parent, Qt::Window), m_stage(stage) {
    setObjectName(QStringLiteral("OperatorConsole"));
    setWindowTitle(QStringLiteral("Korvani 操作台"));
    setMinimumSize(1024, 640);
    resize(1280, 720);

    // The helpers come before any layout: the quick buttons ask m_commands for its actions, and
    // the menu bar, the miniature, the status and the outcome are placed further down. As children
    // of the console they are deleted by Qt with it.
    m_commands = new ConsoleCommands(m_stage, this);
    m_outcome = new ConsoleOutcome(m_stage.GetEvent(), this);
    m_status = new ConsoleStatus(m_stage.GetEvent(), this);
    m_miniature = new StageMiniature(m_stage, this);

    QWidget* draw = CreateDrawControls();
    QGroupBox* preview = Group(QStringLiteral("舞台画面"), QStringLiteral("控制台_舞台画面"), this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(m_miniature);
    previewLayout->addWidget(CreateScreenChooser());
    QGroupBox* record = Group(QStringLiteral("记录与保存"), QStringLiteral("控制台_记录"), this);
    auto* recordLayout = new QVBoxLayout(record);
    recordLayout->addWidget(m_status);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(draw);
    leftLayout->addWidget(preview, 1);
    leftLayout->addWidget(record);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("控制台_分隔"));
    // Without this the operator could drag the divider until one side had vanished during an
    // event.
    split->setChildrenCollapsible(false);
    split->addWidget(left);
    split->addWidget(m_outcome);
    // Qt weighs these factors with the initial size of each side, so 3 and 2 favour the left side
    // in growth but do not promise an exact 3:2 split.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    // A plain QWidget has no place for a menu bar of its own, so the layout holds it above the
    // other rows.
    layout->setMenuBar(m_commands->MenuBar());
    layout->addWidget(CreateQuickCommands());
    layout->addWidget(split, 1);

    // Must exist before ShowDrawPhase is first called below, since that ends in ShowAutoStop,
    // which starts or stops this timer.
    m_countdown = new QTimer(this);
    m_countdown->setInterval(kCountdownMs);
    connect(m_countdown, &QTimer::timeout, this, &OperatorConsole::ShowAutoStop);

    ConnectStage();
    // Comes after all the widgets are built, because the filter goes only on children that exist
    // at this moment.
    TakeSpaceBar();
    ShowTierList();
    ShowDrawPhase();
    // The operator's first step is the tier: the keyboard starts there.
    m_tiers->setFocus();
}

OperatorConsole::~OperatorConsole() = default;

QWidget* OperatorConsole::CreateScreenChooser() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("舞台所在屏幕："), row);
    m_screens = new QComboBox(row);
    m_screens->setObjectName(QStringLiteral("控制台_舞台屏幕"));
    m_screens->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(caption);
    layout->addWidget(m_screens);
    layout->addStretch();
    // The operator's pick is kept for the next start; the stage moves at once.
    connect(m_screens, &QComboBox::activated, this, [this](int index) {
        // The list is read again at each pick because screens can come and go while the console is
        // open. The chooser's index counts in the order of this same list.
        const std::vector<QScreen*> screens = StageScreens::Screens();
        // An index beyond the list, as after a screen was unplugged, is dropped and the stage
        // stays where it is.
        if (index >= 0 && static_cast<size_t>(index) < screens.size())
            m_stage.Screens().PutStageOn(screens[static_cast<size_t>(index)]);
    });
    connect(&m_stage.Screens(), &StageScreens::StagePlaced, this, &OperatorConsole::ShowScreens);
    ShowScreens();
    return row;
}

// Rebuilds the whole list, at first and whenever the stage is placed, so the mark of the current
// screen follows moves made elsewhere too.
void OperatorConsole::ShowScreens() {
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from being announced as changes.
    const QSignalBlocker quiet(m_screens);
    m_screens->clear();
    for (const QScreen* screen : StageScreens::Screens()) {
        // A 1920 by 1080 screen named A reads "A（1920×1080）", with " 主屏幕" added when it is the
        // primary one.
        QString text = QStringLiteral("%1（%2×%3）")
                           .arg(screen->name())
                           .arg(screen->size().width())
                           .arg(screen->size().height());
        if (screen == QGuiApplication::primaryScreen()) text += QStringLiteral(" 主屏幕");
        m_screens->addItem(text);
        // The item was just appended, so its index is count() - 1: the third screen gets index 2.
        if (screen == StageScreen()) m_screens->setCurrentIndex(m_screens->count() - 1);
    }
}

QWidget* OperatorConsole::CreateDrawControls() {
    QGroupBox* group = Group(QStringLiteral("抽奖"), QStringLiteral("控制台_抽奖"), this);
    m_tiers = new QComboBox(group);
    m_tiers->setObjectName(QStringLiteral("控制台_奖项"));
    // Shows while the current index is -1, which is what ShowChosenTier sets when the stage has no
    // tier chosen.
    m_tiers->setPlaceholderText(QStringLiteral("请选择奖项"));
    m_tiers->setMinimumContentsLength(8);
    QFont tierFont = m_tiers->font();
    // Scaled from the font in use, so the sizes follow the system's setting: 10 points become 14
    // here and 24 on the button below.
    tierFont.setPointSizeF(tierFont.pointSizeF() * 1.4);
    m_tiers->setFont(tierFont);

    m_startStop = new QPushButton(group);
    m_startStop->setObjectName(QStringLiteral("控制台_开始停止"));
    m_startStop->setMinimumHeight(72);
    m_startStop->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont buttonFont = m_startStop->font();
    buttonFont.setPointSizeF(buttonFont.pointSizeF() * 2.4);
    buttonFont.setBold(true);
    m_startStop->setFont(buttonFont);

    m_perDraw = new QLabel(group);
    m_perDraw->setObjectName(QStringLiteral("控制台_每次人数"));
    m_autoStop = new QLabel(group);
    m_autoStop->setObjectName(QStringLiteral("控制台_自动停止"));
    m_autoStop->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* caption = new QLabel(QStringLiteral("奖项："), group);
    caption->setFont(tierFont);
    auto* grid = new QGridLayout(group);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(m_tiers, 0, 1);
    grid->addWidget(m_startStop, 1, 0, 1, 2);
    grid->addWidget(m_perDraw, 2, 0);
    grid->addWidget(m_autoStop, 2, 1);
    grid->setColumnStretch(1, 1);

    // The activated signal comes only from the operator's own pick. ShowChosenTier can therefore
    // set the index from code without calling ChooseTier again.
    connect(m_tiers, &QComboBox::activated, this, [this](int index) {
        m_stage.ChooseTier(index);
        // A refused choice leaves the stage's chooser where it now stands; show the same.
        ShowChosenTier();
    });
    connect(m_startStop, &QPushButton::clicked, this, &OperatorConsole::StartOrStop);
    return group;
}

// Needs m_commands. The names in kQuickCommands must match the texts under which it finds its
// actions.
QWidget* OperatorConsole::CreateQuickCommands() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("控制台_常用命令"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char* item : kQuickCommands) {
        const QString text = QString::fromUtf8(item);
        QAction* action = m_commands->Action(text);
        // A name without an action gets no button, and the rest of the row is still built.
        if (action == nullptr) continue;
        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("控制台按钮_") + text);
        // The button takes its text, enabled state and trigger from the action, so a command
        // disabled there is disabled here as well, with no code of its own.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(button);
    }
    layout->addStretch();
    return row;
}

void OperatorConsole::ConnectStage() {
    MainWindow* stage = &m_stage;
    connect(stage, &MainWindow::TierListFilled, this, &OperatorConsole::ShowTierList);
    connect(stage, &MainWindow::ChosenTierShown, this, &OperatorConsole::ShowChosenTier);
    connect(stage, &MainWindow::TierChosen, this, &OperatorConsole::ShowChosenTier);
    connect(stage, &MainWindow::DrawPhaseChanged, this, &OperatorConsole::ShowDrawPhase);
    connect(stage, &MainWindow::DrawRolling, this, &OperatorConsole::ShowDrawPhase);
    connect(stage, &MainWindow::RollingFrameShown, m_miniature, &StageMiniature::StageFrame);
    // The outcome needs the number of winners just drawn, so this does not go through
    // RefreshEvent. The saved flag is left unused; the status is refreshed instead.
    connect(stage, &MainWindow::DrawBooked, this, [this](int winners, bool) {
        m_outcome->DrawBooked(winners);
        m_status->Refresh();
    });
    connect(stage, &MainWindow::ForfeitBooked, this, &OperatorConsole::RefreshEvent);
    connect(stage, &MainWindow::ListImported, this, &OperatorConsole::RefreshEvent);
    connect(stage, &MainWindow::SavedStateChanged, m_status, &ConsoleStatus::Refresh);
    // A command chosen on the stage's own menu may have changed the event (settings, a reset); it
    // is read again once the command is over.
    connect(&m_stage.Menu(), &StageMenu::ItemChosen, this, &OperatorConsole::RefreshEvent,
            Qt::QueuedConnection);
    // A command may change both the event and the phase of the draw, so both are read again.
    connect(m_commands, &ConsoleCommands::CommandRun, this, [this] {
        RefreshEvent();
        ShowDrawPhase();
    });
}

// The space bar is the draw's wherever the focus is in the console, as on the stage; only the
// search line keeps it for typing.
void OperatorConsole::TakeSpaceBar() {
    // Lets the console itself take the focus, by click or Tab, so that keys also arrive when no
    // child has it.
    setFocusPolicy(Qt::StrongFocus);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(child) == nullptr) child->installEventFilter(this);
    }
}

// Runs before the focused child sees the key. Press and release are both swallowed, because a
// focused button would otherwise take the space bar as a click on itself. The type is tested
// first, which makes the cast to QKeyEvent valid.
bool OperatorConsole::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        m_stage.HandleSpaceKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// The filter sits on the children only; this takes keys sent to the console itself and those a
// child passes up unhandled.
void OperatorConsole::keyPressEvent(QKeyEvent* event) {
    if (!m_stage.HandleSpaceKey(event)) QWidget::keyPressEvent(event);
}

void OperatorConsole::keyReleaseEvent(QKeyEvent* event) {
    if (!m_stage.HandleSpaceKey(event)) QWidget::keyReleaseEvent(event);
}

// Clearing loses the current item, so the names go in first and the stage's choice is set on them
// afterwards.
void OperatorConsole::ShowTierList() {
    m_tiers->clear();
    m_tiers->addItems(m_stage.TierNames());
    ShowChosenTier();
    RefreshEvent();
}

// Follows the stage's index, -1 included, and reads the number per draw from the settings each
// time, so a changed setting shows on the next refresh.
void OperatorConsole::ShowChosenTier() {
    const int index = m_stage.ChosenTierIndex();
    if (m_tiers->currentIndex() != index) m_tiers->setCurrentIndex(index);
    const SettingsModel& settings = m_stage.Settings();
    // The chooser's text is turned into GBK for the lookup. When no tier matches, the label shows
    // a dash instead of a number.
    const std::optional<int> tier = FindTier(settings, ToGbk(m_stage.ChooserText()));
    m_perDraw->setText(tier ? QStringLiteral("每次抽取 %1 人").arg(ReadPrizeTier(settings, *tier).perDraw)
                            : QStringLiteral("每次抽取 —"));
}

// Caption and colour hang on the rolling flag alone, the same flag StartOrStop tests, so a click
// does what the button says.
void OperatorConsole::ShowDrawPhase() {
    const bool rolling = m_stage.Draw().rolling;
    m_startStop->setText(rolling ? QStringLiteral("停 止") : QStringLiteral("开 始"));
    m_startStop->setStyleSheet(rolling ? QStringLiteral("QPushButton { color: #b00014; }")
                                       : QStringLiteral("QPushButton { color: #c06000; }"));
    m_tiers->setEnabled(m_stage.TierChoiceOpen());
    m_commands->ShowHeld();
    ShowAutoStop();
}

// Both the display and the switch of its own timer: the first call that finds a countdown starts
// the timer, and the first that finds none stops it.
void OperatorConsole::ShowAutoStop() {
    const int left = m_stage.AutoStopLeftMs();
    // The rolling flag is not enough, as it is also set while the draw is only armed; the phase
    // must be Rolling as well. A negative time means that nothing is counting.
    const bool counting =
        left >= 0 && m_stage.Draw().rolling && m_stage.Cycle().Phase() == DrawPhase::Rolling;
    // Rounds up to whole seconds: 2001 ms gives 3000 / 1000 = 3, 2000 ms gives 2, and 1 ms still
    // shows 1. Zero appears only when no time is left.
    m_autoStop->setText(counting ? QStringLiteral("自动停止：%1 秒").arg((left + 999) / 1000)
                                 : QStringLiteral("自动停止：—"));
    // Started only when idle, because start() on a running timer would begin its interval again.
    if (counting && !m_countdown->isActive()) m_countdown->start();
    if (!counting) m_countdown->stop();
}

void OperatorConsole::StartOrStop() {
    // The stage's two buttons: Start while its Start shows, Stop while the draw rolls or is armed.
    if (m_stage.Draw().rolling) {
        // The caption is not touched here; it changes when the stage reports the new phase through
        // its signals.
        m_stage.StopDraw();
    } else {
        m_stage.StartDraw();
    }
}

// The common answer to changes whose extent is not known here, such as a forfeit, an import or a
// menu command. The tier is included because new settings can alter its number per draw.
void OperatorConsole::RefreshEvent() {
    m_outcome->Refresh();
    m_status->Refresh();
    ShowChosenTier();
}

void OperatorConsole::closeEvent(QCloseEvent* event) {
    // The console's close box asks what the stage's "退出" asks; a refusal keeps both open.
    if (m_stage.CloseMainWindow()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void OperatorConsole::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Nothing was drawn while the console lay minimised.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) m_miniature->Refresh();
}

}  // namespace korvani
