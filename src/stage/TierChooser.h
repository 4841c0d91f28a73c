#pragma once

#include <QComboBox>

namespace korvani {

// The stage's tier chooser: a list of the named tiers that tells when its drop-down list opens.
class TierChooser final : public QComboBox {
    Q_OBJECT
public:
    explicit TierChooser(QWidget* parent);

    void showPopup() override;

Q_SIGNALS:
    // The drop-down list is open and takes the keyboard.
    void ListShown();
};

}  // namespace korvani
