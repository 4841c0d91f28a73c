/*
 * Prints a titled GBK text line by line through one QPainter. The pager hands out a place for each
 * line, and a change of page number is what starts a new sheet. Cancelling through the progress
 * callback aborts the job.
 */
#include "platform/TextPrinter.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "platform/GbkText.h"
#include "stage/PrintPager.h"

namespace korvani {

void SetUpResultsPage(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

bool PrintTextLines(QPrinter& printer, const QString& title, std::string_view gbkText,
                    const std::function<bool(size_t, size_t)>& progress, const QString& secondLine) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The printer's default face, with the CJK faces behind it so Chinese always prints.
    QFont font;
    font.setFamilies({font.family(), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(kPrintPoints);
    painter.setFont(font);
    // Measured for the printer, since line height in pixels depends on the device's resolution.
    const QFontMetrics metrics(font, &printer);
    const int pageHeight = painter.viewport().height();

    const std::vector<std::string_view> lines = SplitPrintLines(gbkText);
    // The title and the empty line, plus the second line if given; they count in the progress
    // total.
    const size_t before = secondLine.isEmpty() ? 2 : 3;
    const size_t total = lines.size() + before;
    PrintPager pager(pageHeight, kPrintMargin, metrics.height());
    int currentPage = 0;
    const auto print = [&](const QString& text) {
        const PrintPager::Place place = pager.Next();
        if (place.page != currentPage) {
            printer.newPage();
            currentPage = place.page;
        }
        // Drawing starts at the baseline, hence the ascent. An empty line still uses up its place.
        if (!text.isEmpty()) painter.drawText(kPrintMargin, place.top + metrics.ascent(), text);
    };
    print(title);
    if (!secondLine.isEmpty()) print(secondLine);
    print(QString());
    for (size_t i = 0; i < lines.size(); ++i) {
        print(FromGbk(lines[i]));
        // Asked after every 500 text lines: at i = 499 with no second line, 502 lines are done.
        if (progress && i % 500 == 499 && !progress(i + before + 1, total)) {
            printer.abort();
            painter.end();
            return false;
        }
    }
    if (progress) progress(total, total);
    return painter.end();
}

}  // namespace korvani
