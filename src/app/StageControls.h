#pragma once

#include <array>

#include "config/SettingsKeys.h"
#include "config/SettingsModel.h"

class QComboBox;
class QLabel;
class QString;
class QWidget;

namespace korvani {

class PictureBox;
class PictureButton;
class SettingsPanel;
class StageBackground;
class StageMenu;
class TransparentLabel;
class WinnerLine;

// The controls of the stage, as the main window made them, for the classes that act on them. The
// main window owns every control; the pointers stay valid for the window's lifetime.
struct StageControls {
    QWidget* window = nullptr;  // the stage itself: its size, its mode and its repaint
    TransparentLabel* mainTitle = nullptr;
    TransparentLabel* subtitle = nullptr;
    TransparentLabel* winnerLine = nullptr;
    WinnerLine* winnerRows = nullptr;  // the winner line itself, as the grid that lays out its rows
    TransparentLabel* congratulation = nullptr;
    PictureButton* startButton = nullptr;
    PictureButton* stopButton = nullptr;
    TransparentLabel* buttonHandle = nullptr;
    QComboBox* tierChooser = nullptr;
    TransparentLabel* tierHint = nullptr;
    TransparentLabel* progress = nullptr;
    PictureBox* prizePicture = nullptr;
    TransparentLabel* prizeName = nullptr;
    QLabel* unsavedMark = nullptr;  // shown while winners are not on disk
    QLabel* checkCode = nullptr;    // the code of the record's end (or of the list) for the hall
    SettingsPanel* settingsPanel = nullptr;
    StageMenu* menu = nullptr;
    StageBackground* background = nullptr;

    // The control that shows a display element.
    QWidget* ElementWidget(StageElement element) const;
    // The labels whose font the operator may choose, indexed by FontTarget.
    std::array<TransparentLabel*, 4> FontLabels() const {
        return {mainTitle, subtitle, winnerLine, congratulation};
    }
    // The label of one font target.
    TransparentLabel* FontLabel(FontTarget target) const { return FontLabels()[static_cast<size_t>(target)]; }
    // The titles and the congratulation span the window's width.
    std::array<QWidget*, 3> FullWidthLabels() const;
    // The chosen tier as the chooser shows it.
    QString ChooserText() const;
};

}  // namespace korvani
