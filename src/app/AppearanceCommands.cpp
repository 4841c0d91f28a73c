/*
 * Carries out the operator's changes to the look of the stage and restores saved looks from the
 * settings. A changed title, font, alignment or colour goes both to the control that shows it and
 * to the event's configuration. The music flag and the window mode also live in the shared
 * settings model, from which their menu ticks are read. The picture and the music are kept as
 * files under the program's folder. Window placement has two stages: ApplyWindowMode sets border,
 * size and position, and WindowShown, called once the window is visible, has a framed window that
 * sticks out brought back onto the screen.
 */
#include "app/AppearanceCommands.h"

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <system_error>

#include "app/AppContext.h"
#include "app/StageBackground.h"
#include "app/StageControls.h"
#include "app/StageDraw.h"
#include "app/StageMessages.h"
#include "config/SettingsKeys.h"
#include "config/StageAppearance.h"
#include "config/TextToNumber.h"
#include "draw/Event.h"
#include "platform/ColourPicker.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/FileCopy.h"
#include "platform/FileIo.h"
#include "platform/FontDialog.h"
#include "platform/GbkLiteral.h"
#include "platform/GbkText.h"
#include "platform/ImageDecoder.h"
#include "platform/NameFilter.h"
#include "platform/QtPath.h"
#include "platform/Screen.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageMenu.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"

namespace korvani {

namespace {

// The height of the start and stop buttons when they are visible; ApplySettingsToControls gives
// them 0 to hide them.
constexpr int kButtonHeight = 70;

// Both ShowAlignmentTick and the digit saved in the configuration depend on this order: "0" is
// left, "1" centre and "2" right.
const QStringList& AlignmentItems() {
    static const QStringList items{QStringLiteral("左对齐"), QStringLiteral("居中"),
                                   QStringLiteral("右对齐")};
    return items;  // indexed by TextAlign
}
// The "on" text comes first; ShowMusicTick picks by position.
const QStringList& MusicItems() {
    static const QStringList items{QStringLiteral("启用背景音乐"), QStringLiteral("禁用背景音乐")};
    return items;
}
// Full screen must stay first and windowed second, as ShowWindowModeTick uses the enum's value as
// the index.
const QStringList& WindowModeItems() {
    static const QStringList items{QStringLiteral("全屏"), QStringLiteral("窗口")};
    return items;  // indexed by WindowMode
}

// The bytes to store for a text the operator confirmed in the input box: one line, and the stored
// bytes themselves when the text came back unchanged, so bytes that are not valid GBK survive.
std::string EnteredBytes(const QString& entered, const QString& initial, const std::string& stored) {
    QString line = entered;
    const qsizetype lineEnd = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0) line.truncate(lineEnd);
    // Since the cut comes first, adding only a line break and more text after the old title still
    // counts as unchanged and keeps the stored bytes.
    return line == initial ? stored : ToGbk(line);
}

// Every way of not choosing ends in nullopt: no chooser, a cancelled dialog or an empty name.
std::optional<std::filesystem::path> ChooseFile(FileChooser* chooser, const QString& writtenFilter) {
    if (chooser == nullptr) return std::nullopt;
    const std::optional<QString> chosen = chooser->ChooseFileToOpen(QtNameFilter(writtenFilter));
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return PathFromQString(*chosen);
}

}  // namespace

// Only references are kept, so all four objects must outlive this one. The controls are not
// touched here but at each command, so their pointers must be set before the first command runs.
AppearanceCommands::AppearanceCommands(Event& event, const AppContext& context, const StageControls& controls,
                                       const StageDraw& draw)
    : m_event(event), m_context(context), m_controls(controls), m_draw(draw) {}

AppearanceCommands::~AppearanceCommands() = default;

// Does the part both titles share: read the stored bytes, show them decoded, and return the bytes
// to store. It writes nothing itself. Only cancelling gives nullopt; a confirmed empty text comes
// back as a value.
std::optional<std::string> AppearanceCommands::AskTitle(std::string_view key, const QString& prompt) {
    const std::string stored = m_event.Config().ReadSetting(kSectionZbt, key, Gbk("某某公司现场抽奖仪式"));
    const QString initial = FromGbk(stored);
    const std::optional<QString> entered = m_context.inputBox->Ask(prompt, prompt, initial, false);
    if (!entered) return std::nullopt;
    return EnteredBytes(*entered, initial, stored);
}

void AppearanceCommands::ChangeMainTitle() {
    const std::optional<std::string> title = AskTitle(kMainTitleKey, QStringLiteral("请输入主标题"));
    if (!title) return;
    m_event.Config().WriteSetting(kSectionZbt, kMainTitleKey, *title);
    // The title file, when there is one, holds the title too; it is never created here.
    RewriteTitleFile(m_context.workingDir / "cjini.txt", *title);
    // Decoding the stored bytes, instead of showing the typed text, makes the label agree with
    // what a later read will give.
    m_controls.mainTitle->setText(FromGbk(*title));
}

void AppearanceCommands::ChangeSubtitle() {
    const std::optional<std::string> subtitle = AskTitle(kSubtitleKey, QStringLiteral("请输入副标题"));
    if (!subtitle) return;
    m_controls.subtitle->setText(FromGbk(*subtitle));
    // Only the configuration is written here; the title file belongs to the main title.
    m_event.Config().WriteSetting(kSectionZbt, kSubtitleKey, *subtitle);
}

// The dialog part changes the label, and everything after it works from the label as it then
// stands. So a cancel, or a missing font dialog, still saves the current font and sets the height
// again.
void AppearanceCommands::ChangeLabelFont(FontTarget target) {
    TransparentLabel* label = m_controls.FontLabel(target);
    if (m_context.fontDialog != nullptr) {
        // The dialog opens at the label's own font and colour: a change of size alone keeps the
        // colour the audience sees.
        const QFont current = label->font();
        FontChoice initial;
        // The face actually drawn: a design face this machine lacks would show as some other.
        initial.family = QFontInfo(current).family();
        // pointSize() is -1 for a font sized in pixels, so 12 stands in as the dialog's starting
        // size.
        initial.pointSize = current.pointSize() > 0 ? current.pointSize() : 12;
        initial.bold = current.bold();
        initial.italic = current.italic();
        initial.underline = current.underline();
        initial.strikeOut = current.strikeOut();
        initial.colour = TextColour(label);
        if (const std::optional<FontChoice> choice = m_context.fontDialog->Choose(initial)) {
            QFont font = StageFont(choice->family, choice->pointSize, choice->bold);
            font.setItalic(choice->italic);
            font.setUnderline(choice->underline);
            font.setStrikeOut(choice->strikeOut);
            label->setFont(font);
            SetTextColour(label, choice->colour);
        }
    }

    // Written whether or not the operator confirmed: the label's font as it now stands.
    const QFont font = label->font();
    // Here a pixel-sized font counts as 0 points, which keeps a negative number out of the
    // configuration and the height formulas.
    const int points = font.pointSize() > 0 ? font.pointSize() : 0;
    const std::string face = ToGbk(ChosenFace(font));
    const std::string size = std::to_string(points);
    const std::string colour = std::to_string(RefFromColour(TextColour(label)));
    // Face, size and colour are handed over in a single call, as they describe one font together.
    m_event.Config().WriteSettings({{kSectionYanse, FontFaceKey(target), face},
                                    {kSectionYanse, FontSizeKey(target), size},
                                    {kSectionYanse, FontColourKey(target), colour}});

    switch (target) {
        case FontTarget::MainTitle:
        case FontTarget::Subtitle:
            label->resize(label->width(), TitleHeight(points));
            break;
        case FontTarget::Winner:
            // The batch of the last draw is asked from StageDraw at this moment, since the height
            // depends on it as well as on the size.
            label->resize(label->width(), WinnerLineHeight(points, m_draw.LastDrawBatch()));
            break;
        case FontTarget::Congratulation:
            break;
    }
    // These two labels have no colour setting of their own here; they follow the subtitle and
    // would keep the old colour without this step.
    if (target == FontTarget::Subtitle) {
        SetTextColour(m_controls.progress, TextColour(m_controls.subtitle));
        SetTextColour(m_controls.tierHint, TextColour(m_controls.subtitle));
    }
}

void AppearanceCommands::SetWinnerAlignment(TextAlign align) {
    const Qt::Alignment horizontal = align == TextAlign::Left    ? Qt::AlignLeft
                                     : align == TextAlign::Right ? Qt::AlignRight
                                                                 : Qt::AlignHCenter;
    m_controls.winnerLine->setAlignment(horizontal | Qt::AlignTop);
    ShowAlignmentTick(align);
    m_event.Config().WriteSetting(kSectionZbt, WinnerAlignKey(), AlignmentText(align));
}

void AppearanceCommands::ShowAlignmentTick(TextAlign align) {
    m_controls.menu->TickOne(AlignmentItems(), AlignmentItems()[static_cast<qsizetype>(align)]);
}

// Reads the saved digit and writes nothing back. "2" aligns right and moves the tick to the third
// entry, while an empty or unknown value such as "7" centres the line and leaves the tick where it
// is.
void AppearanceCommands::ApplyWinnerAlignment() {
    const std::string value = m_event.Config().ReadSetting(kSectionZbt, WinnerAlignKey());
    Qt::Alignment alignment = Qt::AlignHCenter;
    if (value == "0") alignment = Qt::AlignLeft;
    if (value == "2") alignment = Qt::AlignRight;
    m_controls.winnerLine->setAlignment(alignment | Qt::AlignTop);
    // Only a known value moves the tick; anything else leaves "居中" ticked as designed.
    if (value == "0" || value == "1" || value == "2")
        ShowAlignmentTick(static_cast<TextAlign>(value[0] - '0'));
}

// A file that cannot be read becomes an empty string, so the decoder's result is passed on in
// every case and an earlier picture does not linger.
void AppearanceCommands::ShowBackgroundFile() {
    const std::filesystem::path background = m_context.appDir / u8"底图.jpg";
    m_controls.background->SetPicture(
        DecodeImage(ReadWholeFile(background).value_or(std::string()), StageScreenSize()));
}

void AppearanceCommands::ChangeBackgroundPicture() {
    const std::optional<std::filesystem::path> chosen =
        ChooseFile(m_context.fileChooser, QStringLiteral("图形文件(*.jpg)|*.jpg"));
    if (!chosen) return;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(*chosen, error);
    if (error) return;  // gone, or not a file
    // Refusing here, before the copy, keeps the current background file intact.
    if (!BackgroundSizeAccepted(bytes)) {
        m_context.messageBox->Show(Utf8(kBackgroundTooLargeText), Utf8(kBackgroundTooLargeCaption),
                                   MessageBox::Buttons::Ok, MessageBox::Icon::None, MessageBox::Answer::Ok);
        return;
    }
    CopyFileAtomic(*chosen, m_context.appDir / u8"底图.jpg");
    // Whatever the file now holds is shown; a broken picture shows the background colour.
    ShowBackgroundFile();
}

void AppearanceCommands::RemoveBackgroundPicture() {
    std::error_code error;
    // With the error_code overload a failed removal does not throw; the picture leaves the stage
    // either way.
    std::filesystem::remove(m_context.appDir / u8"底图.jpg", error);
    m_controls.background->SetPicture(QImage());
}

void AppearanceCommands::ChooseBackgroundColour() {
    if (m_context.colourPicker == nullptr) return;
    // The picker starts from the colour in use, and a cancel leaves both that colour and the
    // configuration alone.
    const std::optional<QColor> colour = m_context.colourPicker->Pick(m_controls.background->Colour());
    if (!colour) return;
    m_controls.background->SetColour(*colour);
    m_event.Config().WriteSetting(kSectionYanse, BackgroundColourKey(),
                                  std::to_string(RefFromColour(*colour)));
}

void AppearanceCommands::ChangeBackgroundMusic() {
    const std::filesystem::path folder = m_context.appDir / "wav";
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    const std::optional<std::filesystem::path> chosen =
        ChooseFile(m_context.fileChooser, QStringLiteral("音乐文件(*.mp3)|*.mp3"));
    if (!chosen) return;
    // The music is stored under one fixed name, so a new choice overwrites the last one.
    CopyFileAtomic(*chosen, folder / "bjyy.mp3");
}

void AppearanceCommands::SetMusicOn(bool on) {
    m_event.Settings().musicOn = on;
    // Reads the flag set just above, so the two lines cannot be swapped.
    ShowMusicTick();
    m_event.Config().WriteSetting(kSectionZbt, MusicKey(), FlagText(on));
}

void AppearanceCommands::ShowMusicTick() {
    m_controls.menu->TickOne(MusicItems(), MusicItems()[m_event.Settings().musicOn ? 0 : 1]);
}

void AppearanceCommands::Minimise() {
    m_controls.window->showMinimized();
}

// The mode goes into the settings first because ApplyWindowMode and the menu tick both read it
// from there.
void AppearanceCommands::SetWindowMode(WindowMode mode) {
    m_event.Settings().windowMode = mode;
    // Changing the border re-creates the window, which hides it.
    const bool shown = m_controls.window->isVisible();
    ApplyWindowMode();
    if (shown) m_controls.window->show();
    m_event.Config().WriteSetting(kSectionZbt, WindowModeKey(), WindowModeText(mode));
}

void AppearanceCommands::ShowWindowModeTick() {
    m_controls.menu->TickOne(WindowModeItems(),
                             WindowModeItems()[static_cast<qsizetype>(m_event.Settings().windowMode)]);
}

// The saved width decides whether there is a size at all; a height without a width is ignored.
std::optional<QSize> AppearanceCommands::SavedWindowSize() const {
    const std::string savedWidth = m_event.Config().ReadSetting(kSectionWeizhi, WindowWidthKey());
    if (savedWidth.empty()) return std::nullopt;
    // A damaged size neither makes the window vanish nor asks for a backing store of gigabytes.
    const QSize screen = StageScreenSize();
    // Each side is held between 1 and twice the screen. On a screen 1920 wide, a saved width of
    // 99999 becomes 3840 and a width of 0 becomes 1.
    return QSize(std::clamp(TextToInt(savedWidth), 1, 2 * screen.width()),
                 std::clamp(TextToInt(m_event.Config().ReadSetting(kSectionWeizhi, WindowHeightKey())), 1,
                            2 * screen.height()));
}

// Moves the window to the stage's screen, then sets the border before the size and position, as
// changing the border re-creates the window. It may leave the window hidden; SetWindowMode shows
// it again.
void AppearanceCommands::ApplyWindowMode() {
    QWidget* window = m_controls.window;
    const QSize screen = StageScreenSize();
    const QRect stageScreen = StageScreenGeometry();
    // On the audience's screen, which is not the operator's when a projector is plugged in.
    if (QScreen* target = StageScreen(); target != nullptr && window->screen() != target)
        window->setScreen(target);
    if (m_event.Settings().windowMode == WindowMode::Windowed) {
        window->setWindowFlag(Qt::FramelessWindowHint, false);
        // Without a saved size the window is 20 pixels smaller than the screen each way: 1900 by
        // 1060 on 1920 by 1080. The lower bound of 1 keeps the size valid on a tiny screen.
        window->resize(SavedWindowSize().value_or(
            QSize(std::max(1, screen.width() - 20), std::max(1, screen.height() - 20))));
        // The frame's corner, not the client area's, at the screen's corner: the title bar stays
        // on the screen. The rest is checked once the window manager has framed it.
        window->move(stageScreen.topLeft());
    } else {
        window->setWindowFlag(Qt::FramelessWindowHint, true);
        // A frameless window has no margins, so this geometry covers the screen exactly.
        window->setGeometry(stageScreen);
    }
    ShowWindowModeTick();
}

void AppearanceCommands::WindowShown() {
    // The window manager gives the window its frame only once it is shown.
    if (m_event.Settings().windowMode == WindowMode::Windowed) {
        // The first check runs as soon as control returns to the event loop, the second 300 ms
        // later for a frame that arrives late. Passing this object as the context drops a pending
        // call if the object is destroyed first.
        QTimer::singleShot(0, this, &AppearanceCommands::KeepWindowOnScreen);
        QTimer::singleShot(300, this, &AppearanceCommands::KeepWindowOnScreen);
    }
}

void AppearanceCommands::KeepWindowOnScreen() {
    QWidget* window = m_controls.window;
    // The mode is tested again because the operator may have switched to full screen or minimised
    // the window before the timer fired.
    if (m_event.Settings().windowMode != WindowMode::Windowed || window->isMinimized()) return;
    const QScreen* shown = StageScreen();
    if (shown == nullptr) return;
    // The available area leaves out space reserved by the desktop, such as a taskbar.
    const QRect available = shown->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (available.contains(frame)) return;
    // The whole window, title bar included, on the screen: smaller when it must be.
    const QSize margins = frame.size() - window->size();
    // The frame's margins are taken off because resize() sets the client area. With 1920 by 1040
    // available and margins of 16 by 39, a client area of 1920 by 1060 shrinks to 1904 by 1001.
    const QSize fitting(std::min(window->width(), available.width() - margins.width()),
                        std::min(window->height(), available.height() - margins.height()));
    // Margins larger than the available area would give a negative size, which isValid() rejects.
    if (fitting != window->size() && fitting.isValid()) window->resize(fitting);
    // The frame is read again, since the resize may have changed it.
    const QRect placed = window->frameGeometry();
    // right() is the last pixel inside, hence the added 1. On a screen from 0 to 1919, a frame
    // 1000 wide at 1200 moves to 920. The max keeps the upper bound from falling below the lower
    // one, which std::clamp requires; a frame wider than the screen lines up with its left edge.
    const int x = std::clamp(placed.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - placed.width()));
    // If the frame is still too tall, its top edge wins, which keeps the title bar in view.
    const int y = std::clamp(placed.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - placed.height()));
    // move() places the frame's corner, which matches x and y taken from frameGeometry().
    window->move(x, y);
}

// Copies the loaded settings to the controls and writes nothing to the configuration. A colour,
// picture size or font that was not saved leaves the control as designed.
void AppearanceCommands::ApplySettingsToControls() {
    const SettingsModel& settings = m_event.Settings();
    if (settings.backgroundColour)
        m_controls.background->SetColour(ColourFromRef(*settings.backgroundColour));
    const int buttonHeight = settings.hideButtons ? 0 : kButtonHeight;
    m_controls.startButton->resize(m_controls.startButton->width(), buttonHeight);
    m_controls.stopButton->resize(m_controls.stopButton->width(), buttonHeight);
    if (settings.pictureSizeSaved) {
        // The saved sides are text, and a negative number is raised to 0.
        m_controls.prizePicture->resize(std::max(0, TextToInt(settings.pictureWidth)),
                                        std::max(0, TextToInt(settings.pictureHeight)));
    }
    // The same index is used for the labels and the saved fonts, so FontLabels() and
    // settings.fonts must list the targets in the same order.
    const auto labels = m_controls.FontLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        const std::optional<SavedFont>& saved = settings.fonts[i];
        if (!saved) continue;
        // Only face, size and colour are kept; weight stays as designed.
        labels[i]->setFont(StageFont(FromGbk(saved->face), saved->pointSize, labels[i]->font().bold()));
        SetTextColour(labels[i], ColourFromRef(saved->colour));
    }
    m_controls.tierHint->setText(FromGbk(settings.tierHint));
    ShowMusicTick();
    m_controls.window->update();
}

}  // namespace korvani
