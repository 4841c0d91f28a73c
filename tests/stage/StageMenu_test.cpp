/*
 * Drives the stage's pop-up menu as an operator and the application would, and checks what comes
 * back. Items are found by their visible text, which is the key for looking up, ticking, hiding,
 * disabling and giving a handler. A choice arrives either by triggering the QAction or through
 * Run, and both end in the handler set for that text. Whether a draw is running comes from a
 * callback, so the test of held items opens the pop-up before it reads their enabled state.
 */
#include "stage/StageMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace korvani {
namespace {

TEST(StageMenuTest, TheTreeHasEveryItemAtItsLevelInItsOrder) {
    QWidget owner;
    StageMenu menu(&owner);
    // Each line is the depth, a colon and the item's text, and a submenu stands directly before
    // its children: 2:居中 belongs to the nearest 1: line above it.
    const QStringList expected = {QStringLiteral("0:更换"),         QStringLiteral("1:更换主标题"),
                                  QStringLiteral("1:更换副标题"),   QStringLiteral("1:奖项设置"),
                                  QStringLiteral("1:导入名单…"),    QStringLiteral("1:抽奖结果"),
                                  QStringLiteral("2:查看中奖结果"), QStringLiteral("2:导出中奖结果"),
                                  QStringLiteral("2:导出为Excel…"), QStringLiteral("2:查看未中奖名单"),
                                  QStringLiteral("1:背景图控制"),   QStringLiteral("2:更换背景图"),
                                  QStringLiteral("2:取消背景图"),   QStringLiteral("2:选择纯色背景"),
                                  QStringLiteral("1:背景音乐控制"), QStringLiteral("2:更换背景音乐"),
                                  QStringLiteral("2:启用背景音乐"), QStringLiteral("2:禁用背景音乐"),
                                  QStringLiteral("1:字体颜色设置"), QStringLiteral("2:主标题"),
                                  QStringLiteral("2:副标题"),       QStringLiteral("2:滚动及抽取结果"),
                                  QStringLiteral("2:恭喜提示"),     QStringLiteral("1:中奖结果对齐方式"),
                                  QStringLiteral("2:居中"),         QStringLiteral("2:左对齐"),
                                  QStringLiteral("2:右对齐"),       QStringLiteral("1:最小化界面"),
                                  QStringLiteral("1:界面大小"),     QStringLiteral("2:窗口"),
                                  QStringLiteral("2:全屏"),         QStringLiteral("1:当前某中奖人放弃"),
                                  QStringLiteral("1:软件初始化"),   QStringLiteral("1:退出")};
    EXPECT_EQ(menu.Outline(), expected);
    // The root only carries the pop-up.
    EXPECT_FALSE(menu.Item(QStringLiteral("更换"))->isVisible());
    for (const QString& line : expected) {
        const QString text = line.mid(2);
        ASSERT_NE(menu.Item(text), nullptr) << text.toStdString();
        // 居中 is the one item ticked in a fresh menu.
        EXPECT_EQ(menu.IsTicked(text), text == QStringLiteral("居中")) << text.toStdString();
    }
}

// The reset stands apart: a line between it and the forfeit above it, and the only line in the
// pop-up, so the two are not a slip of the mouse apart.
TEST(StageMenuTest, ALineSetsTheResetApartFromTheForfeit) {
    QWidget owner;
    StageMenu menu(&owner);
    const QList<QAction*> actions = menu.Root()->actions();
    const qsizetype reset = actions.indexOf(menu.Item(QStringLiteral("软件初始化")));
    // indexOf gives -1 for a missing action, and the lines below reach back to reset - 1 and reset
    // - 2, so the test stops here unless both exist.
    ASSERT_GE(reset, 2);
    EXPECT_TRUE(actions[reset - 1]->isSeparator());
    EXPECT_EQ(actions[reset - 2], menu.Item(QStringLiteral("当前某中奖人放弃")));
    EXPECT_EQ(actions[reset + 1], menu.Item(QStringLiteral("退出")));
    EXPECT_EQ(
        std::count_if(actions.cbegin(), actions.cend(), [](const QAction* a) { return a->isSeparator(); }),
        1);

    // On the open pop-up the two items are further apart than any two neighbours without a line.
    menu.Popup(QPoint(10, 10));
    const QRect forfeit = menu.Root()->actionGeometry(menu.Item(QStringLiteral("当前某中奖人放弃")));
    const QRect resetRow = menu.Root()->actionGeometry(menu.Item(QStringLiteral("软件初始化")));
    const QRect exitRow = menu.Root()->actionGeometry(menu.Item(QStringLiteral("退出")));
    // Tops are compared, so the left side spans the forfeit's row plus the line, and the right
    // side the reset's row alone.
    EXPECT_GT(resetRow.top() - forfeit.top(), exitRow.top() - resetRow.top());
    menu.Root()->hide();
}

TEST(StageMenuTest, ChoosingAnItemNamesIt) {
    QWidget owner;
    StageMenu menu(&owner);
    // The spy must be connected before the triggers, as it records only later emissions;
    // chosen[1][0] is the first argument of the second one.
    QSignalSpy chosen(&menu, &StageMenu::ItemChosen);
    menu.Item(QStringLiteral("恭喜提示"))->trigger();
    menu.Item(QStringLiteral("退出"))->trigger();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("恭喜提示"));
    EXPECT_EQ(chosen[1][0].toString(), QStringLiteral("退出"));
}

TEST(StageMenuTest, TickOneLeavesExactlyOneOfItsGroup) {
    QWidget owner;
    StageMenu menu(&owner);
    const QStringList group{QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    menu.TickOne(group, QStringLiteral("右对齐"));
    EXPECT_TRUE(menu.IsTicked(QStringLiteral("右对齐")));
    // 居中 is ticked in a new menu, so this shows that TickOne clears the former choice and does not
    // just add a tick.
    EXPECT_FALSE(menu.IsTicked(QStringLiteral("居中")));
    EXPECT_FALSE(menu.IsTicked(QStringLiteral("左对齐")));
    // Unknown texts are ignored.
    menu.SetTicked(QStringLiteral("没有这一项"), true);
    EXPECT_FALSE(menu.IsTicked(QStringLiteral("没有这一项")));
}

TEST(StageMenuTest, HiddenItemsAreNotShownAndThePopUpOpensWithAHiddenRoot) {
    QWidget owner;
    StageMenu menu(&owner);
    menu.SetHidden(QStringLiteral("软件初始化"), true);
    menu.SetDisabled(QStringLiteral("退出"), true);
    EXPECT_FALSE(menu.Item(QStringLiteral("软件初始化"))->isVisible());
    EXPECT_FALSE(menu.Item(QStringLiteral("退出"))->isEnabled());
    QSignalSpy shown(&menu, &StageMenu::Shown);
    // Popup returns while the menu is still open, which lets the checks below look at it on screen
    // and the test close it itself.
    menu.Popup(QPoint(30, 40));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(menu.Root()->isVisible());
    EXPECT_EQ(menu.Root()->pos(), QPoint(30, 40));
    menu.Root()->hide();
}

TEST(StageMenuTest, ChoosingALeafRunsItsOwnHandlerOnly) {
    QWidget owner;
    StageMenu menu(&owner);
    std::vector<QString> ran;
    for (const char* item : {"恭喜提示", "退出", "居中"}) {
        const QString text = QString::fromUtf8(item);
        // The list is captured by reference so the test sees the calls, the text by value because
        // it ends with this loop pass.
        EXPECT_TRUE(menu.SetHandler(text, [&ran, text] { ran.push_back(text); })) << item;
    }
    // Submenus and unknown texts take no handler.
    EXPECT_FALSE(menu.SetHandler(QStringLiteral("抽奖结果"), [] {}));
    EXPECT_FALSE(menu.SetHandler(QStringLiteral("更换"), [] {}));
    EXPECT_FALSE(menu.SetHandler(QStringLiteral("没有这一项"), [] {}));
    EXPECT_FALSE(menu.HasHandler(QStringLiteral("抽奖结果")));

    menu.Item(QStringLiteral("退出"))->trigger();
    menu.Run(QStringLiteral("恭喜提示"));
    menu.Run(QStringLiteral("主标题"));  // no handler: nothing
    menu.Run(QStringLiteral("没有这一项"));
    // 居中 has a handler but was not chosen, so it is absent; the order is that of the calls, one by
    // trigger and one by Run.
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("退出"), QStringLiteral("恭喜提示")}));
    EXPECT_TRUE(menu.HasHandler(QStringLiteral("居中")));
    EXPECT_FALSE(menu.HasHandler(QStringLiteral("主标题")));
}

TEST(StageMenuTest, ItemsWithoutHandlerAreTheLeavesLeftInDisplayOrder) {
    QWidget owner;
    StageMenu menu(&owner);
    QStringList leaves;
    const QStringList outline = menu.Outline();
    for (qsizetype i = 1; i < outline.size(); ++i) {
        // An item is a leaf unless the next line is deeper: 1:抽奖结果 before 2:查看中奖结果 is not,
        // 2:查看未中奖名单 before 1:背景图控制 is. The last line has no successor, so the size test must come
        // first to keep i + 1 in range.
        const bool leaf = i + 1 == outline.size() || outline[i + 1].left(1) <= outline[i].left(1);
        if (leaf) leaves << outline[i].mid(2);
    }
    // The outline has 34 lines; the root and six submenus are not leaves.
    EXPECT_EQ(leaves.size(), 27);
    EXPECT_EQ(menu.ItemsWithoutHandler(), leaves);
    for (const QString& leaf : leaves) {
        if (leaf != QStringLiteral("选择纯色背景")) menu.SetHandler(leaf, [] {});
    }
    EXPECT_EQ(menu.ItemsWithoutHandler(), QStringList{QStringLiteral("选择纯色背景")});
}

TEST(StageMenuTest, HeldItemsWaitWhileADrawRuns) {
    QWidget owner;
    StageMenu menu(&owner);
    const QStringList held = {QStringLiteral("奖项设置"),         QStringLiteral("导入名单…"),
                              QStringLiteral("查看中奖结果"),     QStringLiteral("导出中奖结果"),
                              QStringLiteral("导出为Excel…"),     QStringLiteral("查看未中奖名单"),
                              QStringLiteral("当前某中奖人放弃"), QStringLiteral("软件初始化")};
    EXPECT_EQ(StageMenu::HeldDuringDraw(), held);

    bool running = true;
    // The menu keeps the callback and not its answer, so flipping the variable later is enough to
    // end the hold.
    menu.SetDrawRunning([&running] { return running; });
    QStringList ran;
    // Held items get handlers too, so their absence from the result below comes from the hold and
    // not from a missing handler.
    for (const QString& text : held + QStringList{QStringLiteral("退出"), QStringLiteral("居中")})
        menu.SetHandler(text, [&ran, text] { ran << text; });

    menu.Popup(QPoint(10, 10));
    for (const QString& text : held) EXPECT_FALSE(menu.Item(text)->isEnabled()) << text.toStdString();
    EXPECT_TRUE(menu.Item(QStringLiteral("退出"))->isEnabled());
    menu.Root()->hide();
    // Run does not go through the greyed QAction, so the hold has to work there as well.
    for (const QString& text : held) menu.Run(text);
    menu.Run(QStringLiteral("退出"));
    EXPECT_EQ(ran, QStringList{QStringLiteral("退出")});

    running = false;
    menu.Popup(QPoint(10, 10));
    for (const QString& text : held) EXPECT_TRUE(menu.Item(text)->isEnabled()) << text.toStdString();
    menu.Root()->hide();
    menu.Run(QStringLiteral("软件初始化"));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("退出"), QStringLiteral("软件初始化")}));
}

}  // namespace
}  // namespace korvani
