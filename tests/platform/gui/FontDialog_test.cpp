#include "platform/FontDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTimer>
#include <functional>

namespace korvani {
namespace {

// Runs `act` on the modal dialog once its exec() is running.
void WhenModalOpens(std::function<void(QDialog*)> act, int triesLeft = 100) {
    QTimer::singleShot(0, qApp, [act = std::move(act), triesLeft]() mutable {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            act(modal);
        } else if (triesLeft > 0) {
            WhenModalOpens(std::move(act), triesLeft - 1);
        } else {
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
}

TEST(QtFontDialogTest, GivesTheChosenFontInPointsAndOpensWithItNextTime) {
    QtFontDialog dialog;
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    WhenModalOpens([&family](QDialog* modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("通用对话框_字体设置"));
        auto* fonts = modal->findChild<QFontDialog*>();
        ASSERT_NE(fonts, nullptr);
        QFont font(family);
        font.setPointSize(31);
        font.setUnderline(true);
        font.setStrikeOut(true);
        fonts->setCurrentFont(font);
        modal->accept();
    });
    const std::optional<FontChoice> choice = dialog.Choose();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->family, family);
    EXPECT_EQ(choice->pointSize, 31);
    EXPECT_TRUE(choice->underline);
    EXPECT_TRUE(choice->strikeOut);
    EXPECT_EQ(choice->colour, QColor(0, 0, 0));

    // Cancelled: nothing, and the dialog opened with the previous choice.
    int shownSize = 0;
    WhenModalOpens([&shownSize](QDialog* modal) {
        shownSize = modal->findChild<QFontDialog*>()->currentFont().pointSize();
        modal->reject();
    });
    EXPECT_FALSE(dialog.Choose().has_value());
    EXPECT_EQ(shownSize, 31);
}

TEST(ScriptedFontDialogTest, AnswersFromTheQueueThenCancels) {
    ScriptedFontDialog dialog;
    FontChoice choice;
    choice.pointSize = 40;
    dialog.PushAnswer(choice);
    EXPECT_EQ(dialog.Choose()->pointSize, 40);
    EXPECT_FALSE(dialog.Choose().has_value());
    EXPECT_EQ(dialog.calls, 2);
}

}  // namespace
}  // namespace korvani
