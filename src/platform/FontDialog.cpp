/*
 * Lets the operator choose a font, its effects and a text colour, through a modal Qt dialog or
 * from a queue of prepared answers. On the Qt path the preset becomes a QFont for the embedded
 * selector and the result is read back from that selector, while the colour travels apart from it
 * in a local variable that the swatch button updates. Both paths report a cancel as an empty
 * optional.
 */
#include "platform/FontDialog.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/DialogOwner.h"

namespace korvani {

namespace {

// An empty family leaves Qt's default family in place. A size of zero or less becomes 12, because
// setPointSize takes only positive sizes.
QFont ToFont(const FontChoice& choice) {
    QFont font;
    if (!choice.family.isEmpty()) font.setFamily(choice.family);
    font.setPointSize(choice.pointSize > 0 ? choice.pointSize : 12);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikeOut);
    return font;
}

void ShowSwatch(QPushButton* button, const QColor& colour) {
    button->setStyleSheet(QStringLiteral("background-color: %1; min-width: 48px;").arg(colour.name()));
}

}  // namespace

std::optional<FontChoice> QtFontDialog::Choose(const FontChoice& initial) {
    QDialog dialog(DialogOwner());
    dialog.setObjectName(QStringLiteral("通用对话框_字体设置"));
    dialog.setWindowTitle(QStringLiteral("字体"));
    dialog.setWindowModality(Qt::ApplicationModal);

    // Qt's own font selection, embedded as a plain widget; its effects hold underline and
    // strike-out. The colour, which it lacks, has its own row.
    auto* fonts = new QFontDialog(&dialog);
    // A QFontDialog is a window by default; this flag turns it into a child that the layout can
    // place.
    fonts->setWindowFlags(Qt::Widget);
    // The outer dialog brings its own OK and Cancel, and a platform's native dialog could not be
    // embedded.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setCurrentFont(ToFont(initial));

    QColor colour = initial.colour;
    auto* colourLabel = new QLabel(QStringLiteral("颜色："), &dialog);
    auto* colourButton = new QPushButton(&dialog);
    colourButton->setObjectName(QStringLiteral("颜色"));
    ShowSwatch(colourButton, colour);
    // `colour` is captured by reference so that a pick reaches the result built after exec().
    // Clicks arrive only while exec() runs, within the life of this frame.
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&dialog, &colour, colourButton] {
        const QColor picked = QColorDialog::getColor(colour, &dialog, QStringLiteral("颜色"));
        // Cancelling the picker gives an invalid colour; the earlier one then stays.
        if (!picked.isValid()) return;
        colour = picked;
        ShowSwatch(colourButton, colour);
    });
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(colourButton);
    colourRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // currentFont() and not selectedFont(), which is filled only when the embedded dialog itself
    // is accepted; here the outer one is.
    const QFont font = fonts->currentFont();
    FontChoice choice;
    choice.family = font.family();
    // Qt reports -1 for a font whose size was set in pixels.
    choice.pointSize = font.pointSize() > 0 ? font.pointSize() : 12;
    choice.bold = font.bold();
    // A face without a bold style of its own is drawn bold by emboldening: the dialog cannot
    // offer that, so an untouched face keeps the weight it came with.
    const QStringList styles = QFontDatabase::styles(font.family());
    const bool hasBold = std::any_of(styles.begin(), styles.end(), [&font](const QString& style) {
        return QFontDatabase::bold(font.family(), style);
    });
    // With a bold preset in such a family, leaving the family alone returns bold whatever the
    // selector says; another family takes the selector's value.
    if (!hasBold && font.family() == initial.family) choice.bold = initial.bold;
    choice.italic = font.italic();
    choice.underline = font.underline();
    choice.strikeOut = font.strikeOut();
    choice.colour = colour;
    return choice;
}

std::optional<FontChoice> ScriptedFontDialog::Choose(const FontChoice& initial) {
    // Counted and recorded before the queue is looked at, so a cancelled call leaves its trace
    // too.
    ++calls;
    presets.push_back(initial);
    if (m_answers.empty()) return std::nullopt;
    const Edit answer = std::move(m_answers.front());
    // Removed before it runs, so an answer that pushes more answers or calls Choose again finds
    // the queue already advanced.
    m_answers.pop_front();
    return answer(initial);
}

}  // namespace korvani
