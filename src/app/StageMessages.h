#pragma once

#include <QString>
#include <string_view>

namespace korvani {

class MessageBox;
struct DrawMessage;

// The core's texts are UTF-8.
QString Utf8(std::string_view text);

// A warning with a single OK button, captioned "信息：".
void ShowWarning(MessageBox& box, const QString& text);
// A message of the draw, with a single OK button.
void ShowDrawMessage(MessageBox& box, const DrawMessage& message);

}  // namespace korvani
