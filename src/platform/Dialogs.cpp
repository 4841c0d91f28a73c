/*
 * Puts modal questions to the operator in three forms, a message, a line of text and a choice from
 * a list, each with a Qt version and a scripted one. The Qt versions build a box under
 * DialogOwner(), queue the optional shown hook, block in exec() and turn the outcome into an
 * answer. The scripted ones record the call, then take the next queued answer or, with none
 * queued, return the default they were passed.
 */
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/DialogOwner.h"

namespace korvani {

namespace {

using Answer = MessageBox::Answer;
using Buttons = MessageBox::Buttons;

// The operator's texts ("选 【是】 为继续…") name the buttons, so the buttons carry those names
// whatever translation Qt has installed.
const QString kOkText = QStringLiteral("确定");
const QString kCancelText = QStringLiteral("取消");
// The & makes the letter after it the button's keyboard shortcut, here Y and below N.
const QString kYesText = QStringLiteral("是(&Y)");
const QString kNoText = QStringLiteral("否(&N)");

QMessageBox::StandardButton ToQt(Answer answer) {
    switch (answer) {
        case Answer::Ok:
            return QMessageBox::Ok;
        case Answer::Cancel:
            return QMessageBox::Cancel;
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
    }
    // Reached only by a value outside the enum; Show then finds no such button and sets no
    // default.
    return QMessageBox::NoButton;
}

QMessageBox::StandardButtons ToQt(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MessageBox::Icon icon) {
    switch (icon) {
        case MessageBox::Icon::None:
            return QMessageBox::NoIcon;
        case MessageBox::Icon::Information:
            return QMessageBox::Information;
        case MessageBox::Icon::Question:
            return QMessageBox::Question;
        case MessageBox::Icon::Warning:
            return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

// What closing the box by Escape or the window frame means.
Answer EscapeAnswer(Buttons buttons) {
    // For the three sets the result names a button of that set, so Show can look it up as the
    // box's escape button.
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return Answer::Cancel;
        case Buttons::YesNo:
            return Answer::No;
    }
    return Answer::Cancel;
}

// The button set matters only in the default case: a button that is none of the four counts as
// closing the box.
Answer FromQt(QMessageBox::StandardButton button, Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return EscapeAnswer(buttons);
    }
}

// Null is allowed: QMessageBox::button() gives null for a button the box lacks, so Show can name
// all four without asking which are there.
void NameButton(QAbstractButton* button, const QString& text) {
    if (button != nullptr) button->setText(text);
}

// The hook runs from the box's own event loop: the box has been shown and answers keys.
void TellWhenShown(QDialog& box, const MessageBox::ShownHook& hook, const QString& caption,
                   const QString& text) {
    // The texts are captured by value because the call runs later, from the event loop. With the
    // box as context, the call is dropped if the box is destroyed first.
    if (hook) QTimer::singleShot(0, &box, [hook, caption, text] { hook(caption, text); });
}

}  // namespace

namespace {

// Qt draws password characters as bullets; the operator expects '*'.
class StarPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Only this hint changes; other hints go on to the underlying style.
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void ShowTypedCharactersAsStars(QLineEdit* edit) {
    // One style for the whole run, owned by the application, so it outlives every edit line.
    static StarPasswordStyle* const style = [] {
        auto* created = new StarPasswordStyle;
        created->setParent(QCoreApplication::instance());
        return created;
    }();
    edit->setEchoMode(QLineEdit::Password);
    // setStyle() takes no ownership, so the shared style stays when the edit line is destroyed.
    edit->setStyle(style);
}

Answer QtMessageBox::Show(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                          Answer defaultButton) {
    // The text stays empty here, because Qt would guess its format; it is set once plain text is
    // fixed.
    QMessageBox box(ToQt(icon), caption, QString(), ToQt(buttons), DialogOwner());
    // Texts may hold names from data files: never interpret them as markup.
    box.setTextFormat(Qt::PlainText);
    // replace() works in place, hence the copy; "a\r\nb" becomes "a\nb", a single line break.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setWindowModality(Qt::ApplicationModal);
    NameButton(box.button(QMessageBox::Ok), kOkText);
    NameButton(box.button(QMessageBox::Cancel), kCancelText);
    NameButton(box.button(QMessageBox::Yes), kYesText);
    NameButton(box.button(QMessageBox::No), kNoText);
    // A default outside the set, such as Yes for an OkCancel box, has no button; the default is
    // then left to Qt.
    if (box.button(ToQt(defaultButton)) != nullptr) box.setDefaultButton(ToQt(defaultButton));
    // Qt reports Escape or a closed frame as a click on this button, so both reach FromQt below
    // like a real click.
    box.setEscapeButton(ToQt(EscapeAnswer(buttons)));

    // Has to be queued before exec(), which returns only when the box has closed.
    TellWhenShown(box, m_shown, caption, text);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Null when the box ended without a click, as when code closes it through done().
    if (clicked == nullptr) return EscapeAnswer(buttons);
    return FromQt(box.standardButton(clicked), buttons);
}

Answer ScriptedMessageBox::Show(const QString& text, const QString& caption, Buttons buttons, Icon icon,
                                Answer defaultButton) {
    // Recorded before an answer is picked, so the call is kept even with the queue empty. A queued
    // answer is returned as it is, without a check that the button set offers it.
    calls.push_back({text, caption, buttons, icon, defaultButton});
    if (m_answers.empty()) return defaultButton;
    Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> QtInputBox::Ask(const QString& prompt, const QString& caption, const QString& initial,
                                       bool masked) {
    // The dialog sits on the stack and owns the widgets made below, so the raw pointers need no
    // delete.
    QDialog dialog(DialogOwner());
    dialog.setWindowTitle(caption);
    dialog.setWindowModality(Qt::ApplicationModal);

    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(prompt);
    auto* edit = new QLineEdit(initial, &dialog);
    if (masked) ShowTypedCharactersAsStars(edit);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttonBox->button(QDialogButtonBox::Ok)->setText(kOkText);
    buttonBox->button(QDialogButtonBox::Cancel)->setText(kCancelText);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttonBox);

    // With the whole initial text selected, typing replaces it.
    edit->selectAll();
    edit->setFocus();
    TellWhenShown(dialog, m_shown, caption, prompt);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // An empty entry is an answer too and comes back as an empty string, unlike Cancel, which
    // gives nullopt.
    return edit->text();
}

std::optional<QString> ScriptedInputBox::Ask(const QString& prompt, const QString& caption,
                                             const QString& initial, bool masked) {
    calls.push_back({prompt, caption, initial, masked});
    if (m_answers.empty()) return initial;
    // Built explicitly: GCC 12 at -O3 warns wrongly about moving a queued optional<QString>.
    const bool cancelled = !m_answers.front().has_value();
    // The text is copied out before pop_front() destroys the queue's element.
    QString text = cancelled ? QString() : *m_answers.front();
    m_answers.pop_front();
    if (cancelled) return std::nullopt;
    return text;
}

std::optional<int> QtChoiceBox::Choose(const QString& prompt, const QString& caption,
                                       const QStringList& items, int initial) {
    QDialog dialog(DialogOwner());
    dialog.setWindowTitle(caption);
    dialog.setWindowModality(Qt::ApplicationModal);

    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(prompt);
    auto* list = new QListWidget(&dialog);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->addItems(items);
    // An index out of range, such as -1, leaves no row selected, so OK gives nullopt until the
    // operator picks one.
    if (initial >= 0 && initial < list->count()) list->setCurrentRow(initial);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttonBox->button(QDialogButtonBox::Ok)->setText(kOkText);
    buttonBox->button(QDialogButtonBox::Cancel)->setText(kCancelText);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttonBox);

    list->setFocus();
    TellWhenShown(dialog, m_shown, caption, prompt);
    // The chosen text is the selected one: a list given the focus has a current row, but no
    // selection, so OK without a choice chooses nothing.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Single selection means at most one entry here; row() gives its 0-based position, which is
    // also its index in `items`.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return list->row(selected.front());
}

std::optional<int> ScriptedChoiceBox::Choose(const QString& prompt, const QString& caption,
                                             const QStringList& items, int initial) {
    calls.push_back({prompt, caption, items, initial});
    if (m_answers.empty()) return initial;
    const std::optional<int> answer = m_answers.front();
    // A queued nullopt is used up like other answers and stands for Cancel.
    m_answers.pop_front();
    return answer;
}

}  // namespace korvani
