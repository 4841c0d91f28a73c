// The pop-up menu's commands that dress the stage: titles, fonts and colours, the winner line's
// alignment, the background picture or colour, the background music and the window mode. Each
// change shows at once and is written to the configuration file at once.

#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <system_error>

#include "app/MainWindow.h"
#include "config/SettingsKeys.h"
#include "config/StageAppearance.h"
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
#include "platform/Screen.h"
#include "stage/StageMenu.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"
#include "stage/WinnerLine.h"

namespace korvani {

namespace {

// A string_view need not end in a null byte, so the length is passed along with the pointer.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// ShowAlignmentTick turns a TextAlign into a position in this list, so reordering or inserting an
// entry would tick the wrong item. The texts must also equal the keys in RunMenuCommand, or the
// ticked item and the command would part ways.
const QStringList& AlignmentItems() {
    static const QStringList items{QStringLiteral("左对齐"), QStringLiteral("居中"),
                                   QStringLiteral("右对齐")};
    return items;  // indexed by TextAlign
}
// ShowMusicTick takes entry 0 when the music is on and entry 1 when it is off, so the order
// matters.
const QStringList& MusicItems() {
    static const QStringList items{QStringLiteral("启用背景音乐"), QStringLiteral("禁用背景音乐")};
    return items;
}
// ShowWindowModeTick casts the WindowMode to an index here, so the order has to follow the enum.
const QStringList& WindowModeItems() {
    static const QStringList items{QStringLiteral("全屏"), QStringLiteral("窗口")};
    return items;  // indexed by WindowMode
}

// The bytes to store for a text the operator confirmed in the input box: one line, and the stored
// bytes themselves when the text came back unchanged, so bytes that are not valid GBK survive.
std::string EnteredBytes(const QString& entered, const QString& initial, const std::string& stored) {
    // The text is cut at the first carriage return or line feed: "A\r\nB" becomes "A". Without a
    // break indexOf gives -1 and the text stays whole.
    QString line = entered;
    const qsizetype lineEnd = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0) line.truncate(lineEnd);
    // The comparison comes after the cut, so a stored text that itself holds a line break never
    // counts as unchanged; its first line is encoded anew.
    return line == initial ? stored : ToGbk(line);
}

// A missing chooser, a cancelled dialog and an empty name all give nullopt, so callers need a
// single test. They pass the filter as "description|pattern", and QtNameFilter turns it into the
// form handed to the chooser.
std::optional<std::filesystem::path> ChooseFile(FileChooser* chooser, const QString& writtenFilter) {
    if (chooser == nullptr) return std::nullopt;
    const std::optional<QString> chosen = chooser->ChooseFileToOpen(QtNameFilter(writtenFilter));
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    // The path is built from the bytes Qt itself uses for file names, not from the QString's
    // UTF-16 units.
    return std::filesystem::path(QFile::encodeName(*chosen).toStdString());
}

}  // namespace

// A second hook for the same text replaces the first. RunMenuCommand looks in its own table before
// it looks here, so a hook under one of the texts in that table is never called.
void MainWindow::SetMenuHook(const QString& item, std::function<void()> hook) {
    m_menuHooks.insert(item, std::move(hook));
}

// The texts are compared whole, the ellipsis character included, so an entry that differs from the
// menu's text by one character would no longer be held back. Several entries have no built-in
// command and are reached through hooks.
const QStringList& CommandsHeldDuringDraw() {
    static const QStringList items = {
        QStringLiteral("奖项设置"),         QStringLiteral("导入名单…"),    QStringLiteral("查看中奖结果"),
        QStringLiteral("导出中奖结果"),     QStringLiteral("导出为Excel…"), QStringLiteral("查看未中奖名单"),
        QStringLiteral("当前某中奖人放弃"), QStringLiteral("软件初始化"),
    };
    return items;
}

void MainWindow::RunMenuCommand(const QString& item) {
    // This test stands before both lookups, so it holds back hooked commands as well as built-in
    // ones. Commands outside the list, such as fonts and colours, stay usable while a draw runs.
    if (m_event.DrawRunning() && CommandsHeldDuringDraw().contains(item)) return;
    using Command = void (*)(MainWindow&);
    // The lambdas capture nothing and so convert to plain function pointers. That lets one static
    // table serve every call, with the window passed in as an argument.
    static const QHash<QString, Command> commands = {
        {QStringLiteral("更换主标题"), [](MainWindow& w) { w.ChangeMainTitle(); }},
        {QStringLiteral("更换副标题"), [](MainWindow& w) { w.ChangeSubtitle(); }},
        {QStringLiteral("奖项设置"), [](MainWindow& w) { w.OpenSettings(); }},
        {QStringLiteral("导入名单…"), [](MainWindow& w) { w.ImportParticipantList(); }},
        {QStringLiteral("导出为Excel…"), [](MainWindow& w) { w.ExportWinnersToExcel(); }},
        {QStringLiteral("更换背景图"), [](MainWindow& w) { w.ChangeBackgroundPicture(); }},
        {QStringLiteral("取消背景图"), [](MainWindow& w) { w.RemoveBackgroundPicture(); }},
        {QStringLiteral("选择纯色背景"), [](MainWindow& w) { w.ChooseBackgroundColour(); }},
        {QStringLiteral("更换背景音乐"), [](MainWindow& w) { w.ChangeBackgroundMusic(); }},
        {QStringLiteral("启用背景音乐"), [](MainWindow& w) { w.SetMusicOn(true); }},
        {QStringLiteral("禁用背景音乐"), [](MainWindow& w) { w.SetMusicOn(false); }},
        {QStringLiteral("主标题"), [](MainWindow& w) { w.ChangeLabelFont(FontTarget::MainTitle); }},
        {QStringLiteral("副标题"), [](MainWindow& w) { w.ChangeLabelFont(FontTarget::Subtitle); }},
        {QStringLiteral("滚动及抽取结果"), [](MainWindow& w) { w.ChangeLabelFont(FontTarget::Winner); }},
        {QStringLiteral("恭喜提示"), [](MainWindow& w) { w.ChangeLabelFont(FontTarget::Congratulation); }},
        {QStringLiteral("居中"), [](MainWindow& w) { w.SetWinnerAlignment(TextAlign::Centre); }},
        {QStringLiteral("左对齐"), [](MainWindow& w) { w.SetWinnerAlignment(TextAlign::Left); }},
        {QStringLiteral("右对齐"), [](MainWindow& w) { w.SetWinnerAlignment(TextAlign::Right); }},
        {QStringLiteral("最小化界面"), [](MainWindow& w) { w.showMinimized(); }},
        {QStringLiteral("窗口"), [](MainWindow& w) { w.SetWindowMode(WindowMode::Windowed); }},
        {QStringLiteral("全屏"), [](MainWindow& w) { w.SetWindowMode(WindowMode::FullScreen); }},
        {QStringLiteral("退出"), [](MainWindow& w) { w.CloseMainWindow(); }},
    };
    // An unknown text yields a null pointer and falls through to the hooks; an item with neither a
    // command nor a hook does nothing.
    if (const Command command = commands.value(item, nullptr)) {
        command(*this);
        return;
    }
    const auto hook = m_menuHooks.constFind(item);
    // Calling an empty std::function throws, so the hook itself is tested as well as the lookup.
    if (hook != m_menuHooks.cend() && *hook) (*hook)();
}

// Offers the stored title for editing and, on confirmation, writes it to the configuration and the
// title file before the label changes. Cancelling returns before anything is touched, while a
// confirmed empty text counts as a new title.
void MainWindow::ChangeMainTitle() {
    const std::string stored =
        m_event.Config().ReadSetting(kSectionZbt, kMainTitleKey, Gbk("某某公司现场抽奖仪式"));
    const QString initial = FromGbk(stored);
    const QString prompt = QStringLiteral("请输入主标题");
    const std::optional<QString> entered = m_context.inputBox->Ask(prompt, prompt, initial, false);
    if (!entered) return;
    const std::string title = EnteredBytes(*entered, initial, stored);
    m_event.Config().WriteSetting(kSectionZbt, kMainTitleKey, title);
    // The title file, when there is one, holds the title too; it is never created here.
    RewriteTitleFile(m_context.workingDir / "cjini.txt", title);
    // The label shows the stored bytes decoded again, not the typed text, so a character that GBK
    // cannot hold looks the same now as when the title is next read.
    m_mainTitle->setText(FromGbk(title));
}

// Works as ChangeMainTitle does, but under its own key and without the title file, which holds
// only the main title.
void MainWindow::ChangeSubtitle() {
    const std::string stored =
        m_event.Config().ReadSetting(kSectionZbt, kSubtitleKey, Gbk("某某公司现场抽奖仪式"));
    const QString initial = FromGbk(stored);
    const QString prompt = QStringLiteral("请输入副标题");
    const std::optional<QString> entered = m_context.inputBox->Ask(prompt, prompt, initial, false);
    if (!entered) return;
    const std::string subtitle = EnteredBytes(*entered, initial, stored);
    m_subtitle->setText(FromGbk(subtitle));
    m_event.Config().WriteSetting(kSectionZbt, kSubtitleKey, subtitle);
}

// Lets the operator pick a font for one label, then saves the label's face, size and colour and
// fits its height to the new size. Saving and fitting read the label, not the dialog's answer, so
// they also work after a cancel or without a font dialog.
void MainWindow::ChangeLabelFont(FontTarget target) {
    // The target's numeric value is the index, so this order must match the order of FontTarget.
    TransparentLabel* const labels[] = {m_mainTitle, m_subtitle, m_winnerLine, m_congratulation};
    TransparentLabel* label = labels[static_cast<size_t>(target)];
    if (m_context.fontDialog != nullptr) {
        // The dialog opens at the label's own font and colour: a change of size alone keeps the
        // colour the audience sees.
        const QFont current = label->font();
        FontChoice initial;
        // The face actually drawn: a design face this machine lacks would show as some other.
        initial.family = QFontInfo(current).family();
        // A font sized in pixels reports a point size of -1; the dialog then opens at 12 points.
        initial.pointSize = current.pointSize() > 0 ? current.pointSize() : 12;
        initial.bold = current.bold();
        initial.italic = current.italic();
        initial.underline = current.underline();
        initial.strikeOut = current.strikeOut();
        initial.colour = TextColour(label);
        if (const std::optional<FontChoice> choice = m_context.fontDialog->Choose(initial)) {
            // StageFont takes only face, size and weight, so the other three attributes are added
            // before the font reaches the label.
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
    // The -1 of a pixel-sized font becomes 0, so no negative size is stored or passed to the
    // height calculations.
    const int points = font.pointSize() > 0 ? font.pointSize() : 0;
    const std::string face = ToGbk(font.family());
    const std::string size = std::to_string(points);
    const std::string colour = std::to_string(RefFromColour(TextColour(label)));
    m_event.Config().WriteSettings({{kSectionYanse, FontFaceKey(target), face},
                                    {kSectionYanse, FontSizeKey(target), size},
                                    {kSectionYanse, FontColourKey(target), colour}});

    switch (target) {
        case FontTarget::MainTitle:
        case FontTarget::Subtitle:
            label->resize(label->width(), TitleHeight(points));
            break;
        case FontTarget::Winner:
            // The winner line's height depends on the last draw's batch as well as on the font
            // size; the width is left alone.
            label->resize(label->width(), WinnerLineHeight(points, m_lastDrawBatch));
            break;
        case FontTarget::Congratulation:
            break;
    }
    // The progress text and the tier hint wear the subtitle's colour, so they must follow it here.
    // Their fonts do not change.
    if (target == FontTarget::Subtitle) {
        SetTextColour(m_progress, TextColour(m_subtitle));
        SetTextColour(m_tierHint, TextColour(m_subtitle));
    }
}

void MainWindow::SetWinnerAlignment(TextAlign align) {
    const Qt::Alignment horizontal = align == TextAlign::Left    ? Qt::AlignLeft
                                     : align == TextAlign::Right ? Qt::AlignRight
                                                                 : Qt::AlignHCenter;
    m_winnerLine->setAlignment(horizontal | Qt::AlignTop);
    ShowAlignmentTick(align);
    m_event.Config().WriteSetting(kSectionZbt, WinnerAlignKey(), AlignmentText(align));
}

// The cast value indexes the list unchecked, so it must be one of the three alignments.
// TextAlign::Right, for example, ticks "右对齐", the last entry.
void MainWindow::ShowAlignmentTick(TextAlign align) {
    m_menu->TickOne(AlignmentItems(), AlignmentItems()[static_cast<qsizetype>(align)]);
}

// The size is checked before the copy, so a refused file leaves the present picture in place. An
// accepted one is copied into the program's folder and decoded from there, so the original may
// later be moved or deleted.
void MainWindow::ChangeBackgroundPicture() {
    const std::optional<std::filesystem::path> chosen =
        ChooseFile(m_context.fileChooser, QStringLiteral("图形文件(*.jpg)|*.jpg"));
    if (!chosen) return;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(*chosen, error);
    if (error) return;  // gone, or not a file
    if (!BackgroundSizeAccepted(bytes)) {
        m_context.messageBox->Show(Utf8(kBackgroundTooLargeText), Utf8(kBackgroundTooLargeCaption),
                                   MessageBox::Buttons::Ok, MessageBox::Icon::None, MessageBox::Answer::Ok);
        return;
    }
    const std::filesystem::path background = m_context.appDir / "底图.jpg";
    CopyFileAtomic(*chosen, background);
    // Whatever the file now holds is shown; a broken picture shows the background colour.
    SetBackgroundPicture(DecodeImage(ReadWholeFile(background).value_or(std::string()), PrimaryScreenSize()));
}

void MainWindow::RemoveBackgroundPicture() {
    std::error_code error;
    // The error_code overload does not throw, and a file that is already gone is no error, so the
    // command can be repeated.
    std::filesystem::remove(m_context.appDir / "底图.jpg", error);
    SetBackgroundPicture(QImage());
}

void MainWindow::ChooseBackgroundColour() {
    if (m_context.colourPicker == nullptr) return;
    const std::optional<QColor> colour = m_context.colourPicker->Pick(m_backgroundColour);
    if (!colour) return;
    m_backgroundColour = *colour;
    // This only schedules a repaint; the colour must already be in m_backgroundColour when the
    // paint event comes.
    update();
    m_event.Config().WriteSetting(kSectionYanse, BackgroundColourKey(),
                                  std::to_string(RefFromColour(*colour)));
}

void MainWindow::ChangeBackgroundMusic() {
    const std::filesystem::path folder = m_context.appDir / "wav";
    std::error_code error;
    // The folder is made before the dialog opens, so it exists even after a cancel. A folder that
    // is already there is not an error.
    std::filesystem::create_directory(folder, error);
    const std::optional<std::filesystem::path> chosen =
        ChooseFile(m_context.fileChooser, QStringLiteral("音乐文件(*.mp3)|*.mp3"));
    if (!chosen) return;
    // The target name is fixed, so each new choice replaces the one before. The music flag and its
    // tick are not touched.
    CopyFileAtomic(*chosen, folder / "bjyy.mp3");
}

void MainWindow::SetMusicOn(bool on) {
    // The flag has to change before ShowMusicTick runs, because the tick is read from the
    // settings.
    m_event.Settings().musicOn = on;
    ShowMusicTick();
    m_event.Config().WriteSetting(kSectionZbt, MusicKey(), FlagText(on));
}

void MainWindow::ShowMusicTick() {
    m_menu->TickOne(MusicItems(), MusicItems()[m_event.Settings().musicOn ? 0 : 1]);
}

void MainWindow::SetWindowMode(WindowMode mode) {
    m_event.Settings().windowMode = mode;
    // Changing the border re-creates the window, which hides it.
    const bool shown = isVisible();
    ApplyWindowMode();
    // A window that was hidden stays hidden, so the mode can be set before the window is first
    // shown.
    if (shown) show();
    m_event.Config().WriteSetting(kSectionZbt, WindowModeKey(), WindowModeText(mode));
}

void MainWindow::ShowWindowModeTick() {
    m_menu->TickOne(WindowModeItems(),
                    WindowModeItems()[static_cast<qsizetype>(m_event.Settings().windowMode)]);
}

}  // namespace korvani
