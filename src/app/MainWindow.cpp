/*
 * Builds the stage window and joins it to the objects that do the work. The constructor makes the
 * widgets and gathers them in m_controls, then creates the behaviour objects, which share m_event,
 * m_controls and in part m_context, and last connects signals and menu items. After that, public
 * calls, keys and window events are mostly handed on to the object responsible, while signals from
 * those objects are passed on as the window's own. The window itself decides where a right press
 * opens the menu and whether a close request is accepted.
 */
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "app/AppearanceCommands.h"
#include "app/DesignPlaces.h"
#include "app/ImportCommands.h"
#include "app/LayoutEditor.h"
#include "app/ResultsHotKey.h"
#include "app/SettingsCommand.h"
#include "app/ShutdownFlow.h"
#include "app/StageDraw.h"
#include "app/StageScreens.h"
#include "app/StartUpSequence.h"
#include "settings/SettingsPanel.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageMenu.h"
#include "stage/StageStyle.h"
#include "stage/TierChooser.h"
#include "stage/TransparentLabel.h"
#include "stage/WinnerLine.h"

namespace korvani {

namespace {

// Design coordinates go in unscaled; LayoutEditor::ApplyDefaultLayout fits them to the real window
// when it runs.
void Place(QWidget* widget, const DesignRect& place) {
    widget->setGeometry(place.left, place.top, place.width, place.height);
}

TransparentLabel* MakeLabel(const QString& name, QWidget* parent, const DesignRect& place,
                            const QColor& colour, Qt::Alignment alignment, const QFont& font) {
    auto* label = new TransparentLabel(name, parent);
    Place(label, place);
    SetTextColour(label, colour);
    // Callers give only the horizontal part; vertical centring is added for each label made here.
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(font);
    return label;
}

}  // namespace

const QStringList& CommandsHeldDuringDraw() {
    return StageMenu::HeldDuringDraw();
}

// The event is built from m_context, not from the parameter, which has already been moved from.
// Members are initialised in the order of their declaration, so m_context must be declared ahead
// of m_event. The clock is dereferenced here and must be set.
MainWindow::MainWindow(AppContext context)
    : QWidget(nullptr), m_context(std::move(context)), m_event(m_context.appDir, *m_context.clock) {
    if (m_context.localTime) m_event.SetLocalTime(m_context.localTime);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("KorvaniVer5.0"));
    setGeometry(50, 50, 1000, 760);
    setFocusPolicy(Qt::StrongFocus);
    // These four steps depend on one another: LayoutEditor installs event filters on the widgets
    // as it is constructed, the connections need both widgets and behaviour objects, and the menu
    // handlers need the menu that CreateBehaviour makes.
    CreateControls();
    CreateBehaviour();
    ConnectControls();
    RegisterMenuHandlers();
}

// The behaviour objects are members and are destroyed before QWidget's destructor deletes the
// child widgets, so the widgets outlive the objects that work on them.
MainWindow::~MainWindow() = default;

// Fills m_controls with widgets that have this window as their Qt parent, so Qt deletes them with
// it and nothing here frees them. The settings panel and the menu are still unset when this
// returns; CreateBehaviour adds them.
void MainWindow::CreateControls() {
    StageControls& c = m_controls;
    c.window = this;
    c.background = &m_background;
    const QColor white(255, 255, 255);
    const QColor yellow(255, 255, 0);
    c.mainTitle = MakeLabel(QStringLiteral("透明标签_主标题"), this, kDesignMainTitle, white,
                            Qt::AlignHCenter, StageFont(QStringLiteral("宋体"), 48, true));
    c.subtitle = MakeLabel(QStringLiteral("透明标签_副标题"), this, kDesignSubtitle, white, Qt::AlignHCenter,
                           StageFont(QStringLiteral("幼圆"), 20, true));
    c.winnerRows = new WinnerLine(QStringLiteral("透明标签_中奖人"), this);
    // Both pointers name the same widget: winnerLine serves for geometry, font and colour,
    // winnerRows for the calls that only WinnerLine has, such as SetFreeArea and BeginDraw.
    c.winnerLine = c.winnerRows;
    Place(c.winnerLine, kDesignWinnerLine);
    SetTextColour(c.winnerLine, yellow);
    // The rows are drawn from the line's top, so no row is ever cut by the line's height.
    c.winnerLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.winnerLine->setFont(StageFont(QStringLiteral("宋体"), 28, true));
    c.congratulation = MakeLabel(QStringLiteral("透明标签_恭喜"), this, kDesignCongratulation, yellow,
                                 Qt::AlignHCenter, StageFont(QStringLiteral("宋体"), 36, true));
    c.congratulation->hide();

    c.startButton = new PictureButton(QStringLiteral("超级按钮_开始"), QStringLiteral("开 始"),
                                      QColor(220, 120, 0), this);
    Place(c.startButton, kDesignButton);
    c.stopButton =
        new PictureButton(QStringLiteral("超级按钮_停止"), QStringLiteral("停 止"), QColor(170, 0, 20), this);
    // The stop button takes exactly the start button's rectangle, so it begins hidden and leaves
    // the start button in view.
    Place(c.stopButton, kDesignButton);
    c.stopButton->hide();
    c.buttonHandle = new TransparentLabel(QStringLiteral("透明标签_按钮移动"), this);
    Place(c.buttonHandle, kDesignButtonHandle);
    c.buttonHandle->setCursor(Qt::PointingHandCursor);

    auto* chooser = new TierChooser(this);
    connect(chooser, &TierChooser::ListShown, this, &MainWindow::TierListShown);
    c.tierChooser = chooser;
    Place(c.tierChooser, kDesignTierChooser);
    c.tierHint = MakeLabel(QStringLiteral("透明标签_奖项等级"), this, kDesignTierHint, white, Qt::AlignLeft,
                           StageFont(QStringLiteral("宋体"), 14, false));
    c.progress = MakeLabel(QStringLiteral("透明标签_抽取进度"), this, kDesignProgress, QColor(255, 128, 0),
                           Qt::AlignLeft, StageFont(QStringLiteral("宋体"), 14, true));

    c.prizePicture = new PictureBox(QStringLiteral("动画框_奖品图片"), this);
    Place(c.prizePicture, kDesignPrizePicture);
    c.prizePicture->hide();
    // Whatever the operator drags over it, the picture never hides a winner or a title.
    c.prizePicture->lower();
    QFont nameFont = StageFont(QString(), 22, true);
    c.prizeName = MakeLabel(QStringLiteral("透明标签_奖品名称"), this, kDesignPrizeName, yellow,
                            Qt::AlignHCenter, nameFont);
    c.prizeName->hide();

    // A dark box on the stage's corner while winners wait for the disk: the operator sees it, and
    // so does anyone checking the hall's screen.
    c.unsavedMark = new QLabel(this);
    c.unsavedMark->setObjectName(QStringLiteral("透明标签_未保存"));
    c.unsavedMark->setFont(StageFont(QStringLiteral("黑体"), 16, true));
    c.unsavedMark->setStyleSheet(QStringLiteral(
        "QLabel { background-color: rgba(0, 0, 0, 210); color: #ffe033; border: 2px solid #ffe033;"
        " border-radius: 6px; padding: 4px 12px; }"));
    c.unsavedMark->hide();

    // The code the hall can write down and check the record against later: small, in a corner the
    // layout keeps free, never taking a press meant for the stage.
    c.checkCode = new QLabel(this);
    c.checkCode->setObjectName(QStringLiteral("透明标签_校验码"));
    // childAt() also passes over a widget with this attribute, so a right press on the code opens
    // the menu just as on the bare stage.
    c.checkCode->setAttribute(Qt::WA_TransparentForMouseEvents);
    c.checkCode->hide();
}

// The order of creation is fixed by the constructor arguments: each object is handed references to
// ones made before it, so m_layout comes before m_draw, and m_appearance, m_draw and m_hotKey
// before m_startUp. Moving a line up would dereference an empty pointer.
void MainWindow::CreateBehaviour() {
    m_layout = std::make_unique<LayoutEditor>(m_event, m_controls);
    m_draw = std::make_unique<StageDraw>(m_event, m_context, m_controls, *m_layout);
    m_appearance = std::make_unique<AppearanceCommands>(m_event, m_context, m_controls, *m_draw);
    m_settings = std::make_unique<SettingsCommand>(m_event, m_context, m_controls, *m_draw, *m_layout);
    m_import = std::make_unique<ImportCommands>(m_event, m_context, this);
    m_shutdown = std::make_unique<ShutdownFlow>(m_event, m_context, m_controls, *m_draw);
    m_hotKey = std::make_unique<ResultsHotKey>(m_event);
    m_startUp = std::make_unique<StartUpSequence>(m_event, m_context, m_controls, *m_appearance, *m_layout,
                                                  *m_draw, *m_hotKey);
    m_screens = std::make_unique<StageScreens>(m_event, m_controls, *m_appearance, *m_layout);
    // The lambda reads m_screens when it is called, not now, so the start-up sequence needs no
    // reference to StageScreens of its own.
    m_startUp->SetScreenChooser([this] { m_screens->ChooseStageScreen(); });

    // The panel and the menu come after the stage's other controls, so they lie on top of them.
    m_controls.settingsPanel =
        new SettingsPanel(m_event.Settings(), m_event.Config(), m_context.appDir, *m_context.messageBox,
                          *m_context.fileChooser, m_settings->PanelHooks(), this);
    m_controls.menu = new StageMenu(this);
    // The menu gets a question to ask rather than a flag, so the answer is current whenever it
    // asks.
    m_controls.menu->SetDrawRunning([this] { return m_event.DrawRunning(); });
    connect(m_controls.menu, &StageMenu::Shown, this, &MainWindow::MenuShown);
}

void MainWindow::ConnectControls() {
    const StageControls& c = m_controls;
    // activated is emitted when the operator picks an entry, even the one already chosen, but not
    // when code changes the index. ChosenTierShown hangs on currentIndexChanged instead, so it
    // also reports changes made by code.
    connect(c.tierChooser, &QComboBox::activated, m_draw.get(), &StageDraw::SelectTier);
    connect(c.startButton, &QAbstractButton::clicked, m_draw.get(), &StageDraw::StartDraw);
    connect(c.stopButton, &QAbstractButton::clicked, m_draw.get(), &StageDraw::StopDraw);
    connect(m_draw.get(), &StageDraw::TierChosen, this, &MainWindow::TierChosen);
    connect(m_draw.get(), &StageDraw::DrawRolling, this, &MainWindow::DrawRolling);
    connect(m_draw.get(), &StageDraw::RollingFrameShown, this, &MainWindow::RollingFrameShown);
    connect(m_draw.get(), &StageDraw::DrawBooked, this, &MainWindow::DrawBooked);
    connect(m_draw.get(), &StageDraw::CelebrationOver, this, &MainWindow::CelebrationOver);
    connect(m_draw.get(), &StageDraw::DrawPhaseChanged, this, &MainWindow::DrawPhaseChanged);
    connect(m_draw.get(), &StageDraw::SavedStateChanged, this, &MainWindow::SavedStateChanged);
    connect(m_draw.get(), &StageDraw::TierListFilled, this, &MainWindow::TierListFilled);
    connect(c.tierChooser, &QComboBox::currentIndexChanged, this, &MainWindow::ChosenTierShown);
    connect(c.winnerRows, &WinnerLine::WinnersPageShown, this, &MainWindow::WinnersPageShown);
    connect(m_settings.get(), &SettingsCommand::DialogShown, this, &MainWindow::DialogShown);
    connect(m_settings.get(), &SettingsCommand::PanelShown, this, &MainWindow::SettingsPanelShown);
    connect(m_import.get(), &ImportCommands::DialogShown, this, &MainWindow::DialogShown);
    // Slots run in the order they were connected: the window's own ListImported goes out first,
    // then the check code is updated, then the record notice is shown. A listener of the window's
    // signal therefore runs before the check code is updated.
    connect(m_import.get(), &ImportCommands::ListImported, this, &MainWindow::ListImported);
    connect(m_import.get(), &ImportCommands::ListImported, m_draw.get(), &StageDraw::UpdateCheckCode);
    connect(m_import.get(), &ImportCommands::ListImported, m_draw.get(), &StageDraw::ShowRecordNotice);
    connect(m_hotKey.get(), &ResultsHotKey::Handled, this, &MainWindow::HotKeyHandled);
    // The space bar belongs to the draw wherever the focus is on the stage.
    for (QObject* target : {static_cast<QObject*>(c.tierChooser), static_cast<QObject*>(c.startButton),
                            static_cast<QObject*>(c.stopButton)}) {
        // A focused button or chooser would otherwise act on the space bar itself. Qt asks the
        // filter installed last first, so this window sees these events before LayoutEditor's
        // filter on the same widgets does.
        target->installEventFilter(this);
    }

    // The buttons, the tier chooser and its caption keep the right button to themselves.
    for (TransparentLabel* label : {c.mainTitle, c.subtitle, c.winnerLine, c.congratulation, c.progress}) {
        connect(label, &TransparentLabel::Pressed, this, &MainWindow::OfferMenu);
    }
    connect(c.prizePicture, &PictureBox::Pressed, this, &MainWindow::OfferMenu);
    // A second call would attach another ElementDrag to each movable element, and a drop would
    // then be saved twice.
    m_layout->SetUpDrags();
}

// Ties menu items to commands by their exact text, so an item renamed in StageMenu must be renamed
// here too. Similar names differ in effect: "更换主标题" changes the main title, while "主标题" alone
// changes its font. The exit item drops CloseMainWindow's answer, which closeEvent needs.
void MainWindow::RegisterMenuHandlers() {
    AppearanceCommands* looks = m_appearance.get();
    const std::pair<const char*, StageMenu::Handler> handlers[] = {
        {"更换主标题", [looks] { looks->ChangeMainTitle(); }},
        {"更换副标题", [looks] { looks->ChangeSubtitle(); }},
        {"奖项设置", [this] { m_settings->OpenSettings(); }},
        {"导入名单…", [this] { m_import->ImportParticipantList(); }},
        {"导出为Excel…", [this] { m_import->ExportWinnersToExcel(); }},
        {"更换背景图", [looks] { looks->ChangeBackgroundPicture(); }},
        {"取消背景图", [looks] { looks->RemoveBackgroundPicture(); }},
        {"选择纯色背景", [looks] { looks->ChooseBackgroundColour(); }},
        {"更换背景音乐", [looks] { looks->ChangeBackgroundMusic(); }},
        {"启用背景音乐", [looks] { looks->SetMusicOn(true); }},
        {"禁用背景音乐", [looks] { looks->SetMusicOn(false); }},
        {"主标题", [looks] { looks->ChangeLabelFont(FontTarget::MainTitle); }},
        {"副标题", [looks] { looks->ChangeLabelFont(FontTarget::Subtitle); }},
        {"滚动及抽取结果", [looks] { looks->ChangeLabelFont(FontTarget::Winner); }},
        {"恭喜提示", [looks] { looks->ChangeLabelFont(FontTarget::Congratulation); }},
        {"居中", [looks] { looks->SetWinnerAlignment(TextAlign::Centre); }},
        {"左对齐", [looks] { looks->SetWinnerAlignment(TextAlign::Left); }},
        {"右对齐", [looks] { looks->SetWinnerAlignment(TextAlign::Right); }},
        {"最小化界面", [looks] { looks->Minimise(); }},
        {"窗口", [looks] { looks->SetWindowMode(WindowMode::Windowed); }},
        {"全屏", [looks] { looks->SetWindowMode(WindowMode::FullScreen); }},
        {"退出", [this] { CloseMainWindow(); }},
    };
    // The names are stored as plain UTF-8 text and become QStrings only here, so this source has
    // to be compiled with UTF-8 literals.
    for (const auto& [item, handler] : handlers) SetMenuHook(QString::fromUtf8(item), handler);
}

// An unknown item is only logged and the program goes on, so a mismatch shows up as a warning in
// the log. The menu must already exist.
void MainWindow::SetMenuHook(const QString& item, std::function<void()> hook) {
    if (!m_controls.menu->SetHandler(item, std::move(hook)))
        qWarning("korvani: the menu has no item %s to run a command", qUtf8Printable(item));
}

void MainWindow::RunMenuCommand(const QString& item) {
    m_controls.menu->Run(item);
}

bool MainWindow::RunStartUp() {
    return m_startUp->RunStartUp();
}

void MainWindow::SelectTier() {
    m_draw->SelectTier();
}

void MainWindow::StartDraw() {
    m_draw->StartDraw();
}

void MainWindow::StopDraw() {
    m_draw->StopDraw();
}

void MainWindow::NextFrame() {
    m_draw->NextFrame();
}

void MainWindow::FinishCelebration() {
    m_draw->FinishCelebration();
}

// The stage is brought up to date before the signal goes out, so a listener runs after StageDraw
// has dealt with the forfeit.
void MainWindow::ShowForfeitBooked(const std::string& progressText) {
    m_draw->ShowForfeitBooked(progressText);
    Q_EMIT ForfeitBooked();
}

void MainWindow::ShowUnsaved(const std::optional<SaveProblem>& problem) {
    m_draw->ShowUnsaved(problem);
}

QString MainWindow::ChooserText() const {
    return m_controls.ChooserText();
}

// A name's position in this list is the index that ChooseTier takes and ChosenTierIndex returns.
QStringList MainWindow::TierNames() const {
    QStringList names;
    for (int i = 0; i < m_controls.tierChooser->count(); ++i) names << m_controls.tierChooser->itemText(i);
    return names;
}

// Gives -1 while nothing is chosen, as QComboBox does.
int MainWindow::ChosenTierIndex() const {
    return m_controls.tierChooser->currentIndex();
}

// The chooser's enabled state is itself the record of whether a tier may be chosen; no separate
// flag is read here.
bool MainWindow::TierChoiceOpen() const {
    return m_controls.tierChooser->isEnabled();
}

// Does what a pick by the operator does, for callers in code. A closed choice or an index out of
// range is ignored without a report: with four tiers, 0 to 3 are taken, while -1 and 4 change
// nothing.
void MainWindow::ChooseTier(int index) {
    if (!TierChoiceOpen() || index < 0 || index >= m_controls.tierChooser->count()) return;
    m_controls.tierChooser->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the tier has to be selected by an explicit call.
    // It also runs when the index was already the current one.
    m_draw->SelectTier();
}

bool MainWindow::HandleSpaceKey(QKeyEvent* event) {
    return m_draw->HandleSpaceKey(event);
}

int MainWindow::AutoStopLeftMs() const {
    return m_draw->AutoStopLeftMs();
}

QString MainWindow::MainTitleText() const {
    return m_controls.mainTitle->text();
}

bool MainWindow::CloseMainWindow() {
    return m_shutdown->CloseMainWindow();
}

void MainWindow::OnHotKey(int id) {
    m_hotKey->OnHotKey(id);
}

void MainWindow::SetResultsViewer(std::function<void()> open, std::function<bool()> isOpen,
                                  std::function<void()> close) {
    m_hotKey->SetViewer(std::move(open), std::move(isOpen), std::move(close));
}

int MainWindow::HotKeyId() const {
    return m_hotKey->Id();
}

void MainWindow::ReleaseHotKey() {
    m_hotKey->Release();
}

void MainWindow::paintEvent(QPaintEvent*) {
    m_background.Paint();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Both halves of a key stroke are offered, because a Qt button goes down on the press of the
    // space bar and clicks on its release. The test of the type is also what makes the cast to
    // QKeyEvent valid.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (m_draw->HandleSpaceKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Serves keys typed while the window itself has the focus. A key that the filter let pass and the
// child then ignored travels up to here, so HandleSpaceKey can be asked about it twice.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (!m_draw->HandleSpaceKey(event)) QWidget::keyPressEvent(event);
}

void MainWindow::OfferMenu(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) m_controls.menu->Popup(event->globalPosition().toPoint());
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that a control let through arrive here too; only the bare stage opens the menu.
    if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr) {
        m_controls.menu->Popup(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

// Show events also come when the window system brings back a minimised window, so WindowShown can
// be called more than once.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_appearance->WindowShown();
}

// CloseMainWindow's answer decides: on false the event is ignored and Qt leaves the window open.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (CloseMainWindow()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace korvani
