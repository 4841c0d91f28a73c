#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// Lays out the entries of the rolling display: after entry j comes four blanks when j is not a
// multiple of the column count and CR LF when it is. The blanks are only written once another
// entry follows, so the last entry shown never ends in blanks, while its CR LF stays. A column
// count below 1 is taken as one column.
//
// Rolling frames append a whole batch; the final selection appends winners one by one and may stop
// early.
class RollLayout {
public:
    explicit RollLayout(int32_t columns);

    void Append(std::string_view entry);
    const std::string& Text() const { return m_text; }
    std::string Take() { return std::move(m_text); }
    void Reserve(size_t bytes) { m_text.reserve(bytes); }

private:
    int32_t m_columns;
    int32_t m_inRow = 0;  // entries already in the current row
    bool m_blanksPending = false;
    std::string m_text;
};

// The rows of a laid-out text and the entries of each row: rows end at CR LF, entries within a row
// are parted by four blanks. A text without a final CR LF still closes its last row.
std::vector<std::vector<std::string_view>> SplitRollRows(std::string_view text);

// The smallest character size (pixels) that a hall still reads: 2.5 % of the window's height.
int32_t LegibleFloorPixels(int32_t windowHeight);

// Fitting the block of rows into the free part of the stage. Every size is in pixels, measured at
// the font as the operator set it; the block shrinks in proportion when it would not fit.
struct RollBlockRequest {
    std::vector<double> columnWidths;  // the widest entry of each column
    int32_t rows = 0;
    int32_t setPixels = 0;  // the set font's character size
    double lineHeight = 0;  // the height of one row
    double gapWidth = 0;    // the space between two columns
    double areaWidth = 0;
    double areaHeight = 0;
    int32_t floorPixels = 0;  // below this size the block turns pages instead of shrinking
    double markHeight = 0;    // room kept below the rows for the page mark when paging
};

struct RollBlockFit {
    int32_t pixels = 0;       // the character size for this draw, never above the set size
    int32_t rowsPerPage = 0;  // whole rows shown at once
    int32_t pages = 1;
    int32_t rows = 0;
    double scale = 1;                  // pixels / setPixels
    std::vector<double> columnLefts;   // each column's left edge from the block's left, at `pixels`
    std::vector<double> columnWidths;  // each column's width at `pixels`
    double blockWidth = 0;
    double lineHeight = 0;   // one row at `pixels`
    double blockHeight = 0;  // the rows of one page, plus the page mark when paging
};

// The largest size up to the set one at which the block fits the area; when that size is below
// the legible floor, the floor size (or the largest size the width allows, if smaller) with as
// many whole rows per page as the area holds. A row taller than the whole area shrinks until one
// row fits. The size is at least 1 pixel.
RollBlockFit FitRollBlock(const RollBlockRequest& request);

// The width of each column when entries of the given widths (in reading order) stand in rows of
// `columns` entries: the widest entry of each column. A count below 1 is taken as one column.
std::vector<double> ColumnWidthsFor(const std::vector<double>& entryWidths, int32_t columns);

// The most columns, at most `setColumns`, in which entries of the given widths (measured at
// `setPixels`) make rows that stand at or above `floorPixels` within `areaWidth`; the set count
// when it already does or when not even one column does.
int32_t LegibleColumns(const std::vector<double>& entryWidths, int32_t setColumns, double gapWidth,
                       int32_t setPixels, double areaWidth, int32_t floorPixels);

// A rectangle of the stage in pixels.
struct RollArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// A block over a whole area that leaves out the cells meeting a rectangle kept clear (the prize
// picture with its gap): the entries flow, in reading order, into the free cells only.
struct RollHoleFit {
    RollBlockFit fit;          // rowsPerPage counts the rows of a page, holes included
    double left = 0;           // the block's left edge from the area's left
    std::vector<bool> free;    // rowsPerPage x columns, row by row: the cells that take an entry
    int32_t cellsPerPage = 0;  // the free cells of one page
};

// The largest size, from the request's set size down to `smallest`, at which `entries` entries
// fit the area (request.areaWidth x request.areaHeight) around `keptClear` (relative to the
// area's top left) on one page; at the legible floor (or below it, when the width allows no
// more) the block turns pages of as many free cells as the area holds. `align` places the block
// across the area: 0 left, 0.5 centred, 1 right. Nothing when no size from `smallest` up fits.
std::optional<RollHoleFit> FitAroundRect(const RollBlockRequest& request, int32_t entries, double align,
                                         const RollArea& keptClear, int32_t smallest);

// Where a block may go when the free area holds a picture it must not cover, in the order a tie
// prefers them: the wider of the picture's two sides (the area's whole height; the left one when
// both are as wide), then the band below the picture across the area's whole width, from the lower
// of the area's top and the picture's bottom down to the area's bottom. `gap` stays clear around
// the picture; a place without room has no width or no height.
std::vector<RollArea> PlacesBesidePicture(const RollArea& area, const RollArea& picture, double gap);

}  // namespace korvani
