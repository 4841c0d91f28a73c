/*
 * Writes entries as text in rows, splits such text again, and works out at which size and in how
 * many columns and pages they fit the stage. Widths and heights come in measured at the set font
 * size and are scaled by pixels / setPixels, so no text is measured here. FitRollBlock and
 * LegibleColumns compute the fitting size directly through SizeFitting, while FitAroundRect tries
 * sizes one by one, because the cells a rectangle blocks change with the size. Apart from
 * RollLayout, which carries its row position between calls, the functions keep no state.
 */
#include "draw/RollLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace korvani {

RollLayout::RollLayout(int32_t columns) : m_columns(columns < 1 ? 1 : columns) {}

void RollLayout::Append(std::string_view entry) {
    // The blanks owed by the entry before are paid here: with three columns, a, b, c, d give "a
    // b    c", CR LF, "d".
    if (m_blanksPending) m_text.append("    ");
    m_text.append(entry);
    if (++m_inRow == m_columns) {
        m_text.append("\r\n");
        m_inRow = 0;
        m_blanksPending = false;
    } else {
        m_blanksPending = true;
    }
}

// Undoes the layout that Append writes. The cells are views into `text`, so its buffer must
// outlive the result; an empty row yields one empty cell.
std::vector<std::vector<std::string_view>> SplitRollRows(std::string_view text) {
    std::vector<std::vector<std::string_view>> rows;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find("\r\n", begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view row = text.substr(begin, end - begin);
        std::vector<std::string_view> cells;
        size_t cell = 0;
        while (true) {
            const size_t blanks = row.find("    ", cell);
            if (blanks == std::string_view::npos) {
                cells.push_back(row.substr(cell));
                break;
            }
            cells.push_back(row.substr(cell, blanks - cell));
            cell = blanks + 4;
        }
        rows.push_back(std::move(cells));
        // For a last row without CR LF this lands past the end, which stops the loop; a final CR
        // LF adds no empty row.
        begin = end + 2;
    }
    return rows;
}

int32_t LegibleFloorPixels(int32_t windowHeight) {
    // Rounds up: a height of 1090 gives 27.25, so 28. Zero or negative heights give 1.
    return std::max<int32_t>(1, static_cast<int32_t>(std::ceil(std::max(windowHeight, 0) * 0.025)));
}

namespace {

// The largest size, at most `limit`, at which `extent` (measured at `setPixels`) fits in `room`.
int32_t SizeFitting(double extent, double room, int32_t setPixels, int32_t limit) {
    if (extent <= 0) return limit;
    // An extent of 1000 measured at 40 pixels in a room of 800 gives 40 * 800 / 1000 = 32. The
    // result can be 0, so a caller that needs a visible size must raise it. Clamping before the
    // cast keeps a huge quotient from overflowing the integer.
    const double size = std::floor(static_cast<double>(setPixels) * std::max(room, 0.0) / extent);
    return static_cast<int32_t>(std::clamp(size, 0.0, static_cast<double>(limit)));
}

}  // namespace

// Takes the smaller of the sizes that width and height allow, and pages only when height is what
// forces it under the floor. For example, 20 rows of 50 at 40 pixels in a height of 500 allow 20
// pixels; with a floor of 27 and enough width the size becomes 27 and a row 33.75. A mark of 20
// leaves 480, so 14 rows a page and 2 pages.
RollBlockFit FitRollBlock(const RollBlockRequest& request) {
    RollBlockFit fit;
    const int32_t setPixels = std::max(request.setPixels, 1);
    const int32_t rows = std::max(request.rows, 0);
    const size_t columns = request.columnWidths.size();
    const double gaps = columns > 1 ? request.gapWidth * static_cast<double>(columns - 1) : 0.0;
    const double setWidth =
        std::accumulate(request.columnWidths.begin(), request.columnWidths.end(), 0.0) + gaps;
    const double rowHeight = std::max(request.lineHeight, 1.0);

    const int32_t byWidth = SizeFitting(setWidth, request.areaWidth, setPixels, setPixels);
    const int32_t byHeight =
        SizeFitting(rowHeight * std::max(rows, 1), request.areaHeight, setPixels, setPixels);
    int32_t pixels = std::min(byWidth, byHeight);
    bool paging = false;
    if (pixels < request.floorPixels && rows > 1) {
        // Too many rows for a legible size: keep the floor (or what the width allows) and page.
        pixels = std::min(byWidth, std::max(byHeight, request.floorPixels));
        // When the width allows no more than `byHeight`, all rows fit at that size and no pages
        // are needed, even below the floor.
        paging = pixels > byHeight;
    }
    // One row must always fit whole.
    pixels = std::min(pixels, SizeFitting(rowHeight, request.areaHeight, setPixels, setPixels));
    // SizeFitting gives 0 for an area without room, and a zero size would make the row height 0,
    // by which the paging step divides.
    pixels = std::max(pixels, 1);

    fit.pixels = pixels;
    fit.scale = static_cast<double>(pixels) / setPixels;
    fit.lineHeight = rowHeight * fit.scale;
    fit.rows = rows;
    fit.rowsPerPage = rows;
    if (paging) {
        // At least one row's height is kept, even when the page mark would take up the whole area.
        const double room = std::max(request.areaHeight - request.markHeight, fit.lineHeight);
        fit.rowsPerPage = std::clamp(static_cast<int32_t>(std::floor(room / fit.lineHeight)), 1, rows);
        fit.pages = (rows + fit.rowsPerPage - 1) / fit.rowsPerPage;
    }
    double left = 0;
    for (size_t c = 0; c < columns; ++c) {
        if (c > 0) left += request.gapWidth * fit.scale;
        fit.columnLefts.push_back(left);
        fit.columnWidths.push_back(request.columnWidths[c] * fit.scale);
        left += request.columnWidths[c] * fit.scale;
    }
    fit.blockWidth = left;
    fit.blockHeight = fit.lineHeight * fit.rowsPerPage + (fit.pages > 1 ? request.markHeight : 0.0);
    return fit;
}

std::vector<double> ColumnWidthsFor(const std::vector<double>& entryWidths, int32_t columns) {
    const size_t count = static_cast<size_t>(std::max(columns, 1));
    // Fewer entries than columns give only as many widths as there are entries, so unused columns
    // take neither width nor gap.
    std::vector<double> widths(std::min(count, entryWidths.size()), 0.0);
    for (size_t i = 0; i < entryWidths.size(); ++i)
        widths[i % count] = std::max(widths[i % count], entryWidths[i]);
    return widths;
}

int32_t LegibleColumns(const std::vector<double>& entryWidths, int32_t setColumns, double gapWidth,
                       int32_t setPixels, double areaWidth, int32_t floorPixels) {
    const int32_t set = std::max(setColumns, 1);
    const int32_t pixels = std::max(setPixels, 1);
    const auto legible = [&](int32_t columns) {
        const std::vector<double> widths = ColumnWidthsFor(entryWidths, columns);
        const double gaps = widths.size() > 1 ? gapWidth * static_cast<double>(widths.size() - 1) : 0.0;
        const double width = std::accumulate(widths.begin(), widths.end(), 0.0) + gaps;
        return SizeFitting(width, areaWidth, pixels, pixels) >= floorPixels;
    };
    if (legible(set)) return set;
    // Each count is tried in turn, because fewer columns can be wider: widths 10, 1, 1, 10, 1, 1
    // need 12 in three columns but 20 in two, before gaps.
    for (int32_t columns = set - 1; columns >= 1; --columns) {
        if (legible(columns)) return columns;
    }
    return set;
}

// Steps down one pixel at a time and returns the first size that works, which is therefore the
// largest. `request.rows` is not read; the number of rows follows from `entries` and the free
// cells.
std::optional<RollHoleFit> FitAroundRect(const RollBlockRequest& request, int32_t entries, double align,
                                         const RollArea& keptClear, int32_t smallest) {
    const int32_t setPixels = std::max(request.setPixels, 1);
    const size_t columns = request.columnWidths.size();
    if (entries < 1 || columns == 0) return std::nullopt;
    const double rowHeight = std::max(request.lineHeight, 1.0);
    const double setWidth = std::accumulate(request.columnWidths.begin(), request.columnWidths.end(), 0.0) +
                            request.gapWidth * static_cast<double>(columns - 1);
    const double clearRight = keptClear.left + keptClear.width;
    const double clearBottom = keptClear.top + keptClear.height;
    for (int32_t pixels = setPixels; pixels >= std::max(smallest, 1); --pixels) {
        const double scale = static_cast<double>(pixels) / setPixels;
        const double blockWidth = setWidth * scale;
        const double lineHeight = rowHeight * scale;
        if (blockWidth > request.areaWidth) continue;
        // Above the floor a size counts only if one page holds every entry. From the floor down,
        // the mark's height is set aside before it is known whether pages are needed.
        const bool paging = pixels <= request.floorPixels;
        const double room = request.areaHeight - (paging ? request.markHeight : 0.0);
        const auto rows = static_cast<int32_t>(std::floor(room / lineHeight));
        if (rows < 1) continue;
        RollHoleFit hole;
        hole.left = (request.areaWidth - blockWidth) * std::clamp(align, 0.0, 1.0);
        double left = 0;
        for (size_t c = 0; c < columns; ++c) {
            if (c > 0) left += request.gapWidth * scale;
            hole.fit.columnLefts.push_back(left);
            hole.fit.columnWidths.push_back(request.columnWidths[c] * scale);
            left += request.columnWidths[c] * scale;
        }
        int32_t filled = 0;
        int32_t usedRows = 0;
        // A row once begun is finished, so `free` holds whole rows and `filled` may pass
        // `entries`: four entries in three unblocked columns give two rows and six free cells.
        for (int32_t r = 0; r < rows && filled < entries; ++r) {
            const double top = r * lineHeight;
            // Strict comparisons let a cell touch the rectangle's edge and still take an entry.
            const bool rowMeets = top < clearBottom && keptClear.top < top + lineHeight;
            for (size_t c = 0; c < columns; ++c) {
                const double cellLeft = hole.left + hole.fit.columnLefts[c];
                const bool meets =
                    rowMeets && cellLeft < clearRight && keptClear.left < cellLeft + hole.fit.columnWidths[c];
                hole.free.push_back(!meets);
                if (!meets) ++filled;
            }
            usedRows = r + 1;
        }
        if (filled < entries && !paging) continue;
        // The rectangle blocks every cell here; a smaller size may open some, and the division
        // below needs at least one.
        if (filled == 0) continue;
        if (filled < entries) {
            // Every row of the page is used; the pages repeat the same holes.
            hole.fit.pages = (entries + filled - 1) / filled;
        }
        hole.cellsPerPage = filled;
        hole.fit.pixels = pixels;
        hole.fit.scale = scale;
        hole.fit.lineHeight = lineHeight;
        hole.fit.rowsPerPage = usedRows;
        hole.fit.blockWidth = blockWidth;
        hole.fit.blockHeight = lineHeight * usedRows + (hole.fit.pages > 1 ? request.markHeight : 0.0);
        return hole;
    }
    return std::nullopt;
}

std::vector<RollArea> PlacesBesidePicture(const RollArea& area, const RollArea& picture, double gap) {
    const double areaRight = area.left + area.width;
    const double areaBottom = area.top + area.height;
    // In an area from 0 to 1000, a picture at 600 that is 300 wide with a gap of 20 leaves 580 on
    // the left and 80 on the right, so the left side is returned.
    const RollArea leftSide{area.left, area.top, std::max(0.0, picture.left - gap - area.left), area.height};
    const double rightStart = picture.left + picture.width + gap;
    const RollArea rightSide{rightStart, area.top, std::max(0.0, areaRight - rightStart), area.height};
    const double belowTop = std::max(area.top, picture.top + picture.height + gap);
    const RollArea below{area.left, belowTop, area.width, std::max(0.0, areaBottom - belowTop)};
    return {leftSide.width >= rightSide.width ? leftSide : rightSide, below};
}

}  // namespace korvani
