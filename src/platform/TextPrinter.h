#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string_view>

class QPrinter;

namespace korvani {

// Prints a title, the second line when there is one, an empty line and every line of a GBK text
// on A4 portrait paper in a 14-point font, from left and top margins of 100 device pixels, with
// new pages as PrintPager places them. The printer must already be set up (the print dialog
// confirmed). `progress` is told the lines printed so far and the total now and then; returning
// false from it cancels the job, which is then aborted. Returns false when the job could not be
// started or was cancelled.
bool PrintTextLines(QPrinter& printer, const QString& title, std::string_view gbkText,
                    const std::function<bool(size_t done, size_t total)>& progress = {},
                    const QString& secondLine = QString());

// The page set-up every results printout uses: A4, portrait.
void SetUpResultsPage(QPrinter& printer);

inline constexpr int kPrintMargin = 100;
inline constexpr int kPrintPoints = 14;

}  // namespace korvani
