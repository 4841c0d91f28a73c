/*
 * A non-editable combo box that emits `ListShown` after the base class opens its list.
 */
#include "stage/TierChooser.h"

namespace korvani {

TierChooser::TierChooser(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("组合框1"));
    setEditable(false);
}

void TierChooser::showPopup() {
    QComboBox::showPopup();
    Q_EMIT ListShown();
}

}  // namespace korvani
