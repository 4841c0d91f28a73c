// The operator's hands on the stage: the pop-up menu under the right button and the Ctrl-drags
// that arrange the display elements.

#include <QComboBox>
#include <QFrame>
#include <QMouseEvent>

#include "app/MainWindow.h"
#include "config/DragRule.h"
#include "config/IniFile.h"
#include "settings/SettingsPanel.h"
#include "stage/ElementDrag.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageMenu.h"
#include "stage/TransparentLabel.h"

namespace korvani {

// Makes the menu, then wires both kinds of input: the right button of the labels and the picture
// goes to OfferMenu, and an element that has a drag rule gets its own ElementDrag. The stage's
// widgets must exist before this runs, because their pointers serve as signal senders here.
void MainWindow::SetUpStageInput() {
    m_menu = new StageMenu(this);
    connect(m_menu, &StageMenu::ItemChosen, this, &MainWindow::RunMenuCommand);

    // The buttons, the tier chooser and its caption keep the right button to themselves.
    for (TransparentLabel* label : {m_mainTitle, m_subtitle, m_winnerLine, m_congratulation, m_progress}) {
        connect(label, &TransparentLabel::Pressed, this, &MainWindow::OfferMenu);
    }
    connect(m_prizePicture, &PictureBox::Pressed, this, &MainWindow::OfferMenu);

    // The cast counts on the element values running from 0 without gaps up to kStageElementCount -
    // 1. An element without a rule is passed over and gets no drag.
    for (int i = 0; i < kStageElementCount; ++i) {
        const auto element = static_cast<StageElement>(i);
        const DragRule* rule = FindDragRule(element);
        if (rule == nullptr) continue;
        auto* drag = new ElementDrag(ElementWidget(element), ElementWidget(rule->target));
        // The lambdas keep the rule's address, not a copy, so what FindDragRule returns has to
        // outlive the drag.
        connect(drag, &ElementDrag::LeftPressed, this,
                [this, rule](bool moving) { BeginDragPress(*rule, moving); });
        connect(drag, &ElementDrag::Dropped, this, [this, rule] { FinishDrag(*rule); });
    }
}

// Values outside the enumeration give nullptr. FinishDrag uses the result untested, so an element
// listed in a rule's saved places needs its own case here.
QWidget* MainWindow::ElementWidget(StageElement element) const {
    switch (element) {
        case StageElement::MainTitle:
            return m_mainTitle;
        case StageElement::Subtitle:
            return m_subtitle;
        case StageElement::Winner:
            return m_winnerLine;
        case StageElement::Congratulation:
            return m_congratulation;
        case StageElement::TierChooser:
            return m_tierChooser;
        case StageElement::TierHint:
            return m_tierHint;
        case StageElement::Progress:
            return m_progress;
        case StageElement::PrizePicture:
            return m_prizePicture;
        case StageElement::StartButton:
            return m_startButton;
        case StageElement::StopButton:
            return m_stopButton;
        case StageElement::ButtonHandle:
            return m_buttonHandle;
    }
    return nullptr;
}

void MainWindow::OfferMenu(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) PopupMenu(event->globalPosition().toPoint());
}

void MainWindow::PopupMenu(const QPoint& globalPos) {
    // While entries roll, nothing may cover the stage or change the event under the draw.
    const bool running = m_event.DrawRunning();
    // Passing the flag in both directions at each popup also enables the items again once the draw
    // is over.
    for (const QString& item : CommandsHeldDuringDraw()) m_menu->SetDisabled(item, running);
    m_menu->Popup(globalPos);
}

// Without the childAt test, a right press on a label could open the menu twice: through OfferMenu
// and again here when the press travels up to the window.
void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that a control let through arrive here too; only the bare stage opens the menu.
    if (event->button() == Qt::RightButton && childAt(event->position().toPoint()) == nullptr) {
        PopupMenu(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

// A press that starts a move gets no focusAfter step here, because FinishDrag sets that focus at
// the drop; a plain press has no drop to wait for.
void MainWindow::BeginDragPress(const DragRule& rule, bool moving) {
    if (rule.focusFirst) m_startButton->setFocus();
    if (!moving && rule.focusAfter) m_startButton->setFocus();
}

// The order matters: companions move first, so that the coordinates read and stored afterwards are
// their final ones.
void MainWindow::FinishDrag(const DragRule& rule) {
    switch (rule.companions) {
        case DragRule::Companions::None:
            break;
        case DragRule::Companions::PrizeName:
            // The name's lower edge meets the picture's top: with the picture at y 300 and a name
            // 40 high, the name goes to y 260.
            m_prizeName->move(m_prizePicture->x(), m_prizePicture->y() - m_prizeName->height());
            break;
        case DragRule::Companions::ButtonGroup: {
            // The start button is the anchor: the handle and the stop button are placed from its
            // position and the two widths, wherever they stood before.
            const ButtonGroupPlaces places = PlaceButtonGroup(m_startButton->x(), m_startButton->y(),
                                                              m_startButton->width(), m_stopButton->width());
            m_buttonHandle->move(places.handleLeft, places.handleTop);
            m_stopButton->move(places.stopLeft, places.stopTop);
            break;
        }
    }

    // The places moved together are stored together.
    std::vector<std::string> numbers;
    // Each element takes two slots, x at 2 * i and y at 2 * i + 1, so the third element (i = 2)
    // has its numbers at 4 and 5.
    numbers.reserve(2 * rule.saved.size());
    for (StageElement element : rule.saved) {
        const QWidget* widget = ElementWidget(element);
        numbers.push_back(std::to_string(widget->x()));
        numbers.push_back(std::to_string(widget->y()));
    }
    std::vector<IniFile::Setting> places;
    for (size_t i = 0; i < rule.saved.size(); ++i) {
        places.push_back({kSectionZweizhi, PlaceLeftKey(rule.saved[i]), numbers[2 * i]});
        places.push_back({kSectionZweizhi, PlaceTopKey(rule.saved[i]), numbers[2 * i + 1]});
    }
    m_event.Config().WriteSettings(places);

    // Raising follows the rule's order, so among siblings the last one named ends on top.
    for (RaisedControl control : rule.raised) {
        switch (control) {
            case RaisedControl::SettingsGroup:
                // findChild goes by object name and gives null when the frame has no such child;
                // the step is then skipped.
                if (auto* group = m_settingsFrame->findChild<QWidget*>(QStringLiteral("分组框1")))
                    group->raise();
                break;
            case RaisedControl::TierChooser:
                m_tierChooser->raise();
                break;
            case RaisedControl::StartButton:
                m_startButton->raise();
                break;
            case RaisedControl::StopButton:
                m_stopButton->raise();
                break;
        }
    }

    if (rule.focusAfter) m_startButton->setFocus();
}

}  // namespace korvani
