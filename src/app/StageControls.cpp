/*
 * Answers lookups on the stage's control pointers, so that callers such as the close request can
 * reach a widget by its element number.
 */
#include "app/StageControls.h"

#include <QComboBox>

#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/TransparentLabel.h"

namespace korvani {

// ShutdownFlow::CloseMainWindow casts each index below kStageElementCount to an element and reads
// x() and y() from the result unchecked, so every such element needs a case here and a control
// already set.
QWidget* StageControls::ElementWidget(StageElement element) const {
    switch (element) {
        case StageElement::MainTitle:
            return mainTitle;
        case StageElement::Subtitle:
            return subtitle;
        case StageElement::Winner:
            return winnerLine;
        case StageElement::Congratulation:
            return congratulation;
        case StageElement::TierChooser:
            return tierChooser;
        case StageElement::TierHint:
            return tierHint;
        case StageElement::Progress:
            return progress;
        case StageElement::PrizePicture:
            return prizePicture;
        case StageElement::StartButton:
            return startButton;
        case StageElement::StopButton:
            return stopButton;
        case StageElement::ButtonHandle:
            return buttonHandle;
    }
    return nullptr;
}

// The order differs from FontLabels, so don't index this array by FontTarget.
std::array<QWidget*, 3> StageControls::FullWidthLabels() const {
    return {mainTitle, congratulation, subtitle};
}

// Empty right after StageDraw::FillTierChooser, which sets the index to -1.
QString StageControls::ChooserText() const {
    return tierChooser->currentText();
}

}  // namespace korvani
