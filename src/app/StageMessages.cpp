/*
 * Turns the core's texts into Qt strings and puts messages up through the caller's box, whose
 * answer is dropped because OK is the only choice.
 */
#include "app/StageMessages.h"

#include "draw/DrawMessage.h"
#include "platform/Dialogs.h"

namespace korvani {

QString Utf8(std::string_view text) {
    // The length goes along because a string_view need not end in a NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowWarning(MessageBox& box, const QString& text) {
    box.Show(text, QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Warning,
             MessageBox::Answer::Ok);
}

void ShowDrawMessage(MessageBox& box, const DrawMessage& message) {
    box.Show(Utf8(message.text), Utf8(message.caption), MessageBox::Buttons::Ok, MessageBox::Icon::None,
             MessageBox::Answer::Ok);
}

}  // namespace korvani
