#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <optional>

#include "draw/RollLayout.h"
#include "stage/LargeTextCache.h"
#include "stage/TransparentLabel.h"

class QFontMetricsF;
class QTimer;

namespace korvani {

// The rolling display and the winners: the laid-out text drawn as a grid from the line's top.
// Columns start at the same place in every row and the block as a whole follows the label's
// horizontal alignment. The block always fits the free part of the stage: the font shrinks for
// the draw (never the setting), and below a legible size the block turns pages of whole rows
// with a "1/3" mark readable from the hall; winners too wide for a legible size in the set
// columns stand in fewer, wider ones. A single row stands on the congratulation's axis. The size is decided
// at a draw's first frame, so frames never jump.
class WinnerLine : public TransparentLabel {
    Q_OBJECT
public:
    WinnerLine(const QString& objectName, QWidget* parent);

    // The part of the stage the block may use, in the parent's coordinates, and the smallest
    // legible character size in pixels. A block that would meet `keepClear` (the prize picture)
    // moves to the wider side of it or to the full-width band below it, whichever shows the
    // larger size. The line's own height follows the block it shows.
    void SetFreeArea(const QRect& area, int floorPixels, const QRect& keepClear = QRect());
    QRect FreeArea() const { return m_area; }
    // Where a single row is centred (in the parent's coordinates); the free area's middle unless
    // set. A new free area forgets it.
    void SetCentreAxis(double x);

    // A draw begins: its size is decided at the first frame from that frame and the widest of
    // `sample` (entries that may roll), and kept until the next draw.
    void BeginDraw(const QStringList& sample);
    void ShowRollingFrame(const QString& text);
    // The winners: sized for themselves, never larger than the rolling frames were.
    void ShowWinners(const QString& text);

    // What is on the stage now, in the parent's coordinates: each shown entry's box (column by
    // column, row by row of the current page), the page mark and the size in use.
    struct Cell {
        QRect box;
        int row = 0;
        int column = 0;
        QString text;
    };
    QVector<Cell> VisibleCells() const;
    int Pages() const { return m_fit.pages; }
    int Page() const { return m_page; }
    void ShowPage(int page);
    QString PageMark() const;
    int PageMarkPixels() const { return m_floorPixels; }
    int BlockPixels() const { return m_fit.pixels; }
    QRect BlockRect() const;
    static constexpr int kPageTurnMs = 4000;

Q_SIGNALS:
    // Winners are on the stage: which page of how many, their size and the entries it shows.
    void WinnersPageShown(int page, int pages, int pixels, const QStringList& entries);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A dragged line takes its block and free area along.
    void moveEvent(QMoveEvent* event) override;

private:
    void Lay(const QString& text, bool winners, bool fromPaint);
    void MeasureRows(const QFontMetricsF& metrics);
    double SetWidth(const QString& text, const QFontMetricsF& metrics);
    void Place(const RollBlockRequest& request, bool winners);
    bool Centred() const;
    double Axis() const;
    QRect CentredBand(double rowHeight) const;
    bool FitAroundPicture(const RollBlockRequest& request);
    void ReportPage();
    QFont MarkFont() const;
    QFont SetFont() const;
    QFont FontAt(int pixels) const;
    int SetPixels() const;
    double MarkHeight() const;
    int CoveredHeight() const;

    static RollBlockRequest BandRequest(const QRect& band, const RollBlockRequest& base);
    void FitInto(const QRect& band, const RollBlockRequest& request);
    std::vector<double> ColumnWidthsAt(int pixels) const;

    QRect m_area;
    QRect m_keepClear;
    QRect m_band;  // the part of the area the block is placed in
    int m_floorPixels = 1;
    QStringList m_sample;
    std::optional<int> m_drawPixels;  // the size decided for the running draw
    static constexpr int kCentredPlace = -2;
    static constexpr int kAroundPlace = -3;
    std::optional<int> m_drawPlace;  // where beside the picture it rolled; -1 the whole area
    std::optional<double> m_axis;
    std::optional<QString> m_rollingWidest;  // the widest entry foreseen to roll in this draw
    bool m_layingWinners = false;

    QString m_laidText;
    Qt::Alignment m_laidAlignment;
    QFont m_laidFont;
    QVector<QStringList> m_rows;
    QVector<QVector<double>> m_cellWidths;  // each entry's width at the set size
    QVector<double> m_setColumnWidths;      // each column's widest at the set size
    RollBlockFit m_fit;
    double m_blockLeft = 0;    // in the parent's coordinates
    std::vector<bool> m_free;  // around the picture: the cells of a page that take an entry
    int m_cellsPerPage = 0;
    int m_page = 0;
    QTimer* m_pageTimer = nullptr;
    LargeTextCache m_largeText;
    QFont m_advanceFont;
    QHash<char16_t, double> m_advances;  // each character's advance at the set font
};

}  // namespace korvani
