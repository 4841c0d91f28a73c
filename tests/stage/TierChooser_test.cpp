/*
 * Clicks a tier combo box on an exposed window and checks that ListShown comes once, at a moment
 * when the list is already visible.
 */
#include "stage/TierChooser.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace korvani {
namespace {

TEST(TierChooserTest, AClickOpensTheListAndTellsOnceItIsUp) {
    QWidget stage;
    stage.resize(400, 300);
    auto* chooser = new TierChooser(&stage);
    chooser->setGeometry(20, 20, 160, 30);
    chooser->addItems({QStringLiteral("特等奖"), QStringLiteral("一等奖")});
    chooser->setCurrentIndex(-1);
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));

    // Sampled inside the slot, since a check after the click could not tell whether the list came
    // up before or after the signal.
    bool listUpWhenTold = false;
    QObject::connect(chooser, &TierChooser::ListShown, chooser,
                     [&] { listUpWhenTold = chooser->view()->isVisible(); });
    QSignalSpy shown(chooser, &TierChooser::ListShown);
    QTest::mouseClick(chooser, Qt::LeftButton);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(listUpWhenTold);
    EXPECT_EQ(chooser->objectName(), QStringLiteral("组合框1"));
    chooser->hidePopup();
}

}  // namespace
}  // namespace korvani
