#include "stage/WinnerLine.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QWidget>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "config/LayoutScaling.h"
#include "draw/RollLayout.h"
#include "stage/StageStyle.h"

namespace korvani {
namespace {

struct StageSize {
    int width, height;
};

// A stage of the given size with the winner line where the default layout puts it, its design
// font grown with the window, and the free part down to the chooser row.
class WinnerStage {
public:
    WinnerStage(StageSize size, Qt::Alignment alignment = Qt::AlignHCenter) {
        m_stage.resize(size.width, size.height);
        m_line = new WinnerLine(QStringLiteral("透明标签_中奖人"), &m_stage);
        const DesignRect line = ScaleDesignRect({64, 340, 920, 70}, size.width, size.height);
        m_line->setGeometry(0, line.top, size.width, line.height);
        m_line->setFont(StageFont(QStringLiteral("宋体"), ScaleDesignFontPoints(28, size.height), true));
        m_line->setAlignment(alignment | Qt::AlignTop);
        const DesignRect chooser = ScaleDesignRect({180, 704, 108, 30}, size.width, size.height);
        const int chooserTop = size.height - chooser.height - 60;
        m_area = QRect(0, line.top, size.width, chooserTop - line.top);
        m_line->SetFreeArea(m_area, LegibleFloorPixels(size.height));
        m_stage.show();
    }
    WinnerLine& Line() { return *m_line; }
    QRect Area() const { return m_area; }

private:
    QWidget m_stage;
    WinnerLine* m_line = nullptr;
    QRect m_area;
};

std::vector<std::string> Entries(int count, bool longEntries) {
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back(longEntries ? "XC" + std::to_string(1210 + i) + " 石丽 市场营销部"
                                      : std::to_string(13800000000LL + i * 7919LL));
    }
    return entries;
}

QString Laid(const std::vector<std::string>& entries, int columns) {
    RollLayout layout(columns);
    for (const std::string& entry : entries) layout.Append(entry);
    return QString::fromStdString(layout.Text());
}

struct BlockCase {
    StageSize size;
    int perDraw;
    int columns;
    bool longEntries;
};
std::string Name(const BlockCase& c) {
    return std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + ", " +
           std::to_string(c.perDraw) + " in " + std::to_string(c.columns) +
           (c.longEntries ? " columns, long" : " columns, short");
}

// Every page of the block: each row whole inside the free stage, each entry whole in its box, the
// columns sharing their left edges, every entry on exactly one page.
void ExpectWholeAlignedBlock(WinnerLine& line, const QRect& area, const std::vector<std::string>& entries,
                             int columns, const std::string& what) {
    const int pages = line.Pages();
    ASSERT_GE(pages, 1) << what;
    const QFont font = [&] {
        QFont sized = line.font();
        sized.setPixelSize(line.BlockPixels());
        return sized;
    }();
    const QFontMetricsF metrics(font);
    std::map<int, int> columnLeft;
    std::multiset<QString> shown;
    for (int page = 0; page < pages; ++page) {
        line.ShowPage(page);
        for (const WinnerLine::Cell& cell : line.VisibleCells()) {
            EXPECT_TRUE(area.contains(cell.box))
                << what << ": row " << cell.row << " at " << cell.box.x() << "," << cell.box.y() << " "
                << cell.box.width() << "x" << cell.box.height();
            EXPECT_GE(cell.box.height(), static_cast<int>(metrics.height())) << what;
            EXPECT_LE(metrics.horizontalAdvance(cell.text), cell.box.width() + 1.0)
                << what << ": " << cell.text.toStdString();
            const auto known = columnLeft.emplace(cell.column, cell.box.left()).first;
            EXPECT_EQ(known->second, cell.box.left()) << what << ": column " << cell.column;
            shown.insert(cell.text);
        }
        if (pages > 1) {
            EXPECT_EQ(line.PageMark(), QStringLiteral("%1/%2").arg(page + 1).arg(pages)) << what;
        }
    }
    EXPECT_EQ(shown.size(), entries.size()) << what;
    for (const std::string& entry : entries)
        EXPECT_EQ(shown.count(QString::fromStdString(entry)), 1u) << what;
    // The columns shown: the set count, or fewer when the winners stand in wider ones.
    const int shownColumns = static_cast<int>(columnLeft.size());
    EXPECT_LE(shownColumns, columns) << what;
    for (int c = 1; c < shownColumns; ++c) EXPECT_GT(columnLeft[c], columnLeft[c - 1]) << what;
    // A block turns pages only when all its rows at the legible size would not fit.
    if (pages > 1) {
        const int rows = static_cast<int>((entries.size() + static_cast<size_t>(shownColumns) - 1) /
                                          static_cast<size_t>(shownColumns));
        line.ShowPage(0);
        EXPECT_GT(rows * line.VisibleCells().front().box.height(), area.height() * 9 / 10) << what;
        EXPECT_FALSE(line.PageMark().isEmpty()) << what;
        // The mark is read from the hall too.
        EXPECT_GE(line.PageMarkPixels(), line.parentWidget()->height() * 0.015) << what;
    } else {
        EXPECT_TRUE(line.PageMark().isEmpty()) << what;
    }
}

// How many columns the first page shows.
int ShownColumns(WinnerLine& line) {
    line.ShowPage(0);
    std::set<int> columns;
    for (const WinnerLine::Cell& cell : line.VisibleCells()) columns.insert(cell.column);
    return static_cast<int>(columns.size());
}

class WinnerBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(WinnerBlockTest, EveryRowLiesWholeInsideTheFreeStageInAlignedColumns) {
    const BlockCase& c = GetParam();
    WinnerStage stage(c.size);
    const std::vector<std::string> entries = Entries(c.perDraw, c.longEntries);
    QStringList sample;
    for (const std::string& entry : entries) sample << QString::fromStdString(entry);

    const int floor = LegibleFloorPixels(c.size.height);
    const int setColumns = std::min(c.columns, c.perDraw);

    stage.Line().BeginDraw(sample);
    stage.Line().ShowRollingFrame(Laid(entries, c.columns));
    ExpectWholeAlignedBlock(stage.Line(), stage.Area(), entries, c.columns, Name(c) + " rolling");
    // Rolling keeps the set columns; it stands below the legible size only when its rows are too
    // wide for the stage at that size.
    const int rollingPixels = stage.Line().BlockPixels();
    EXPECT_EQ(ShownColumns(stage.Line()), setColumns) << Name(c);
    if (rollingPixels < floor) {
        EXPECT_GT(stage.Line().BlockRect().width() * floor / rollingPixels, stage.Area().width() * 9 / 10)
            << Name(c);
    }

    stage.Line().ShowWinners(Laid(entries, c.columns));
    ExpectWholeAlignedBlock(stage.Line(), stage.Area(), entries, c.columns, Name(c) + " winners");
    // Every page of winners stands at or above the legible size; fewer columns only when the set
    // ones made the rolling rows too wide for it.
    EXPECT_GE(stage.Line().BlockPixels(), floor) << Name(c);
    const int winnerColumns = ShownColumns(stage.Line());
    EXPECT_LE(winnerColumns, setColumns) << Name(c);
    if (winnerColumns < setColumns) {
        EXPECT_LT(rollingPixels, floor) << Name(c);
    }
    // The line itself covers the rows it shows and no more than the free stage.
    EXPECT_LE(stage.Line().geometry().bottom(), stage.Area().bottom()) << Name(c);
}

std::vector<BlockCase> AllBlockCases() {
    std::vector<BlockCase> cases;
    for (const StageSize size :
         {StageSize{800, 600}, StageSize{1280, 800}, StageSize{1920, 1080}, StageSize{3840, 2160}}) {
        for (const int perDraw : {1, 5, 30, 50, 450}) {
            for (const int columns : {1, 3, 5, 10}) {
                for (const bool longEntries : {false, true})
                    cases.push_back({size, perDraw, columns, longEntries});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Stages, WinnerBlockTest, ::testing::ValuesIn(AllBlockCases()),
                         [](const ::testing::TestParamInfo<BlockCase>& param) {
                             std::string name = Name(param.param);
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST(WinnerLineTest, ASingleWinnerIsShownAtTheSetSizeFromTheLinesTop) {
    WinnerStage stage({1920, 1080});
    stage.Line().BeginDraw({});
    stage.Line().ShowWinners(QStringLiteral("XC1210 石丽 市场营销部\r\n"));
    EXPECT_EQ(stage.Line().BlockPixels(), QFontInfo(stage.Line().font()).pixelSize());
    const QVector<WinnerLine::Cell> cells = stage.Line().VisibleCells();
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].box.top(), stage.Area().top());
    // Centred: as much room on either side.
    EXPECT_NEAR(cells[0].box.left() - stage.Area().left(),
                stage.Area().right() + 1 - (cells[0].box.left() + cells[0].box.width()), 2);
}

TEST(WinnerLineTest, TheBlockFollowsTheAlignmentAsAWhole) {
    const std::vector<std::string> entries = Entries(5, false);
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        WinnerStage stage({1280, 800}, alignment);
        stage.Line().ShowWinners(Laid(entries, 2));
        const QRect block = stage.Line().BlockRect();
        if (alignment == Qt::AlignLeft) {
            EXPECT_EQ(block.left(), stage.Area().left());
        } else if (alignment == Qt::AlignRight) {
            EXPECT_NEAR(block.left() + block.width(), stage.Area().right() + 1, 1);
        } else {
            EXPECT_NEAR(block.center().x(), stage.Area().center().x(), 1);
        }
        // Two columns, one left edge each, whatever the alignment.
        std::set<int> lefts;
        for (const WinnerLine::Cell& cell : stage.Line().VisibleCells()) lefts.insert(cell.box.left());
        EXPECT_EQ(lefts.size(), 2u);
    }
}

TEST(WinnerLineTest, WinnersMoveWithTheDraggedLineAndFollowANewAlignment) {
    WinnerStage stage({1280, 800});
    stage.Line().ShowWinners(Laid(Entries(4, false), 2));
    const QVector<WinnerLine::Cell> before = stage.Line().VisibleCells();
    ASSERT_EQ(before.size(), 4);
    stage.Line().move(stage.Line().pos() + QPoint(-40, 25));
    const QVector<WinnerLine::Cell> after = stage.Line().VisibleCells();
    ASSERT_EQ(after.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) EXPECT_EQ(after[i].box, before[i].box.translated(-40, 25));

    // A new alignment shows at the next paint, without a new draw.
    stage.Line().setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QImage canvas(stage.Line().size(), QImage::Format_ARGB32_Premultiplied);
    stage.Line().render(&canvas);
    EXPECT_EQ(stage.Line().BlockRect().left(), stage.Line().FreeArea().left());
}

TEST(WinnerLineTest, TheSizeIsDecidedAtTheFirstFrameAndKeptWhileRolling) {
    WinnerStage stage({1280, 800});
    stage.Line().BeginDraw({QStringLiteral("XC1210 石丽 市场营销部")});
    stage.Line().ShowRollingFrame(Laid({"1", "2", "3"}, 3));
    const int first = stage.Line().BlockPixels();
    stage.Line().ShowRollingFrame(Laid({"一二三四五六七八九十一二三四五", "2", "3"}, 3));
    EXPECT_EQ(stage.Line().BlockPixels(), first);
    // The unforeseen long entry is narrowed into its column, not cut and not over its neighbour.
    const QVector<WinnerLine::Cell> cells = stage.Line().VisibleCells();
    ASSERT_EQ(cells.size(), 3);
    EXPECT_LT(cells[0].box.right(), cells[1].box.left());
    // Winners never grow past the rolling size.
    stage.Line().ShowWinners(Laid({"1", "2", "3"}, 3));
    EXPECT_LE(stage.Line().BlockPixels(), first);
    // The next draw decides again.
    stage.Line().BeginDraw({});
    stage.Line().ShowRollingFrame(Laid({"1", "2", "3"}, 3));
    EXPECT_GE(stage.Line().BlockPixels(), first);
}

TEST(WinnerLineTest, ABlockThatWouldMeetThePictureKeepsToItsSide) {
    WinnerStage stage({1920, 1080});
    const DesignRect design = ScaleDesignRect({672, 272, 248, 240}, 1920, 1080);
    const QRect picture(design.left, design.top, 270, 220);
    stage.Line().SetFreeArea(stage.Area(), LegibleFloorPixels(1080), picture);
    // One short winner centred on the stage does not reach the picture and stays centred.
    stage.Line().ShowWinners(QStringLiteral("13800000000\r\n"));
    EXPECT_NEAR(stage.Line().BlockRect().center().x(), 960, 2);
    // Ten long ones would: they move beside it, whole.
    const std::vector<std::string> entries = Entries(10, true);
    stage.Line().ShowWinners(Laid(entries, 2));
    for (int page = 0; page < stage.Line().Pages(); ++page) {
        stage.Line().ShowPage(page);
        for (const WinnerLine::Cell& cell : stage.Line().VisibleCells()) {
            EXPECT_FALSE(cell.box.intersects(picture)) << cell.text.toStdString();
            EXPECT_TRUE(stage.Area().contains(cell.box)) << cell.text.toStdString();
        }
    }
}

struct PictureCase {
    StageSize size;
    int perDraw;
    int columns;
    bool longEntries;
    bool belowThePicture;  // the set columns are too wide for the side of the picture
};
std::string Name(const PictureCase& c) {
    return Name(BlockCase{c.size, c.perDraw, c.columns, c.longEntries});
}

// The size and place a block of `text` takes in `area` alone, with no picture to keep clear of.
struct Alone {
    int pixels;
    QRect block;
};
Alone FitAlone(StageSize size, const QRect& area, const QString& text) {
    WinnerStage alone(size);
    alone.Line().SetFreeArea(area, LegibleFloorPixels(size.height));
    alone.Line().ShowWinners(text);
    return {alone.Line().BlockPixels(), alone.Line().BlockRect()};
}
// The same while the entries roll, in the set columns.
int RollingAlone(StageSize size, const QRect& area, const QString& text) {
    WinnerStage alone(size);
    alone.Line().SetFreeArea(area, LegibleFloorPixels(size.height));
    alone.Line().BeginDraw({});
    alone.Line().ShowRollingFrame(text);
    return alone.Line().BlockPixels();
}

class WinnerBesidePictureTest : public ::testing::TestWithParam<PictureCase> {};

// With the prize picture at its default place and size, the block takes the whole stage, or the
// stage beside and below the picture, never smaller than in either alone. It never meets the
// picture and keeps its place from rolling to the winners.
TEST_P(WinnerBesidePictureTest, TheBlockTakesThePlaceWhereItIsLargest) {
    const PictureCase& c = GetParam();
    const std::string what = Name(c);
    WinnerStage stage(c.size);
    const DesignRect design = ScaleDesignRect({672, 272, 248, 240}, c.size.width, c.size.height);
    const QRect picture(design.left, design.top, design.width, design.height);
    const QRect area = stage.Area();
    stage.Line().SetFreeArea(area, LegibleFloorPixels(c.size.height), picture);
    const std::vector<std::string> entries = Entries(c.perDraw, c.longEntries);
    QStringList sample;
    for (const std::string& entry : entries) sample << QString::fromStdString(entry);
    const QString text = Laid(entries, c.columns);

    stage.Line().BeginDraw(sample);
    stage.Line().ShowRollingFrame(text);
    const QRect rolling = stage.Line().BlockRect();
    stage.Line().ShowWinners(text);
    const QRect block = stage.Line().BlockRect();
    EXPECT_EQ(block.topLeft(), rolling.topLeft()) << what;

    const int gap = std::max(4, LegibleFloorPixels(c.size.height) / 2);
    const QRect side(area.left(), area.top(), picture.left() - gap - area.left(), area.height());
    const int belowTop = picture.bottom() + 1 + gap;
    const QRect below(area.left(), belowTop, area.width(), area.bottom() + 1 - belowTop);
    const Alone whole = FitAlone(c.size, area, text);
    // The set columns alone in each place the picture leaves: its wider side and the band below.
    const int besideRolling = RollingAlone(c.size, side, text);
    const int belowRolling = RollingAlone(c.size, below, text);
    if (c.perDraw == 1) {
        // A single winner keeps to the stage's middle, on the line's top, clear of the picture.
        EXPECT_NEAR(block.left() + block.width() / 2.0, area.left() + area.width() / 2.0, 1.0) << what;
        EXPECT_EQ(block.top(), area.top()) << what;
        EXPECT_GE(stage.Line().BlockPixels(), LegibleFloorPixels(c.size.height)) << what;
    } else if (!whole.block.intersects(picture)) {
        // A block clear of the picture on the whole stage stays as it is.
        EXPECT_FALSE(c.belowThePicture) << what;
        EXPECT_EQ(block, whole.block) << what;
        EXPECT_EQ(stage.Line().BlockPixels(), whole.pixels) << what;
    } else {
        // Beside and below the picture together: never smaller than either place alone.
        EXPECT_GE(stage.Line().BlockPixels(), std::max(besideRolling, belowRolling)) << what;
        EXPECT_GE(stage.Line().BlockPixels(), LegibleFloorPixels(c.size.height)) << what;
    }
    if (c.belowThePicture) {
        // The reported squeeze: far larger than the set columns beside the picture.
        EXPECT_GT(stage.Line().BlockPixels(), besideRolling * 5 / 4) << what;
    }

    // Every page: whole rows inside the free stage, clear of the picture, in aligned columns, and
    // the line reaches down over the rows it shows.
    std::map<int, int> columnLeft;
    size_t shown = 0;
    for (int page = 0; page < stage.Line().Pages(); ++page) {
        stage.Line().ShowPage(page);
        for (const WinnerLine::Cell& cell : stage.Line().VisibleCells()) {
            EXPECT_TRUE(area.contains(cell.box)) << what << ": " << cell.text.toStdString();
            EXPECT_FALSE(cell.box.intersects(picture)) << what << ": " << cell.text.toStdString();
            EXPECT_TRUE(stage.Line().geometry().contains(cell.box))
                << what << ": " << cell.text.toStdString();
            const auto known = columnLeft.emplace(cell.column, cell.box.left()).first;
            EXPECT_EQ(known->second, cell.box.left()) << what << ": column " << cell.column;
            ++shown;
        }
    }
    EXPECT_EQ(shown, entries.size()) << what;
    EXPECT_LE(stage.Line().geometry().bottom(), area.bottom()) << what;
}

std::vector<PictureCase> AllPictureCases() {
    std::vector<PictureCase> cases;
    for (const StageSize size : {StageSize{1280, 800}, StageSize{1920, 1080}, StageSize{3840, 2160}}) {
        cases.push_back({size, 1, 1, true, false});
        cases.push_back({size, 10, 2, true, false});
        cases.push_back({size, 30, 3, true, false});
        cases.push_back({size, 50, 5, true, true});
        cases.push_back({size, 50, 5, false, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Stages, WinnerBesidePictureTest, ::testing::ValuesIn(AllPictureCases()),
                         [](const ::testing::TestParamInfo<PictureCase>& param) {
                             std::string name = Name(param.param);
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace korvani
