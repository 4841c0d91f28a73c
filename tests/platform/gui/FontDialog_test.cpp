/*
 * Drives QtFontDialog through its real modal window, and ScriptedFontDialog through its queued
 * answers. Choose returns only after the modal is closed, so each Qt test first queues a callback
 * with WhenModalOpens and then calls Choose. The dialog's own event loop runs that callback, which
 * reads or edits the font and accepts or rejects. The test then checks the returned choice.
 */
#include "platform/FontDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace korvani {
namespace {

// Runs `act` on the modal dialog once its exec() is running.
void WhenModalOpens(std::function<void(QDialog*)> act, int triesLeft = 100) {
    // The zero timer fires on the next turn of whichever event loop is running, so a look made too
    // early queues another. With the default of 100 that is at most 101 looks before the failure
    // is reported.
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

TEST(QtFontDialogTest, OpensAtThePresetAndGivesTheChosenFontInPoints) {
    QtFontDialog dialog;
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    FontChoice preset;
    preset.family = family;
    preset.pointSize = 23;
    preset.colour = QColor(255, 255, 0);

    // The operator changes the size only: the preset's family, weight and colour come back.
    int shownSize = 0;
    // Must be queued before Choose, which blocks. The reference captures hold because the test's
    // locals outlive that call.
    WhenModalOpens([&](QDialog* modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("通用对话框_字体设置"));
        auto* fonts = modal->findChild<QFontDialog*>();
        ASSERT_NE(fonts, nullptr);
        // Read before the edit below, so it shows the size the dialog opened with.
        shownSize = fonts->currentFont().pointSize();
        QFont font = fonts->currentFont();
        font.setPointSize(31);
        font.setUnderline(true);
        font.setStrikeOut(true);
        fonts->setCurrentFont(font);
        modal->accept();
    });
    const std::optional<FontChoice> choice = dialog.Choose(preset);
    EXPECT_EQ(shownSize, 23);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->family, family);
    EXPECT_EQ(choice->pointSize, 31);
    EXPECT_TRUE(choice->underline);
    EXPECT_TRUE(choice->strikeOut);
    // The callback never touches the colour, so yellow has to come from the preset.
    EXPECT_EQ(choice->colour, QColor(255, 255, 0));

    // Cancelled: nothing, and the next use opens at its own preset, not at the last choice.
    preset.pointSize = 17;
    WhenModalOpens([&shownSize](QDialog* modal) {
        shownSize = modal->findChild<QFontDialog*>()->currentFont().pointSize();
        modal->reject();
    });
    EXPECT_FALSE(dialog.Choose(preset).has_value());
    EXPECT_EQ(shownSize, 17);
}

TEST(QtFontDialogTest, AFaceWithoutABoldStyleKeepsItsEmboldenedWeight) {
    QString plain;
    for (const QString& family : QFontDatabase::families()) {
        const QStringList styles = QFontDatabase::styles(family);
        // The empty check matters: none_of is true for an empty list, so a family without any
        // styles would pass as one without bold.
        if (!styles.isEmpty() && std::none_of(styles.begin(), styles.end(), [&family](const QString& style) {
                return QFontDatabase::bold(family, style);
            })) {
            plain = family;
            break;
        }
    }
    if (plain.isEmpty()) GTEST_SKIP() << "every installed face has a bold style";
    QtFontDialog dialog;
    FontChoice preset;
    preset.family = plain;
    preset.pointSize = 20;
    preset.bold = true;
    // Edits the font the dialog shows instead of building a new one, so only the size changes from
    // 20 to 26 and the bold weight has to survive the round trip.
    WhenModalOpens([](QDialog* modal) {
        auto* fonts = modal->findChild<QFontDialog*>();
        QFont font = fonts->currentFont();
        font.setPointSize(26);
        fonts->setCurrentFont(font);
        modal->accept();
    });
    const std::optional<FontChoice> choice = dialog.Choose(preset);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->family, plain);
    EXPECT_EQ(choice->pointSize, 26);
    EXPECT_TRUE(choice->bold);
}

TEST(ScriptedFontDialogTest, AnswersFromTheQueueThenCancelsAndKeepsThePresets) {
    ScriptedFontDialog dialog;
    FontChoice choice;
    choice.pointSize = 40;
    dialog.PushAnswer(choice);
    FontChoice preset;
    preset.pointSize = 9;
    // One answer is queued, so this first call has a value to dereference; the second finds the
    // queue empty and counts as cancelled.
    EXPECT_EQ(dialog.Choose(preset)->pointSize, 40);
    preset.pointSize = 10;
    EXPECT_FALSE(dialog.Choose(preset).has_value());
    EXPECT_EQ(dialog.calls, 2);
    // Stops the test before the indexing below if a preset is missing. The cancelled call records
    // its preset too.
    ASSERT_EQ(dialog.presets.size(), 2u);
    EXPECT_EQ(dialog.presets[0].pointSize, 9);
    EXPECT_EQ(dialog.presets[1].pointSize, 10);
}

}  // namespace
}  // namespace korvani
