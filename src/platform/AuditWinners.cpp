/*
 * Rebuilds the list of winners from the audit log, a text file with one JSON object per line.
 * Lines are taken in file order: a "draw" line appends its winners, a "reset" line drops those
 * gathered so far, and other types are passed over. When the file gives no content, the list is
 * empty.
 */
#include "platform/AuditWinners.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/FileIo.h"
#include "platform/GbkText.h"

namespace korvani {

std::vector<TimedWinner> ReadAuditWinners(const std::filesystem::path& appDir) {
    std::vector<TimedWinner> winners;
    const std::optional<std::string> record = ReadWholeFile(appDir / "抽奖审计记录.jsonl");
    if (!record) return winners;
    size_t begin = 0;
    while (begin < record->size()) {
        size_t end = record->find('\n', begin);
        // A last line without a newline still counts; `begin` then becomes size + 1, which ends
        // the loop.
        if (end == std::string::npos) end = record->size();
        // fromRawData() copies nothing, so `record` must outlive `line`.
        const QByteArray line =
            QByteArray::fromRawData(record->data() + begin, static_cast<qsizetype>(end - begin));
        begin = end + 1;
        // A line that is not valid JSON gives an empty object, so its type is empty and it is
        // skipped.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString type = object.value(QStringLiteral("type")).toString();
        if (type == QStringLiteral("reset")) {
            winners.clear();
            continue;
        }
        if (type != QStringLiteral("draw")) continue;
        // "2026-12-16T14:03:05.123+08:00" is shown as "2026-12-16 14:03:05".
        QString time = object.value(QStringLiteral("time")).toString().left(19);
        time.replace(QLatin1Char('T'), QLatin1Char(' '));
        for (const QJsonValue value : object.value(QStringLiteral("winners")).toArray()) {
            const QJsonObject winner = value.toObject();
            const QString hex = winner.value(QStringLiteral("gbk")).toString();
            // The hex field holds the GBK bytes themselves; the text is converted only when there
            // is none.
            std::string entry = hex.isEmpty() ? ToGbk(winner.value(QStringLiteral("text")).toString())
                                              : QByteArray::fromHex(hex.toLatin1()).toStdString();
            winners.push_back({std::move(entry), time.toStdString()});
        }
    }
    return winners;
}

}  // namespace korvani
