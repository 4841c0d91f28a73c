#include "app/ModalDialog.h"

#include <QDialog>
#include <QTimer>

#include "app/AppContext.h"

namespace korvani {

void RunModalDialog(const AppContext& context, QDialog& dialog, const std::function<void()>& shown) {
    if (context.runDialog) {
        context.runDialog(dialog);
        return;
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    // The first thing the dialog's own event loop does: by then the window has been shown.
    if (shown) QTimer::singleShot(0, &dialog, shown);
    dialog.exec();
}

}  // namespace korvani
