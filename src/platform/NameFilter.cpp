/*
 * Rewrites description|pattern pairs as Qt filter entries, stepping through the split parts two at
 * a time.
 */
#include "platform/NameFilter.h"

#include <QStringList>

namespace korvani {

QString QtNameFilter(const QString& written) {
    const QStringList parts = written.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // An odd part at the end has no pattern: its description is passed on unchanged, and an
        // empty one, as after a trailing "|", is dropped.
        if (i + 1 >= parts.size()) {
            if (!description.isEmpty()) filters << description;
            continue;
        }
        // Qt separates patterns with blanks where the written form uses ";".
        const QString patterns = parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString inParentheses = QLatin1Char('(') + patterns + QLatin1Char(')');
        // Avoids showing the pattern twice when the description already ends with it.
        filters << (description.endsWith(inParentheses) ? description
                                                        : description + QLatin1Char(' ') + inParentheses);
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace korvani
