#include "stage/WinnerLine.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QMoveEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

namespace korvani {

namespace {

// A row is a little taller than the characters so that rows never touch.
constexpr double kRowLeading = 1.08;
// Real glyph widths do not grow quite in proportion to the size; keep a little room.
constexpr double kWidthSafety = 0.98;
constexpr double kHeightSafety = 0.98;
// Entries this close to their column's widest at the set size are measured again at another.
constexpr double kNearWidest = 0.95;

QVector<QStringList> RowsOf(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QVector<QStringList> rows;
    for (const auto& cells :
         SplitRollRows(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())))) {
        QStringList row;
        for (const std::string_view cell : cells)
            row << QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        rows << row;
    }
    return rows;
}

}  // namespace

WinnerLine::WinnerLine(const QString& objectName, QWidget* parent)
    : TransparentLabel(objectName, parent), m_pageTimer(new QTimer(this)) {
    m_pageTimer->setInterval(kPageTurnMs);
    connect(m_pageTimer, &QTimer::timeout, this, [this] { ShowPage(m_page + 1); });
}

void WinnerLine::SetFreeArea(const QRect& area, int floorPixels, const QRect& keepClear) {
    m_area = area;
    m_axis.reset();
    m_keepClear = keepClear;
    m_floorPixels = std::max(floorPixels, 1);
}

void WinnerLine::SetCentreAxis(double x) {
    m_axis = x;
}

void WinnerLine::BeginDraw(const QStringList& sample) {
    m_sample = sample;
    m_drawPixels.reset();
    m_drawPlace.reset();
    m_rollingWidest.reset();
    m_page = 0;
}

void WinnerLine::ShowRollingFrame(const QString& text) {
    setText(text);
    Lay(text, false, false);
}

void WinnerLine::ShowWinners(const QString& text) {
    setText(text);
    m_page = 0;
    Lay(text, true, false);
    if (m_pageTimer->isActive()) m_pageTimer->start();  // the first page gets its full time
}

QFont WinnerLine::SetFont() const {
    return font();
}

int WinnerLine::SetPixels() const {
    return std::max(1, QFontInfo(font()).pixelSize());
}

QFont WinnerLine::FontAt(int pixels) const {
    QFont sized = font();
    sized.setPixelSize(std::max(pixels, 1));
    return sized;
}

QFont WinnerLine::MarkFont() const {
    // Read from the hall like the names: at the legible size.
    QFont mark = FontAt(PageMarkPixels());
    mark.setBold(false);
    return mark;
}

double WinnerLine::MarkHeight() const {
    return QFontMetricsF(MarkFont()).height() + 2;
}

double WinnerLine::SetWidth(const QString& text, const QFontMetricsF& metrics) {
    // Entries are measured by their characters' advances, kept per font: a draw of hundreds of
    // winners shares few characters. Text that is shaped across characters is measured whole.
    if (m_advanceFont != font()) {
        m_advances.clear();
        m_advanceFont = font();
    }
    double width = 0;
    for (const QChar ch : text) {
        const QChar::Script script = ch.script();
        if (ch.isSurrogate() || ch.isMark() ||
            (script != QChar::Script_Common && script != QChar::Script_Latin && script != QChar::Script_Han))
            return metrics.horizontalAdvance(text);
        auto known = m_advances.constFind(ch.unicode());
        if (known == m_advances.constEnd())
            known = m_advances.insert(ch.unicode(), metrics.horizontalAdvance(ch));
        width += *known;
    }
    return width;
}

void WinnerLine::MeasureRows(const QFontMetricsF& metrics) {
    qsizetype columns = 0;
    for (const QStringList& row : m_rows) columns = std::max(columns, row.size());
    QVector<double> widths(columns, 0.0);
    m_cellWidths.resize(m_rows.size());
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const QStringList& row = m_rows[r];
        m_cellWidths[r].resize(row.size());
        for (qsizetype c = 0; c < row.size(); ++c) {
            m_cellWidths[r][c] = SetWidth(row[c], metrics);
            widths[c] = std::max(widths[c], m_cellWidths[r][c]);
        }
    }
    m_setColumnWidths = widths;
}

void WinnerLine::Lay(const QString& text, bool winners, bool fromPaint) {
    m_laidText = text;
    m_laidAlignment = alignment();
    m_laidFont = font();
    m_rows = RowsOf(text);
    qsizetype columns = 0;
    for (const QStringList& row : m_rows) columns = std::max(columns, row.size());

    // A rolling draw keeps its size; only a frame of another shape is fitted again.
    m_layingWinners = winners;
    const bool keep = !winners && m_drawPixels && m_fit.columnWidths.size() == static_cast<size_t>(columns) &&
                      m_fit.rows == static_cast<int32_t>(m_rows.size());
    if (keep) {
        if (!fromPaint) update();
        return;
    }

    const int setPixels = SetPixels();
    const QFontMetricsF metrics(SetFont());
    MeasureRows(metrics);
    QVector<double> widths = m_setColumnWidths;

    // Rolling frames keep one column width for the whole draw: the widest that may roll.
    if (!winners) {
        if (!m_rollingWidest) {
            double widest = -1;
            QString widestText;
            // Measured as the winners will be, so that the block keeps its place at the stop.
            const auto consider = [&](const QString& entry) {
                const double w = SetWidth(entry, metrics);
                if (w > widest) {
                    widest = w;
                    widestText = entry;
                }
            };
            for (const QString& entry : m_sample) consider(entry);
            for (const QStringList& row : m_rows) {
                for (const QString& cell : row) consider(cell);
            }
            m_rollingWidest = widestText;
        }
        std::fill(widths.begin(), widths.end(), SetWidth(*m_rollingWidest, metrics));
    }

    // Sizes are measured at the set font; a cap (the rolling frames' size) measures at the cap.
    const double gap = std::max(metrics.horizontalAdvance(QStringLiteral("    ")), setPixels * 0.5);
    const auto requestAt = [&](const QVector<double>& columnWidths, int limit) {
        const double k = static_cast<double>(limit) / setPixels;
        RollBlockRequest request;
        for (const double w : columnWidths) request.columnWidths.push_back(w * k);
        request.rows = static_cast<int32_t>(m_rows.size());
        request.setPixels = limit;
        request.lineHeight = metrics.height() * kRowLeading * k;
        request.gapWidth = gap * k;
        request.floorPixels = m_floorPixels;
        request.markHeight = MarkHeight();
        return request;
    };
    int limit = setPixels;
    if (m_drawPixels) limit = std::min(limit, *m_drawPixels);
    Place(requestAt(widths, limit), winners);

    if (winners && m_fit.pixels < m_floorPixels && !m_rows.isEmpty()) {
        // Winners the hall could not read: first without the rolling frames' cap, then in fewer,
        // wider columns, each shown page at a legible size.
        if (limit < setPixels) Place(requestAt(widths, setPixels), winners);
        if (m_fit.pixels < m_floorPixels && columns > 1) {
            QStringList entries;
            std::vector<double> entryWidths;
            for (qsizetype r = 0; r < m_rows.size(); ++r) {
                entries << m_rows[r];
                for (const double w : m_cellWidths[r]) entryWidths.push_back(w);
            }
            const int fewer = LegibleColumns(entryWidths, static_cast<int32_t>(columns), gap, setPixels,
                                             std::max(0, m_area.width()) * kWidthSafety, m_floorPixels);
            for (int count = fewer; count >= 1 && count < columns; --count) {
                m_rows.clear();
                for (qsizetype i = 0; i < entries.size(); i += count) m_rows << entries.mid(i, count);
                MeasureRows(metrics);
                Place(requestAt(m_setColumnWidths, setPixels), winners);
                if (m_fit.pixels >= m_floorPixels) break;
            }
        }
    }
    if (!winners && !m_drawPixels) m_drawPixels = m_fit.pixels;
    if (m_page >= m_fit.pages) m_page = 0;

    if (fromPaint) return;
    if (!m_rows.isEmpty()) resize(width(), CoveredHeight());
    if (m_fit.pages > 1) {
        if (!m_pageTimer->isActive()) m_pageTimer->start();
    } else {
        m_pageTimer->stop();
    }
    if (winners) ReportPage();
    update();
}

bool WinnerLine::Centred() const {
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    return !(horizontal & (Qt::AlignLeft | Qt::AlignRight));
}

double WinnerLine::Axis() const {
    return m_axis.value_or(m_area.left() + m_area.width() / 2.0);
}

QRect WinnerLine::CentredBand(double rowHeight) const {
    const double axis = Axis();
    double half = std::min(axis - m_area.left(), m_area.left() + m_area.width() - axis);
    if (m_keepClear.isValid()) {
        const int gap = std::max(4, m_floorPixels / 2);
        const QRect kept = m_keepClear.adjusted(-gap, -gap, gap, gap);
        const QRect row(m_area.left(), m_area.top(), m_area.width(), static_cast<int>(std::ceil(rowHeight)));
        if (kept.intersects(row)) {
            if (kept.left() >= axis) {
                half = std::min(half, kept.left() - axis);
            } else if (kept.right() + 1 <= axis) {
                half = std::min(half, axis - (kept.right() + 1));
            } else {
                return QRect();  // the picture stands on the axis itself
            }
        }
    }
    if (half < 1) return QRect();
    return QRect(static_cast<int>(std::ceil(axis - half)), m_area.top(),
                 static_cast<int>(std::floor(2 * half)), m_area.height());
}

void WinnerLine::Place(const RollBlockRequest& request, bool winners) {
    // One row (a single winner above all) stands on the congratulation's axis, rolling and
    // stopped alike, while it keeps a legible size there.
    if (Centred() && m_rows.size() == 1 && (!m_drawPlace || *m_drawPlace == kCentredPlace)) {
        const QRect band = CentredBand(request.lineHeight);
        if (band.isValid()) {
            FitInto(band, request);
            if (m_fit.pixels >= std::min(m_floorPixels, request.setPixels)) {
                m_blockLeft = Axis() - m_fit.blockWidth / 2.0;
                if (!winners && !m_drawPlace) m_drawPlace = kCentredPlace;
                return;
            }
        }
    }

    FitInto(m_area, request);
    const QRect block = BlockRect();
    if (m_keepClear.isValid() && !m_rows.isEmpty() && block.intersects(m_keepClear)) {
        // The block never goes under the picture: it takes the wider side of it or the band below
        // it, whichever shows the larger size. On a tie it stays where this draw rolled.
        const auto toArea = [](const QRect& r) {
            return RollArea{static_cast<double>(r.left()), static_cast<double>(r.top()),
                            static_cast<double>(r.width()), static_cast<double>(r.height())};
        };
        const std::vector<RollArea> places =
            PlacesBesidePicture(toArea(m_area), toArea(m_keepClear), std::max(4, m_floorPixels / 2));
        const int preferred = m_drawPlace && *m_drawPlace >= 0 ? *m_drawPlace : 0;
        std::vector<QRect> bands;
        std::vector<int> plain;  // each place's size before the real glyph widths
        for (const RollArea& place : places) {
            bands.emplace_back(static_cast<int>(place.left), static_cast<int>(place.top),
                               static_cast<int>(place.width), static_cast<int>(place.height));
            plain.push_back(FitRollBlock(BandRequest(bands.back(), request)).pixels);
        }
        std::vector<int> order(places.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int pa = plain[static_cast<size_t>(a)];
            const int pb = plain[static_cast<size_t>(b)];
            return pa != pb ? pa > pb : (a == preferred && b != preferred);
        });
        int chosen = -1;
        RollBlockFit bestFit;
        QRect bestBand;
        double bestLeft = 0;
        for (const int i : order) {
            // The real glyphs never make a block larger than its plain fit: a place whose plain
            // size cannot beat the best so far is not measured again.
            const int bound = plain[static_cast<size_t>(i)];
            if (chosen >= 0 && (bound < bestFit.pixels || (bound == bestFit.pixels && i != preferred)))
                continue;
            FitInto(bands[static_cast<size_t>(i)], request);
            const bool better = chosen < 0 || m_fit.pixels > bestFit.pixels ||
                                (m_fit.pixels == bestFit.pixels && i == preferred);
            if (better) {
                chosen = i;
                bestFit = m_fit;
                bestBand = m_band;
                bestLeft = m_blockLeft;
            }
        }
        m_fit = bestFit;
        m_band = bestBand;
        m_blockLeft = bestLeft;
        // The stage beside and below the picture together, when that shows the entries larger or
        // on fewer pages.
        if (FitAroundPicture(request)) chosen = kAroundPlace;
        if (!winners && !m_drawPlace) m_drawPlace = chosen;
    } else if (!winners && !m_drawPlace) {
        m_drawPlace = -1;
    }
}

int WinnerLine::CoveredHeight() const {
    // From the line's top down to the block's last row, so a block below the picture is not cut.
    const double below = std::max(0, m_band.top() - m_area.top());
    return std::max(1, static_cast<int>(std::ceil(below + m_fit.blockHeight)));
}

std::vector<double> WinnerLine::ColumnWidthsAt(int pixels) const {
    const QFontMetricsF metrics(FontAt(pixels));
    std::vector<double> widths(m_fit.columnWidths.size(), 0.0);
    if (!m_layingWinners && m_rollingWidest) {
        std::fill(widths.begin(), widths.end(), metrics.horizontalAdvance(*m_rollingWidest));
        return widths;
    }
    // Only the entries near their column's widest can be its widest at another size, and entries
    // as wide at the set size (the same characters in another order) are measured once.
    std::vector<std::map<double, QString>> candidates(widths.size());
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const QStringList& row = m_rows[r];
        for (qsizetype c = 0; c < row.size() && static_cast<size_t>(c) < widths.size(); ++c) {
            if (m_cellWidths[r][c] < m_setColumnWidths[c] * kNearWidest) continue;
            candidates[static_cast<size_t>(c)].emplace(m_cellWidths[r][c], row[c]);
        }
    }
    for (size_t c = 0; c < widths.size(); ++c) {
        for (const auto& [setWidth, text] : candidates[c])
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(text));
    }
    return widths;
}

RollBlockRequest WinnerLine::BandRequest(const QRect& band, const RollBlockRequest& base) {
    RollBlockRequest request = base;
    request.areaWidth = std::max(0, band.width()) * kWidthSafety;
    request.areaHeight = std::max(0, band.height()) * kHeightSafety;
    return request;
}

bool WinnerLine::FitAroundPicture(const RollBlockRequest& base) {
    qsizetype entries = 0;
    for (const QStringList& row : m_rows) entries += row.size();
    if (entries < 2) return false;
    const int gap = std::max(4, m_floorPixels / 2);
    const RollArea kept{static_cast<double>(m_keepClear.left() - gap - m_area.left()),
                        static_cast<double>(m_keepClear.top() - gap - m_area.top()),
                        static_cast<double>(m_keepClear.width() + 2 * gap),
                        static_cast<double>(m_keepClear.height() + 2 * gap)};
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const double align = (horizontal & Qt::AlignLeft) ? 0.0 : (horizontal & Qt::AlignRight) ? 1.0 : 0.5;
    RollBlockRequest request = BandRequest(m_area, base);
    const auto count = static_cast<int32_t>(entries);
    std::optional<RollHoleFit> hole = FitAroundRect(request, count, align, kept, m_fit.pixels);
    if (!hole) return false;
    // The real glyphs at that size, and the holes again with them.
    const std::vector<double> real = ColumnWidthsAt(hole->fit.pixels);
    for (size_t c = 0; c < real.size() && c < request.columnWidths.size(); ++c)
        request.columnWidths[c] = std::max(request.columnWidths[c], std::ceil(real[c]) / hole->fit.scale);
    hole = FitAroundRect(request, count, align, kept, m_fit.pixels);
    if (!hole) return false;
    const bool larger = hole->fit.pixels > m_fit.pixels;
    const int64_t perPage =
        static_cast<int64_t>(m_fit.rowsPerPage) * static_cast<int64_t>(m_fit.columnWidths.size());
    const bool fewerPages =
        hole->fit.pixels == m_fit.pixels &&
        (hole->fit.pages < m_fit.pages || (m_fit.pages > 1 && hole->cellsPerPage > perPage));
    if (!larger && !fewerPages) return false;
    hole->fit.rows = static_cast<int32_t>(m_rows.size());
    m_fit = hole->fit;
    m_band = m_area;
    m_blockLeft = m_area.left() + hole->left;
    m_free = std::move(hole->free);
    m_cellsPerPage = hole->cellsPerPage;
    return true;
}

void WinnerLine::FitInto(const QRect& band, const RollBlockRequest& base) {
    m_free.clear();
    m_band = QRect(band.left(), band.top(), std::max(0, band.width()), std::max(0, band.height()));
    RollBlockRequest request = BandRequest(m_band, base);
    // Glyphs do not grow exactly in proportion to the size: the columns take the entries' real
    // widths at the chosen size, and a block that then no longer fits is fitted a little smaller.
    for (int attempt = 0; attempt < 6; ++attempt) {
        m_fit = FitRollBlock(request);
        const std::vector<double> real = ColumnWidthsAt(m_fit.pixels);
        double left = 0;
        for (size_t c = 0; c < real.size(); ++c) {
            if (c > 0) left += base.gapWidth * m_fit.scale;
            m_fit.columnLefts[c] = left;
            m_fit.columnWidths[c] = std::max(m_fit.columnWidths[c], std::ceil(real[c]));
            left += m_fit.columnWidths[c];
        }
        m_fit.blockWidth = left;
        if (m_fit.blockWidth <= m_band.width() || m_fit.pixels <= 1) break;
        request.areaWidth -= m_fit.blockWidth - m_band.width() + 1;
    }
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignLeft) {
        m_blockLeft = m_band.left();
    } else if (horizontal & Qt::AlignRight) {
        m_blockLeft = m_band.left() + m_band.width() - m_fit.blockWidth;
    } else {
        m_blockLeft = m_band.left() + (m_band.width() - m_fit.blockWidth) / 2.0;
    }
}

void WinnerLine::moveEvent(QMoveEvent* event) {
    TransparentLabel::moveEvent(event);
    const QPoint delta = event->pos() - event->oldPos();
    m_area.translate(delta);
    m_band.translate(delta);
    m_blockLeft += delta.x();
    if (m_axis) *m_axis += delta.x();
}

void WinnerLine::ShowPage(int page) {
    m_page = m_fit.pages > 0 ? ((page % m_fit.pages) + m_fit.pages) % m_fit.pages : 0;
    if (m_layingWinners) ReportPage();
    update();
}

void WinnerLine::ReportPage() {
    QStringList shown;
    for (const Cell& cell : VisibleCells()) shown << cell.text;
    Q_EMIT WinnersPageShown(m_page, m_fit.pages, m_fit.pixels, shown);
}

QString WinnerLine::PageMark() const {
    if (m_fit.pages <= 1) return QString();
    return QStringLiteral("%1/%2").arg(m_page + 1).arg(m_fit.pages);
}

QVector<WinnerLine::Cell> WinnerLine::VisibleCells() const {
    QVector<Cell> cells;
    if (m_fit.rowsPerPage <= 0) return cells;
    const auto boxAt = [this](int row, size_t column) {
        const double top = m_band.top() + row * m_fit.lineHeight;
        const double left = m_blockLeft + m_fit.columnLefts[column];
        return QRect(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                     static_cast<int>(std::floor(m_fit.columnWidths[column])),
                     static_cast<int>(std::floor(m_fit.lineHeight)));
    };
    if (!m_free.empty()) {
        // The entries of this page flow into the free cells, row by row.
        const size_t columns = m_fit.columnLefts.size();
        const qsizetype first = static_cast<qsizetype>(m_page) * m_cellsPerPage;
        qsizetype index = 0;
        size_t cell = 0;
        for (const QStringList& row : m_rows) {
            for (const QString& entry : row) {
                if (index++ < first) continue;
                while (cell < m_free.size() && !m_free[cell]) ++cell;
                if (cell >= m_free.size()) return cells;
                const int visualRow = static_cast<int>(cell / columns);
                const size_t column = cell % columns;
                cells.push_back({boxAt(visualRow, column), m_page * m_fit.rowsPerPage + visualRow,
                                 static_cast<int>(column), entry});
                ++cell;
            }
        }
        return cells;
    }
    const qsizetype first = static_cast<qsizetype>(m_page) * m_fit.rowsPerPage;
    const qsizetype last = std::min<qsizetype>(m_rows.size(), first + m_fit.rowsPerPage);
    for (qsizetype r = first; r < last; ++r) {
        const QStringList& row = m_rows[r];
        const double top = m_band.top() + static_cast<double>(r - first) * m_fit.lineHeight;
        for (qsizetype c = 0; c < row.size() && c < static_cast<qsizetype>(m_fit.columnLefts.size()); ++c) {
            const double left = m_blockLeft + m_fit.columnLefts[static_cast<size_t>(c)];
            const QRect box(static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                            static_cast<int>(std::floor(m_fit.columnWidths[static_cast<size_t>(c)])),
                            static_cast<int>(std::floor(m_fit.lineHeight)));
            cells.push_back({box, static_cast<int>(r), static_cast<int>(c), row[c]});
        }
    }
    return cells;
}

QRect WinnerLine::BlockRect() const {
    return QRect(static_cast<int>(std::floor(m_blockLeft)), m_band.top(),
                 static_cast<int>(std::ceil(m_fit.blockWidth)),
                 static_cast<int>(std::ceil(m_fit.blockHeight)));
}

void WinnerLine::paintEvent(QPaintEvent*) {
    // A text set directly (not through the two Show calls), a new alignment or a new font: laid
    // out again for what now stands.
    if (text() != m_laidText || alignment() != m_laidAlignment || font() != m_laidFont) {
        m_drawPixels.reset();
        m_drawPlace.reset();
        Lay(text(), true, true);
        // A line set lower than its rows (a font change) grows to them once this paint is done.
        const int needed = CoveredHeight();
        if (!m_rows.isEmpty() && needed > height()) {
            QTimer::singleShot(0, this, [this, needed] {
                if (needed > height()) resize(width(), needed);
            });
        }
    }
    if (m_rows.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(-pos());  // cells are in the parent's coordinates
    painter.setPen(palette().color(QPalette::WindowText));
    const QFont sized = FontAt(m_fit.pixels);
    painter.setFont(sized);
    const QFontMetricsF metrics(sized);
    const QColor colour = palette().color(QPalette::WindowText);
    const bool large = LargeTextCache::Worthwhile(sized);
    const auto draw = [&](const QPointF& origin, const QString& text) {
        if (large) {
            m_largeText.Draw(painter, origin, text, sized, colour);
        } else {
            painter.drawText(origin, text);
        }
    };
    const bool oneRow = m_rows.size() == 1;
    for (const Cell& cell : VisibleCells()) {
        const double textWidth = metrics.horizontalAdvance(cell.text);
        QPointF origin(cell.box.left(), cell.box.top() + metrics.ascent());
        if (textWidth <= cell.box.width() || textWidth <= 0) {
            // A single row stands on its axis, whatever the width of the entry rolling past.
            if (oneRow) origin.rx() += (cell.box.width() - textWidth) / 2.0;
            draw(origin, cell.text);
            continue;
        }
        // An entry wider than its column (a rolling entry longer than any foreseen) is narrowed,
        // never cut.
        painter.save();
        painter.translate(origin);
        painter.scale(cell.box.width() / textWidth, 1.0);
        draw(QPointF(0, 0), cell.text);
        painter.restore();
    }
    const QString mark = PageMark();
    if (!mark.isEmpty()) {
        painter.setFont(MarkFont());
        const QRect block = BlockRect();
        const double markHeight = MarkHeight();
        painter.drawText(QRectF(block.left(), block.bottom() + 1 - markHeight, block.width(), markHeight),
                         Qt::AlignRight | Qt::AlignVCenter, mark);
    }
}

}  // namespace korvani
