#include "app/StartUpSequence.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <cmath>

#include "app/AppContext.h"
#include "app/AppearanceCommands.h"
#include "app/LayoutEditor.h"
#include "app/LoadingSplash.h"
#include "app/ResultsHotKey.h"
#include "app/StageControls.h"
#include "app/StageDraw.h"
#include "app/StageMessages.h"
#include "config/SettingsKeys.h"
#include "draw/Event.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/GbkText.h"
#include "platform/Screen.h"
#include "settings/SettingsPanel.h"
#include "stage/PictureButton.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"

namespace korvani {

namespace {

// How often the splash gets to repaint while a long participant list loads.
constexpr uint32_t kRepaintEveryMs = 50;
constexpr size_t kLoadSliceBytes = 256 * 1024;
// How often, from a moment after the stage shows, the window looks whether the list's fingerprint is
// ready. The first look starts the fingerprint, so it never competes with the stage's first paint.
constexpr int kSessionPollMs = 200;

int TitleHeight(const QWidget* label) {
    return static_cast<int>(std::floor(label->font().pointSizeF() * 1.8));
}

}  // namespace

StartUpSequence::StartUpSequence(Event& event, const AppContext& context, const StageControls& controls,
                                 AppearanceCommands& appearance, LayoutEditor& layout, StageDraw& draw,
                                 ResultsHotKey& hotKey)
    : m_event(event),
      m_context(context),
      m_controls(controls),
      m_appearance(appearance),
      m_layout(layout),
      m_draw(draw),
      m_hotKey(hotKey) {}

StartUpSequence::~StartUpSequence() = default;

bool StartUpSequence::RunStartUp() {
    const StageControls& c = m_controls;
    QWidget* window = c.window;
    // A draw's files that a crash left half committed are put right before anything reads them. A
    // save that a locked file holds back is finished once the operator frees the file: until then
    // the files disagree, and nothing may read them or draw.
    while (const std::optional<std::string> held = m_event.RecoverFiles()) {
        const MessageBox::Answer answer = m_context.messageBox->Show(
            Utf8(*held) +
                QStringLiteral(
                    "\n\n处理好以后选【确定】重试；选【取消】退出程序，这些结果会保留，下次启动时再写入。"),
            QStringLiteral("抽奖结果还没有全部保存"), MessageBox::Buttons::OkCancel,
            MessageBox::Icon::Warning, MessageBox::Answer::Ok);
        if (answer != MessageBox::Answer::Ok) {
            m_context.exitProgram(0);
            return false;
        }
    }
    // Winners saved into another folder at the last exit are missing here until that copy is back.
    if (const std::optional<std::string>& elsewhere = m_event.SavedElsewhereReminder())
        ShowWarning(*m_context.messageBox, Utf8(*elsewhere));

    const QSize screen = StageScreenSize();
    // The window takes the whole screen; the titles span it.
    window->setGeometry(0, 0, screen.width(), screen.height());
    for (QWidget* label : c.FullWidthLabels()) label->resize(window->width(), label->height());

    // The titles from the configuration.
    const std::string defaultTitle = Gbk("某某公司现场抽奖仪式");
    c.mainTitle->setText(FromGbk(m_event.Config().ReadSetting(kSectionZbt, kMainTitleKey, defaultTitle)));
    c.subtitle->setText(FromGbk(m_event.Config().ReadSetting(kSectionZbt, kSubtitleKey, defaultTitle)));

    // The grab handle at the start button's right edge.
    c.buttonHandle->move(c.startButton->x() + c.startButton->width(), c.startButton->y());

    // F1 for the whole desktop; a key another program holds stays silent.
    m_hotKey.Register(window);

    // Rounded buttons, clipped once for their present size.
    c.startButton->ApplyRoundedRegion();
    c.stopButton->ApplyRoundedRegion();

    // Without a participant list there is nothing to draw.
    const std::filesystem::path listPath = m_context.appDir / u8"抽奖号码库.txt";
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
    c.settingsPanel->ShowModel();
    if (m_chooseScreen) m_chooseScreen();
    m_appearance.ApplyWindowMode();
    m_appearance.ApplySettingsToControls();

    // The pool, behind the splash. Its fingerprint for the audit record is taken once the stage
    // shows, on another thread in idle time, so the long list costs no more time to load.
    m_event.Pool().Clear();
    FileFingerprint listFingerprint(listPath, false);
    LoadingSplash splash;
    splash.show();
    QCoreApplication::processEvents();
    LoadParticipants(splash, listPath);

    // Start has the focus; a draw counts from the first winner until a tier says otherwise.
    c.startButton->setFocus();
    m_event.State().nextOrdinal = 1;

    // The background picture, decoded no larger than the stage shows it; a missing or broken file
    // shows the colour.
    m_appearance.ShowBackgroundFile();

    // The tier line takes the subtitle's colour.
    SetTextColour(c.progress, TextColour(c.subtitle));
    SetTextColour(c.tierHint, TextColour(c.subtitle));

    // The named tiers, none chosen yet.
    m_draw.FillTierChooser();

    // Buttons centred, the tier line at the bottom edge.
    m_layout.ApplyDefaultLayout();

    // Continue an interrupted event, or keep the earlier results aside for a fresh one. The splash
    // stays on top of every window, so it steps aside while the resume question is up.
    splash.hide();
    OfferResume(splash, std::move(listFingerprint));

    // The winner line's alignment from the configuration.
    m_appearance.ApplyWinnerAlignment();

    // A window size kept from the last run in windowed mode.
    if (m_event.Settings().windowMode == WindowMode::Windowed) {
        if (const std::optional<QSize> saved = m_appearance.SavedWindowSize()) window->resize(*saved);
    }

    // Title heights follow their fonts.
    c.mainTitle->resize(c.mainTitle->width(), TitleHeight(c.mainTitle));
    c.subtitle->resize(c.subtitle->width(), TitleHeight(c.subtitle));

    // The operator's saved places, then the splash goes.
    m_layout.RestoreLayout();
    splash.close();

    ApplyTitleFile();
    // The prize-picture marks, the open panel on top and the window size, for the whole run.
    c.settingsPanel->StartIndicatorTimer();
    // A folder that cannot keep the winners is said before the first draw, with what to do.
    if (const std::optional<std::string> problem = m_event.FolderProblem())
        ShowWarning(*m_context.messageBox, QString::fromStdString(*problem));
    return true;
}

void StartUpSequence::LoadParticipants(LoadingSplash& splash, const std::filesystem::path& listPath) {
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

void StartUpSequence::OfferResume(LoadingSplash& splash, FileFingerprint listFingerprint) {
    bool continueEarlier = false;
    if (m_event.CanResume()) {
        const MessageBox::Answer answer = m_context.messageBox->Show(
            Utf8(kResumeQuestion), Utf8(kResumeCaption), MessageBox::Buttons::YesNo,
            MessageBox::Icon::Question, MessageBox::Answer::Yes);
        continueEarlier = answer == MessageBox::Answer::Yes;
        if (continueEarlier) {
            splash.show();
            splash.SetStatus(Utf8(kResumeSplashText));
        }
    }
    if (const std::optional<std::string> message =
            m_event.Resume(continueEarlier, std::move(listFingerprint)))
        ShowWarning(*m_context.messageBox, Utf8(*message));
    WriteSessionWhenReady();
}

void StartUpSequence::WriteSessionWhenReady() {
    // A draw that comes first writes the session line before its own, taking the fingerprint itself
    // if need be.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        m_event.StartFingerprint();
        if (m_event.Audit().SessionPending() && !m_event.SessionReady()) return;
        poll->stop();
        poll->deleteLater();
        if (!m_event.FlushSession()) {
            ShowWarning(
                *m_context.messageBox,
                QString::fromStdString(DescribeFileError(LastFileError(), kAuditRecordFileName)) +
                    QStringLiteral(
                        "\n\n审计记录写不进去时，抽到的中奖人也无法保存。请先解决这个问题再开始抽奖。"));
        }
        // The list's code is known now; the hall sees it before the first draw.
        m_draw.UpdateCheckCode();
    });
    poll->start(kSessionPollMs);
}

void StartUpSequence::ApplyTitleFile() {
    const std::optional<std::string> content = ReadWholeFile(m_context.workingDir / "cjini.txt");
    if (!content) return;
    if (!content->empty()) {
        // The text ends at the first NUL or end-of-file mark.
        const size_t end = content->find_first_of(std::string_view("\0\x1a", 2));
        m_controls.mainTitle->setText(FromGbk(std::string_view(*content).substr(0, end)));
        return;
    }
    m_controls.mainTitle->setText(QStringLiteral("请在这里写入公司名称"));
    m_context.messageBox->Show(QStringLiteral("请写入公司名称"), QStringLiteral("信息："),
                               MessageBox::Buttons::Ok, MessageBox::Icon::None, MessageBox::Answer::Ok);
}

}  // namespace korvani
