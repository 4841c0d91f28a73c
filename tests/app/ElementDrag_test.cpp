/*
 * Drives the stage with simulated mouse input and checks where its elements end up, what is
 * written to the settings, who gets the focus and what lies on top. Ctrl-drags move an element and
 * save its place under the section "zweizhi"; other presses leave places alone. The start button,
 * the stop button and the handle move as a group, and the prize name follows its picture. The last
 * tests go the other way: they start the stage from saved places and check that scaling and
 * clamping keep the elements within reach.
 */
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <ostream>

#include "app/StageFixture.h"
#include "config/LayoutScaling.h"
#include "draw/DrawCycle.h"

namespace korvani::testing {
namespace {

using ElementDragTest = StageFixture;

// One draggable element with the two keys its place is saved under. focusFirst tells whether the
// start button must hold the focus after the drag.
struct RowCase {
    const char* control;
    const char* leftKey;
    const char* topKey;
    bool focusFirst;
};
// GoogleTest finds this by argument-dependent lookup and names the element in a failure instead of
// dumping the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.control;
}

// The fixture already brings the test base class, so WithParamInterface adds just the parameter;
// TestWithParam would bring in a second Test base.
class SimpleRowDragTest : public StageFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SimpleRowDragTest, CtrlDragMovesTheElementAndWritesItsTwoKeys) {
    MainWindow& window = StartStage();
    QWidget* element = Control(GetParam().control);
    element->show();
    // The focus starts on the chooser, so finding it on the start button afterwards can only be
    // the work of the drag.
    Control("组合框1")->setFocus();
    const QPoint before = element->pos();

    Drag(element, QPoint(37, -23), Qt::ControlModifier);

    EXPECT_EQ(element->pos(), before + QPoint(37, -23));
    // The whole section is compared: two lines, left before top, and no key of another element. An
    // element at (100, 200) ends at (137, 177), and the keys hold 137 and 177.
    EXPECT_EQ(
        SectionLines("zweizhi"),
        (std::vector<std::string>{std::string(GetParam().leftKey) + "=" + std::to_string(before.x() + 37),
                                  std::string(GetParam().topKey) + "=" + std::to_string(before.y() - 23)}));
    // Compares two truth values, so a row with false demands that the start button does not have
    // the focus.
    EXPECT_EQ(window.focusWidget() == Control("超级按钮_开始"), GetParam().focusFirst);
    // Nothing else moved with it.
    EXPECT_EQ(Control("超级按钮_开始")->pos(), Control("超级按钮_停止")->pos());
}

// The progress line is the one row that must not hand the focus to the start button.
INSTANTIATE_TEST_SUITE_P(
    Rows, SimpleRowDragTest,
    ::testing::Values(RowCase{"透明标签_主标题", "标签1左边", "标签1顶边", true},
                      RowCase{"透明标签_副标题", "标签2左边", "标签2顶边", true},
                      RowCase{"透明标签_中奖人", "标签_中奖人左边", "标签_中奖人顶边", true},
                      RowCase{"透明标签_恭喜", "透明标签_恭喜左边", "透明标签_恭喜顶边", true},
                      RowCase{"透明标签_奖项等级", "透明标签_奖项等级左边", "透明标签_奖项等级顶边", true},
                      RowCase{"组合框1", "组合框1左边", "组合框1顶边", true},
                      RowCase{"透明标签_抽取进度", "透明标签_抽取进度左边", "透明标签_抽取进度顶边", false}));

struct ModifierCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
};
void PrintTo(const ModifierCase& c, std::ostream* os) {
    *os << c.name;
}

// Presses that come close to a Ctrl-drag: Ctrl together with another modifier must count as little
// as no modifier at all.
class NotCtrlAloneTest : public StageFixture, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(NotCtrlAloneTest, OnlyGivesTheFocusToTheStartButton) {
    MainWindow& window = StartStage();
    // The whole settings file is compared byte by byte, so rewriting an unchanged place in another
    // form would show as well.
    const std::string configBefore = ConfigBytes();
    QWidget* winner = Control("透明标签_中奖人");
    Control("组合框1")->setFocus();
    const QPoint before = winner->pos();

    Drag(winner, QPoint(50, 40), GetParam().modifiers);

    EXPECT_EQ(winner->pos(), before);
    EXPECT_EQ(ConfigBytes(), configBefore);
    EXPECT_EQ(window.focusWidget(), Control("超级按钮_开始"));
}

INSTANTIATE_TEST_SUITE_P(Modifiers, NotCtrlAloneTest,
                         ::testing::Values(ModifierCase{"none", Qt::NoModifier},
                                           ModifierCase{"Ctrl+Shift",
                                                        Qt::ControlModifier | Qt::ShiftModifier},
                                           ModifierCase{"Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier},
                                           ModifierCase{"Shift", Qt::ShiftModifier}));

TEST_F(ElementDragTest, TheHandleMovesTheStartButtonAndTheGroupGathersRoundIt) {
    StartStage();
    QWidget* start = Control("超级按钮_开始");
    QWidget* stop = Control("超级按钮_停止");
    QWidget* handle = Control("透明标签_按钮移动");
    const QPoint startBefore = start->pos();
    const QPoint handleBefore = handle->pos();

    // Press, move and release are sent one by one here, because the state between the move and the
    // release is what matters.
    QTest::mousePress(handle, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    // The point is relative to the handle. The handle stays put during the drag, so going from (5,
    // 5) to (-55, 50) is a pointer distance of exactly (-60, 45).
    QTest::mouseMove(handle, QPoint(5 - 60, 5 + 45));
    // The handle itself waits for the release; only the start button follows the pointer.
    EXPECT_EQ(start->pos(), startBefore + QPoint(-60, 45));
    EXPECT_EQ(handle->pos(), handleBefore);
    // Placed directly before the release, which is where the places are saved. With 0 the release
    // runs to its end, and the steps can be read afterwards.
    CrashAtDurableStepForTesting(0);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::ControlModifier, QPoint(5 - 60, 5 + 45));
    EXPECT_EQ(DurableStepsForTesting(), 3u);  // the three places in one replace

    const QPoint moved = startBefore + QPoint(-60, 45);
    EXPECT_EQ(start->pos(), moved);
    // The handle joins the right edge of the start button. A button 100 wide that went from (500,
    // 300) to (440, 345) puts the handle at (540, 345) and the stop button at (440, 345).
    EXPECT_EQ(handle->pos(), QPoint(moved.x() + start->width(), moved.y()));
    EXPECT_EQ(stop->pos(), moved);
    const std::string x = std::to_string(moved.x());
    const std::string y = std::to_string(moved.y());
    EXPECT_EQ(SectionLines("zweizhi"),
              (std::vector<std::string>{"超级按钮_开始左边=" + x, "超级按钮_开始顶边=" + y,
                                        "超级按钮_停止左边=" + x, "超级按钮_停止顶边=" + y,
                                        "透明标签_按钮移动左边=" + std::to_string(moved.x() + start->width()),
                                        "透明标签_按钮移动顶边=" + y}));
}

// The release of a Ctrl-drag happens over the button itself, so without special care it would pass
// for a click and start a draw.
TEST_F(ElementDragTest, ACtrlDragOfTheStartButtonDoesNotStartButAPlainClickDoes) {
    MainWindow& window = StartStage("[zbt]\r\n特等奖=特等奖\r\n特等奖人数=2\r\n禁用特效=真\r\n");
    Control<QComboBox>("组合框1")->setCurrentIndex(0);
    // With no tier chosen a start is refused, and the click at the end could not reach the rolling
    // phase.
    window.SelectTier();
    QWidget* start = Control("超级按钮_开始");
    const QPoint before = start->pos();

    Drag(start, QPoint(-100, 30), Qt::ControlModifier);
    EXPECT_EQ(start->pos(), before + QPoint(-100, 30));
    EXPECT_EQ(Control("透明标签_按钮移动")->pos(), start->pos() + QPoint(start->width(), 0));
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Idle);
    EXPECT_TRUE(Control("超级按钮_停止")->isHidden());
    // Left and top for each of start button, stop button and handle: dragging the button saves the
    // same group as dragging the handle.
    EXPECT_EQ(SectionLines("zweizhi").size(), 6u);

    // A plain click right after the drag shows that the drag left no state behind that swallows
    // the next start.
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(window.Cycle().Phase(), DrawPhase::Rolling);
    EXPECT_FALSE(Control("超级按钮_停止")->isHidden());
}

TEST_F(ElementDragTest, ThePrizeNameFollowsThePictureAndTheFocusReturnsToStart) {
    MainWindow& window = StartStage();
    QWidget* picture = Control("动画框_奖品图片");
    QWidget* name = Control("透明标签_奖品名称");
    picture->show();
    // A fixed height makes the expected place simple: the name sits directly above the picture, so
    // its top is the picture's top minus 30.
    name->resize(name->width(), 30);
    Control("组合框1")->setFocus();

    // A plain press on the picture moves nothing but still hands the focus back.
    Drag(picture, QPoint(10, 10), Qt::NoModifier);
    EXPECT_EQ(window.focusWidget(), Control("超级按钮_开始"));
    const QPoint before = picture->pos();
    const QPoint nameBefore = name->pos();

    // The plain press has just moved the focus to the start button; it is taken away again so the
    // second check cannot pass on the first one's result.
    Control("组合框1")->setFocus();
    Drag(picture, QPoint(-200, -100), Qt::ControlModifier);
    EXPECT_EQ(picture->pos(), before + QPoint(-200, -100));
    EXPECT_EQ(name->pos(), QPoint(picture->x(), picture->y() - 30));
    EXPECT_NE(name->pos(), nameBefore);
    EXPECT_EQ(window.focusWidget(), Control("超级按钮_开始"));
    // Only the picture's two keys are written. The name has no saved place here, since its place
    // follows from the picture.
    EXPECT_EQ(SectionLines("zweizhi"),
              (std::vector<std::string>{"动画框_奖品图片左边=" + std::to_string(picture->x()),
                                        "动画框_奖品图片顶边=" + std::to_string(picture->y())}));
}

TEST_F(ElementDragTest, AfterAWinnerLineDragTheControlsTheOperatorNeedsAreOnTop) {
    MainWindow& window = StartStage();
    auto* frame = Control("外形框1");
    auto* group = frame->findChild<QWidget*>(QStringLiteral("分组框1"));
    ASSERT_NE(group, nullptr);
    auto* other = new QWidget(frame);
    // The extra child now covers the group box, so the group can be last in the frame again only
    // if the drag raises it.
    other->raise();
    // Each raise puts its control above the ones before, so the winner line ends on top and the
    // stop button lowest of the four, the reverse of what the drag must leave.
    for (const char* name : {"超级按钮_停止", "超级按钮_开始", "组合框1", "透明标签_中奖人"})
        Control(name)->raise();

    Drag(Control("透明标签_中奖人"), QPoint(0, 20), Qt::ControlModifier);

    const QObjectList& children = window.children();
    std::vector<QString> widgetsOnTop;
    // Qt keeps sibling widgets in stacking order with the topmost last, so the walk goes
    // backwards. Children that are not widgets, such as timers, take no part in the stacking and
    // are skipped.
    for (auto it = children.rbegin(); it != children.rend() && widgetsOnTop.size() < 3; ++it) {
        if ((*it)->isWidgetType()) widgetsOnTop.push_back((*it)->objectName());
    }
    EXPECT_EQ(widgetsOnTop,
              (std::vector<QString>{QStringLiteral("超级按钮_停止"), QStringLiteral("超级按钮_开始"),
                                    QStringLiteral("组合框1")}));
    EXPECT_EQ(frame->children().last(), group);
}

TEST_F(ElementDragTest, AnElementCannotBeDraggedOutOfReach) {
    MainWindow& window = StartStage();
    QWidget* title = Control("透明标签_主标题");
    Drag(title, QPoint(-50000, -50000), Qt::ControlModifier);
    // kReachableMargin pixels stay on the stage in each direction. With a margin of 20 and a title
    // 300 wide, the smallest x is 20 - 300 = -280, which leaves the last 20 columns in view.
    EXPECT_EQ(title->pos(), QPoint(kReachableMargin - title->width(), kReachableMargin - title->height()));
    Drag(title, QPoint(90000, 90000), Qt::ControlModifier);
    // At the far edges it is the left top corner that stays inside, so the size of the title does
    // not enter the sum.
    EXPECT_EQ(title->pos(), QPoint(window.width() - kReachableMargin, window.height() - kReachableMargin));
    // The saved value is the limited place, not the one the pointer asked for.
    EXPECT_EQ(Setting(kSectionZweizhi, "标签1左边"), std::to_string(window.width() - kReachableMargin));
}

// One place to right-click, and whether the pop-up menu must open there. A null control is a value
// of its own, so PrintTo must not stream it as a string.
struct MenuCase {
    const char* control;  // nullptr: the bare stage
    bool opensMenu;
};
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << (c.control != nullptr ? c.control : "the stage");
}

class RightPressTest : public StageFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(RightPressTest, OpensThePopUpMenuAtThePointer) {
    MainWindow& window = StartStage();
    QWidget* target = &window;
    QPoint local;
    if (GetParam().control != nullptr) {
        target = Control(GetParam().control);
        target->show();
        target->raise();
        target->move(40, 40);  // where the whole menu fits below the pointer
        local = QPoint(4, 4);
    } else {
        // A point of the stage that no control covers.
        for (int y = 5; y < window.height() && local.isNull(); y += 7) {
            // Samples the stage every 7 pixels. The search starts at 5, so a point found can never
            // be (0, 0), and isNull() safely means "none yet"; it also ends the outer loop after
            // the break.
            for (int x = 5; x < window.width(); x += 7) {
                if (window.childAt(x, y) == nullptr) {
                    local = QPoint(x, y);
                    break;
                }
            }
        }
        ASSERT_FALSE(local.isNull());
    }
    const QPoint before = target->pos();
    QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, local);
    QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, local);

    QMenu* menu = window.Menu().Root();
    EXPECT_EQ(menu->isVisible(), GetParam().opensMenu);
    if (GetParam().opensMenu) {
        // Holds only where the menu has room, because Qt shifts a pop-up that would leave the
        // screen.
        EXPECT_EQ(menu->pos(), target->mapToGlobal(local));
    }
    EXPECT_EQ(target->pos(), before);
    // Harmless where no menu opened; elsewhere it closes the pop-up, which would otherwise go on
    // taking the mouse input.
    menu->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Controls, RightPressTest,
    ::testing::Values(MenuCase{nullptr, true}, MenuCase{"透明标签_主标题", true},
                      MenuCase{"透明标签_副标题", true}, MenuCase{"透明标签_中奖人", true},
                      MenuCase{"透明标签_恭喜", true}, MenuCase{"透明标签_抽取进度", true},
                      MenuCase{"动画框_奖品图片", true}, MenuCase{"透明标签_奖项等级", false},
                      MenuCase{"超级按钮_开始", false}, MenuCase{"透明标签_按钮移动", false}));

// Places saved on another screen, or damaged, still give a usable stage.
class RestoreLayoutTest : public StageFixture {
protected:
    // The expected places are computed from the real screen, so the tests do not depend on one
    // resolution.
    QSize Screen() const { return QGuiApplication::primaryScreen()->size(); }
};

TEST_F(RestoreLayoutTest, PlacesSavedOnAScreenTwiceAsLargeComeBackHalved) {
    // Places are fractions of the saved screen that doubles hold exactly, so only the scaling shows.
    const int w = Screen().width();
    const int h = Screen().height();
    const auto n = [](int value) { return std::to_string(value); };
    // The saved screen is twice the current one in both directions, so every place is halved. On a
    // screen of 800 by 600 the subtitle is saved at (200, 300) for 1600 by 1200 and comes back at
    // (100, 150).
    StartStage("[weizhi]\r\n屏幕宽度=" + n(2 * w) + "\r\n屏幕高度=" + n(2 * h) +
               "\r\n[zweizhi]\r\n标签2左边=" + n(w / 4) + "\r\n标签2顶边=" + n(h / 2) +
               "\r\n超级按钮_开始左边=" + n(w / 2) + "\r\n超级按钮_开始顶边=" + n(h / 4) +
               "\r\n透明标签_按钮移动左边=" + n(w) + "\r\n透明标签_按钮移动顶边=" + n(h / 4) +
               "\r\n组合框1左边=" + n(w / 8) + "\r\n");
    EXPECT_EQ(Control("透明标签_副标题")->pos(), QPoint(w / 8, h / 4));
    EXPECT_EQ(Control("超级按钮_开始")->pos(), QPoint(w / 4, h / 8));
    // The handle returns to its own saved place, w halved, and is not gathered to the right edge
    // of the start button as after a drag.
    EXPECT_EQ(Control("透明标签_按钮移动")->pos(), QPoint(w / 2, h / 8));
    // The stop button's keys are missing while the start button's are there: it goes to 0, 0.
    EXPECT_EQ(Control("超级按钮_停止")->pos(), QPoint(0, 0));
    // A left key without its top key moves the element only sideways.
    EXPECT_EQ(Control("组合框1")->pos(), QPoint(w / 16, h - Control("组合框1")->height() - 60));
}

TEST_F(RestoreLayoutTest, DamagedPlacesAndScreenSizesNeverLoseAnElement) {
    const QSize screen = Screen();
    // Two unusable screen sizes, numbers far beyond the range of int and a text that is no number.
    // The one sound value is the winner line's left side, a small negative place: -50 on a screen
    // 800 wide.
    StartStage(
        "[weizhi]\r\n屏幕宽度=0\r\n屏幕高度=-768\r\n[zweizhi]\r\n标签1左边=99999999\r\n标签1顶边=-1e308\r\n"
        "标签2左边=abc\r\n标签2顶边=1e300\r\n标签_中奖人左边=" +
        std::to_string(-screen.width() / 16) + "\r\n");
    QWidget* title = Control("透明标签_主标题");
    // The huge left side ends at the right limit and the hugely negative top at the upper one, the
    // same limits that a drag has.
    EXPECT_EQ(title->pos(), QPoint(screen.width() - kReachableMargin, kReachableMargin - title->height()));
    QWidget* subtitle = Control("透明标签_副标题");
    // "abc" counts as 0 for the left side, while 1e300 is held at the lower limit instead of
    // overflowing.
    EXPECT_EQ(subtitle->pos(), QPoint(0, screen.height() - kReachableMargin));
    // A usable negative place stays as saved: the screen size read as 0 is taken as the current one.
    EXPECT_EQ(Control("透明标签_中奖人")->x(), -screen.width() / 16);
}

}  // namespace
}  // namespace korvani::testing
