#include <QList>
#include <QString>

#include "platform/GbkConversion.h"
#include "platform/GbkText.h"

namespace korvani {

// Qt on Windows has no GBK table of its own (it would come from ICU, which the Windows build
// leaves out), so the widgets' texts go through the program's own conversion, code page 936, as
// every file does. The replacements are those of the Linux build: a 0xFF byte, which GBK never
// uses, shows as U+F8F5 and any other broken sequence as U+FFFD; a character GBK cannot hold is
// written as one '?'.

QString FromGbk(std::string_view gbk) {
    thread_local GbkConverter converter(GbkConverter::Direction::GbkToUtf8);
    std::string utf8;
    size_t start = 0;
    for (size_t at = gbk.find('\xFF');; at = gbk.find('\xFF', start)) {
        converter.Convert(
            gbk.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start), utf8,
            "\xEF\xBF\xBD");
        if (at == std::string_view::npos) break;
        utf8 += "\xEF\xA3\xB5";  // U+F8F5
        start = at + 1;
    }
    return QString::fromStdString(utf8);
}

std::string ToGbk(const QString& text) {
    thread_local GbkConverter converter(GbkConverter::Direction::Utf8ToGbk);
    const std::string utf8 = text.toStdString();
    std::string gbk;
    if (converter.ConvertExact(utf8, gbk)) return gbk;
    // Character by character, so each one that GBK cannot hold is one '?'.
    gbk.clear();
    for (const uint codePoint : text.toUcs4()) {
        const std::string character =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1).toStdString();
        if (!converter.ConvertExact(character, gbk)) gbk += '?';
    }
    return gbk;
}

}  // namespace korvani
