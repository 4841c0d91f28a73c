#include "platform/GbkText.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

namespace korvani {

namespace {

// Qt's table for "GBK" comes from ICU; QStringConverter::encodingForName("GBK") knows nothing of
// it, so the converters are built from the name. One converter per thread saves opening ICU on
// every call.
//
// A converter keeps an incomplete sequence at the end of its input pending for the next call,
// which would silently drop a cut-off last character and leak it into the next text. Feeding a
// line feed after every text completes or rejects whatever is pending; the line feed itself is
// then removed again.
constexpr char kFlushByte = '\n';

}  // namespace

QString FromGbk(std::string_view gbk) {
    thread_local QStringDecoder decoder("GBK");
    QString text = decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
    QString tail = decoder.decode(QByteArrayView(&kFlushByte, 1));
    tail.chop(1);
    return text + tail;
}

std::string ToGbk(const QString& text) {
    thread_local QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(text);
    QByteArray tail = encoder.encode(QStringView(u"\n"));
    tail.chop(1);
    return (bytes + tail).toStdString();
}

}  // namespace korvani
