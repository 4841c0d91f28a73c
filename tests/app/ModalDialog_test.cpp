/*
 * Checks RunModalDialog on both of its paths. With a context left as constructed, the dialog
 * really runs modally and the callback comes while it is up; the callback also closes it, which
 * lets the call return. With `runDialog` set, the test's function gets the dialog instead and the
 * callback stays silent.
 */
#include "app/ModalDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/AppContext.h"

namespace korvani {
namespace {

TEST(RunModalDialogTest, TellsOnceTheRealDialogIsUpAndReturnsWhenItCloses) {
    AppContext context;
    QDialog dialog;
    // Should `shown` never come, the dialog still closes and the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&dialog] {
        ADD_FAILURE() << "the dialog was never said to be up";
        dialog.reject();
    });
    guard.start(30000);

    int told = 0;
    bool upWhenTold = false;
    RunModalDialog(context, dialog, [&] {
        ++told;
        upWhenTold = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        dialog.accept();
    });
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(upWhenTold);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(RunModalDialogTest, ADialogATestDrivesIsNeitherShownNorToldAsUp) {
    AppContext context;
    int driven = 0;
    context.runDialog = [&driven](QDialog& dialog) {
        ++driven;
        EXPECT_FALSE(dialog.isVisible());
        dialog.accept();
    };
    QDialog dialog;
    bool told = false;
    RunModalDialog(context, dialog, [&told] { told = true; });
    // A notice posted to the event loop, rather than made directly, would arrive here, so `told`
    // is checked only after it had its chance.
    QCoreApplication::processEvents();
    EXPECT_EQ(driven, 1);
    EXPECT_FALSE(told);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace korvani
