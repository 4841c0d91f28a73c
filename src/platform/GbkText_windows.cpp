#include <QString>

#include "platform/GbkConversion.h"
#include "platform/GbkText.h"

namespace korvani {

// Qt on Windows has no GBK table of its own (it would come from ICU, which the Windows build
// leaves out), so the widgets' texts go through the program's own conversion, code page 936, as
// every file does. A byte that starts no character shows as U+FFFD; one converter per thread.

QString FromGbk(std::string_view gbk) {
    thread_local GbkConverter converter(GbkConverter::Direction::GbkToUtf8);
    std::string utf8;
    converter.Convert(gbk, utf8, "\xEF\xBF\xBD");
    return QString::fromStdString(utf8);
}

std::string ToGbk(const QString& text) {
    thread_local GbkConverter converter(GbkConverter::Direction::Utf8ToGbk);
    std::string gbk;
    converter.Convert(text.toStdString(), gbk, "?");
    return gbk;
}

}  // namespace korvani
