/*
 * Shows the drawing results in a frameless, application-modal dialog with a title, a separator, a
 * text area that a timer moves up line by line, and a small audit line at the foot. Mouse events
 * on these children pass through one event filter, which closes the dialog on a double click and
 * opens the context menu on a right press. The menu's commands change the look through the Show
 * and Apply methods, which also keep the current colours, and store the choice when there is a
 * config. Every way of closing sets m_closed and stops the timer.
 */
#include "stage/ResultsViewer.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

#include "config/IniFile.h"
#include "config/LayoutScaling.h"
#include "config/ResultsViewerSettings.h"
#include "config/SettingsKeys.h"
#include "config/StageAppearance.h"
#include "platform/ColourPicker.h"
#include "platform/Dialogs.h"
#include "platform/FontDialog.h"
#include "platform/GbkText.h"
#include "platform/PrintDialog.h"
#include "platform/TextPrinter.h"
#include "stage/ResultsText.h"
#include "stage/StageStyle.h"

namespace korvani {

namespace {

// These sizes are in design pixels and go through ScaledDesignPixels before use.
constexpr int kDesignTitleHeight = 128;
constexpr int kDesignTitleFontPixels = 53;
constexpr int kDesignTextFontPixels = 35;
constexpr int kScrollPeriodMs = 500;
// Longer printouts show their progress and can be cancelled.
constexpr size_t kPrintProgressLines = 2000;
// The audit code's character height as a share of the viewer's height.
constexpr double kAuditLineShare = 0.018;

// The order must follow the values of TextAlign, because the loops below cast an index to it. The
// texts are also the object names by which MenuItem finds the actions.
const QStringList& AlignmentItems() {
    static const QStringList items{QStringLiteral("左对齐"), QStringLiteral("居中"),
                                   QStringLiteral("右对齐")};
    return items;  // indexed by TextAlign
}

// Centre leaves the switch and shares the last return with any value outside the three.
Qt::Alignment ToQt(TextAlign align) {
    switch (align) {
        case TextAlign::Left:
            return Qt::AlignLeft;
        case TextAlign::Right:
            return Qt::AlignRight;
        case TextAlign::Centre:
            break;
    }
    return Qt::AlignHCenter;
}

// A face with the CJK faces behind it, so Chinese shows whatever face is stored.
QFont FaceWithFallback(const QString& face, const QFont& base) {
    QFont font = base;
    QStringList families;
    // The stored face stands first, so the others serve only for characters it lacks. An empty
    // face leaves just the fallback list.
    if (!face.isEmpty()) families << face;
    families << CjkFallbackFamilies(font.bold());
    // The stored face may be one of the fallback faces; the first mention is the one kept, so it
    // stays in front.
    families.removeDuplicates();
    font.setFamilies(families);
    return WithDrawnBold(font);
}

}  // namespace

// A height of 0 or less counts as 1.
int ResultsViewer::ScaledDesignPixels(int designPixels, int windowHeight) {
    // The stage's own rule: design sizes grow with the window's height.
    return ScaleDesignFontPoints(designPixels, std::max(windowHeight, 1));
}

ResultsViewer::ResultsViewer(const ResultsViewerServices& services, const QString& mainTitle,
                             std::string resultsText, const QRect& mainGeometry, QWidget* owner,
                             const QString& auditLine)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_services(services),
      m_resultsText(std::move(resultsText)),
      m_auditLine(auditLine) {
    setObjectName(QStringLiteral("ResultsViewer"));
    setWindowTitle(QStringLiteral("抽奖结果"));
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    // The order matters: the stored settings are applied to the labels and the text area, and tick
    // actions in the menu, so both must exist by then.
    CreateControls(mainGeometry);
    CreateMenu();
    ApplyStoredSettings(mainTitle);
    // Escape ends the dialog too; it counts as closed like the written ways.
    connect(this, &QDialog::finished, this, [this] {
        m_closed = true;
        m_scrollTimer->stop();
    });
}

// Nothing is freed by hand: labels, text area, menu and timer are children of the dialog, and Qt
// deletes them with it.
ResultsViewer::~ResultsViewer() = default;

void ResultsViewer::CreateControls(const QRect& mainGeometry) {
    setGeometry(mainGeometry);
    const int width = mainGeometry.width();
    const int height = mainGeometry.height();
    // The title grows with its font, so the scaled title is never cut.
    const int titleHeight = ScaledDesignPixels(kDesignTitleHeight, height);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("透明标签_中奖结果"));
    m_title->setGeometry(0, 5, width, titleHeight);
    m_title->setAlignment(Qt::AlignCenter);
    // A bold sans face: 黑体 by either of its names, else the CJK sans faces of this machine.
    QFont titleFont;
    titleFont.setFamilies(QStringList{QStringLiteral("黑体"), QStringLiteral("SimHei")}
                          << CjkFallbackFamilies(true));
    titleFont.setBold(true);
    titleFont.setPixelSize(ScaledDesignPixels(kDesignTitleFontPixels, height));
    m_title->setFont(WithDrawnBold(titleFont));
    m_title->setToolTip(QStringLiteral("双击本窗口任意位置关闭本页面！"));
    // Mouse events go to the child under the pointer, so each child needs the filter for the
    // double click and the right click to work on it.
    m_title->installEventFilter(this);

    // The audit code's line stands below the text, small, where the rolling list never reaches.
    m_audit = new QLabel(m_auditLine, this);
    m_audit->setObjectName(QStringLiteral("标签_审计校验码"));
    QFont auditFont = FaceWithFallback(QString(), QFont());
    // A height of 1000 gives 18 pixels; 600 would give 11 and is raised to 12.
    auditFont.setPixelSize(std::max(12, static_cast<int>(std::lround(height * kAuditLineShare))));
    m_audit->setFont(auditFont);
    m_audit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without an audit line the height is 0, and the text area below takes the space.
    const int auditHeight = m_auditLine.isEmpty() ? 0 : QFontMetrics(auditFont).height() + 4;
    const int auditMargin = std::max(5, height / 100);
    m_audit->setGeometry(auditMargin, height - auditHeight - 2, std::max(0, width - 2 * auditMargin),
                         auditHeight);
    m_audit->setVisible(!m_auditLine.isEmpty());
    m_audit->installEventFilter(this);

    m_text = new ResultsText(this);
    m_text->setObjectName(QStringLiteral("编辑框1"));
    // The separator ends 3 pixels above the text, and the audit line starts 2 below it. With
    // height 1000, title height 160 and audit height 25, the text runs from 170 to 971 and the
    // audit line starts at 973. Very small windows give size 0 rather than a negative one.
    m_text->setGeometry(5, titleHeight + 10, std::max(0, width - 10),
                        std::max(0, height - titleHeight - 12 - (auditHeight > 0 ? auditHeight + 2 : 0)));
    QFont textFont = FaceWithFallback(QString(), QFont());
    textFont.setPixelSize(ScaledDesignPixels(kDesignTextFontPixels, height));
    m_text->setFont(textFont);
    // m_resultsText stays in GBK bytes for printing; only the shown copy is decoded.
    m_text->SetText(FromGbk(m_resultsText));
    m_text->installEventFilter(this);

    m_separator = new QLabel(this);
    m_separator->setObjectName(QStringLiteral("标签1"));
    // The label has no text: the line is its filled background, coloured by ShowTitleColour.
    m_separator->setAutoFillBackground(true);
    m_separator->setGeometry(0, m_title->y() + m_title->height(), width, 2);
    m_separator->installEventFilter(this);

    // Only created here; ApplyStoredSettings starts it.
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setObjectName(QStringLiteral("时钟1"));
    connect(m_scrollTimer, &QTimer::timeout, this, &ResultsViewer::ScrollOneLine);
}

void ResultsViewer::CreateMenu() {
    // The root item "打印" is never shown: it only carries the items.
    m_menu = new QMenu(QStringLiteral("打印"), this);
    m_menu->setObjectName(QStringLiteral("打印"));
    // Each action is named after its text, which is what MenuItem searches for. A changed text
    // therefore changes the name to look up.
    const auto add = [this](QMenu* menu, const QString& text, void (ResultsViewer::*command)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(text);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    add(m_menu, QStringLiteral("打印抽奖结果"), &ResultsViewer::PrintResults);
    add(m_menu, QStringLiteral("抽奖结果字体颜色"), &ResultsViewer::ChangeTextFont);
    add(m_menu, QStringLiteral("背景颜色"), &ResultsViewer::ChangeBackground);
    QMenu* title = m_menu->addMenu(QStringLiteral("标题"));
    title->menuAction()->setObjectName(QStringLiteral("标题"));
    add(title, QStringLiteral("抽奖结果标题"), &ResultsViewer::ChangeTitle);
    add(title, QStringLiteral("标题字体颜色"), &ResultsViewer::ChangeTitleFont);
    QMenu* alignment = m_menu->addMenu(QStringLiteral("对齐方式"));
    alignment->menuAction()->setObjectName(QStringLiteral("对齐方式"));
    for (int i = 0; i < AlignmentItems().size(); ++i) {
        QAction* action = alignment->addAction(AlignmentItems()[i]);
        action->setObjectName(AlignmentItems()[i]);
        action->setCheckable(true);
        // Centre is ticked to begin with; ApplyStoredSettings moves the tick when an alignment is
        // stored.
        action->setChecked(static_cast<TextAlign>(i) == TextAlign::Centre);
        connect(action, &QAction::triggered, this, [this, i] { SetAlignment(static_cast<TextAlign>(i)); });
    }
    add(m_menu, QStringLiteral("关闭"), &ResultsViewer::CloseViewer);
}

void ResultsViewer::ApplyStoredSettings(const QString& mainTitle) {
    // The default title, replaced further down when one of the viewer's own is stored.
    m_title->setText(mainTitle + QStringLiteral("抽奖结果"));
    m_scrollTimer->start(kScrollPeriodMs);

    // Without a config the default settings apply, and the code below treats both cases alike.
    const ResultsViewerSettings stored = m_services.config != nullptr
                                             ? ReadResultsViewerSettings(*m_services.config)
                                             : ResultsViewerSettings();
    m_text->SetAlignment(ToQt(stored.align));
    if (stored.alignStored) {
        for (int i = 0; i < AlignmentItems().size(); ++i) {
            MenuItem(AlignmentItems()[i])->setChecked(static_cast<TextAlign>(i) == stored.align);
        }
    }

    // Face and size are stored apart, and a missing one keeps what CreateControls set. A stored
    // size is in points and replaces the pixel size, so it does not follow the window's height.
    const auto applyFont = [](QWidget* widget, const StoredFont& font) {
        QFont shown = widget->font();
        if (font.face) shown = FaceWithFallback(FromGbk(*font.face), shown);
        if (font.points) shown.setPointSize(*font.points);
        widget->setFont(shown);
    };
    applyFont(m_text, stored.text);
    if (stored.text.colour)
        ShowTextColour(ColourFromRef(*stored.text.colour));
    else
        ShowTextColour(m_textColour);

    if (stored.title) m_title->setText(FromGbk(*stored.title));
    applyFont(m_title, stored.titleFont);
    ShowTitleColour(stored.titleFont.colour ? ColourFromRef(*stored.titleFont.colour) : m_titleColour);
    ShowBackground(stored.background ? ColourFromRef(*stored.background) : m_background);
}

QAction* ResultsViewer::MenuItem(const QString& text) const {
    // The search goes down into the submenus, whose actions are not direct children of m_menu. The
    // result is null for an unknown text; the callers that use it unchecked pass only
    // AlignmentItems, made in CreateMenu.
    return m_menu->findChild<QAction*>(text);
}

bool ResultsViewer::IsTicked(const QString& text) const {
    const QAction* action = MenuItem(text);
    return action != nullptr && action->isChecked();
}

void ResultsViewer::ScrollOneLine() {
    m_text->ScrollOneLine();
}

bool ResultsViewer::LastLineVisible() const {
    return m_text->LastLineVisible();
}

void ResultsViewer::CloseViewer() {
    if (m_closed) return;
    // Set before done(), so that a further call while the dialog is ending returns at once.
    m_closed = true;
    m_scrollTimer->stop();
    m_menu->close();
    // Emits finished, whose handler merely repeats the flag and the timer stop.
    done(QDialog::Rejected);
}

bool ResultsViewer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        CloseViewer();
        // The child does not see the event, so it cannot act on the double click as well.
        return true;
    }
    // The separator closes the dialog on a double click but opens no menu.
    if (event->type() == QEvent::MouseButtonPress && watched != m_separator) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            m_menu->popup(press->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Serves the dialog's own surface between the children, which the event filter is not installed
// on.
void ResultsViewer::mouseDoubleClickEvent(QMouseEvent*) {
    CloseViewer();
}

void ResultsViewer::ShowBackground(const QColor& colour) {
    m_background = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    // The text area paints its own background from another palette role, so the dialog's colour
    // does not reach it.
    m_text->SetBackground(colour);
}

void ResultsViewer::ShowTextColour(const QColor& colour) {
    m_textColour = colour;
    m_text->SetTextColour(colour);
    // The code goes with the text, subdued.
    QColor subdued = colour;
    // 170 of 255 is about two thirds opaque, letting the background show through.
    subdued.setAlpha(170);
    SetTextColour(m_audit, subdued);
}

void ResultsViewer::ShowTitleColour(const QColor& colour) {
    m_titleColour = colour;
    korvani::SetTextColour(m_title, colour);
    // The separator takes the title's colour, as the background role it is filled with.
    QPalette palette = m_separator->palette();
    palette.setColor(QPalette::Window, colour);
    m_separator->setPalette(palette);
}

int ResultsViewer::PointsOf(const QFont& font) const {
    // A font sized in pixels, as CreateControls makes them, reports -1 points and is converted: 35
    // pixels at 96 dpi are 26.25 points, rounded to 26.
    if (font.pointSize() > 0) return font.pointSize();
    const int dpi = std::max(1, logicalDpiY());
    return std::max(1, static_cast<int>(std::lround(font.pixelSize() * 72.0 / dpi)));
}

// Serves both font commands; `title` picks the widget, the colour and the three keys, which must
// all belong together.
void ResultsViewer::ChangeFont(bool title) {
    QWidget* target = title ? static_cast<QWidget*>(m_title) : static_cast<QWidget*>(m_text);
    if (m_services.fontDialog != nullptr) {
        const QFont current = target->font();
        FontChoice preset;
        preset.family = current.family();
        preset.pointSize = PointsOf(current);
        preset.bold = current.bold();
        preset.italic = current.italic();
        preset.underline = current.underline();
        preset.strikeOut = current.strikeOut();
        preset.colour = title ? m_titleColour : m_textColour;
        if (const std::optional<FontChoice> choice = m_services.fontDialog->Choose(preset)) {
            QFont chosen;
            // Bold is set first because FaceWithFallback picks the fallback faces by it.
            chosen.setBold(choice->bold);
            QFont font = FaceWithFallback(choice->family, chosen);
            // The size is limited before it is shown, so the stored size, read back from the
            // widget's font, is the limited one too.
            font.setPointSize(std::clamp(choice->pointSize, kMinViewerFontPoints, kMaxViewerFontPoints));
            font.setItalic(choice->italic);
            font.setUnderline(choice->underline);
            font.setStrikeOut(choice->strikeOut);
            target->setFont(font);
            if (title)
                ShowTitleColour(choice->colour);
            else
                ShowTextColour(choice->colour);
        }
    }
    // Written also after a cancel: the keys then hold what is shown.
    if (m_services.config == nullptr) return;
    const QFont font = target->font();
    const uint32_t colour = RefFromColour(title ? m_titleColour : m_textColour);
    const std::string face = ToGbk(ChosenFace(font));
    const std::string size = std::to_string(PointsOf(font));
    const std::string colourText = std::to_string(colour);
    // Face, size and colour go in one call, so the three keys are handed over together.
    m_services.config->WriteSettings(
        {{kSectionYanse, title ? ResultsTitleFontFaceKey() : ResultsFontFaceKey(), face},
         {kSectionYanse, title ? ResultsTitleFontSizeKey() : ResultsFontSizeKey(), size},
         {kSectionYanse, title ? ResultsTitleFontColourKey() : ResultsFontColourKey(), colourText}});
}

void ResultsViewer::ChangeTextFont() {
    ChangeFont(false);
}

void ResultsViewer::ChangeTitleFont() {
    ChangeFont(true);
}

void ResultsViewer::ChangeBackground() {
    if (m_services.colourPicker == nullptr) return;
    const std::optional<QColor> picked = m_services.colourPicker->Pick(m_background);
    // A cancelled pick writes nothing, unlike a cancelled font choice.
    if (!picked) return;
    ShowBackground(*picked);
    if (m_services.config != nullptr) {
        m_services.config->WriteSetting(kSectionYanse, ResultsBackgroundKey(),
                                        std::to_string(RefFromColour(*picked)));
    }
}

void ResultsViewer::ChangeTitle() {
    if (m_services.inputBox == nullptr) return;
    // The box starts from the stored title and not from the one shown; without a config it starts
    // empty.
    const std::string stored = m_services.config != nullptr
                                   ? m_services.config->ReadSetting(kSectionZbt, kResultsTitleKey)
                                   : std::string();
    const QString initial = FromGbk(stored);
    const QString prompt = QStringLiteral("请输入抽奖结果显示标题");
    const std::optional<QString> entered = m_services.inputBox->Ask(prompt, prompt, initial, false);
    if (!entered) return;
    // One line; the stored bytes themselves when the text came back unchanged, so bytes that are
    // not valid GBK survive.
    QString line = *entered;
    const qsizetype lineEnd = line.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    // Cut at the first CR or LF, so "A", CR LF, "B" leaves "A". An empty entry is accepted and
    // blanks the title.
    if (lineEnd >= 0) line.truncate(lineEnd);
    const std::string bytes = line == initial ? stored : ToGbk(line);
    if (m_services.config != nullptr) m_services.config->WriteSetting(kSectionZbt, kResultsTitleKey, bytes);
    // Decoded from the bytes just written, so the window shows what the stored form holds.
    m_title->setText(FromGbk(bytes));
}

void ResultsViewer::ApplyAlignment(TextAlign align) {
    m_text->SetAlignment(ToQt(align));
    // The actions are in no exclusive group, and a click toggles its own tick. Choosing the ticked
    // item would untick it, so all ticks are set again here.
    for (int i = 0; i < AlignmentItems().size(); ++i) {
        MenuItem(AlignmentItems()[i])->setChecked(static_cast<TextAlign>(i) == align);
    }
}

// The menu's way in: it applies the alignment and also stores it, which ApplyAlignment alone does
// not.
void ResultsViewer::SetAlignment(TextAlign align) {
    ApplyAlignment(align);
    if (m_services.config != nullptr) {
        m_services.config->WriteSetting(kSectionZbt, ResultsAlignKey(), AlignmentText(align));
    }
}

void ResultsViewer::PrintResults() {
    if (m_services.printDialog == nullptr) return;
    QPrinter printer(QPrinter::HighResolution);
    // Done before the dialog runs, so it cannot overwrite what the user chooses there.
    SetUpResultsPage(printer);
    if (!m_services.printDialog->Run(printer, this)) return;

    std::unique_ptr<QProgressDialog> progress;
    // Counting LF in the raw bytes is sound, because the second byte of a GBK character is never
    // that low. Text with lone CRs counts as 0 and prints without progress.
    const size_t lineEnds = static_cast<size_t>(std::count(m_resultsText.begin(), m_resultsText.end(), '\n'));
    if (lineEnds >= kPrintProgressLines) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在打印抽奖结果..."),
                                                     QStringLiteral("取消"), 0, 1000, this);
        progress->setObjectName(QStringLiteral("打印进度"));
        progress->setWindowModality(Qt::WindowModal);
        // Shows the progress at once instead of after Qt's usual delay.
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    // Returning false asks the printing to stop; without a progress dialog it goes on to the end.
    const auto report = [&progress](size_t done, size_t total) {
        if (!progress) return true;
        // In thousandths: 500 of 2000 gives 250. A total of 0 is divided by 1 instead.
        progress->setValue(static_cast<int>(done * 1000 / std::max<size_t>(total, 1)));
        // Lets a click on the cancel button be handled before wasCanceled() is asked.
        QCoreApplication::processEvents();
        return !progress->wasCanceled();
    };
    // The title is printed as it is shown now, so a title changed in this window is used.
    PrintTextLines(printer, m_title->text(), m_resultsText, report, m_auditLine);
}

}  // namespace korvani
