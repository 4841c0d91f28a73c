#pragma once

#include <QObject>
#include <QSize>
#include <QStringList>

namespace korvani {

class Event;
struct DragRule;
struct StageControls;

// Where the stage's elements stand: the design layout scaled to the real window, the places the
// operator saved, the Ctrl-drags that move the elements and save their places, and the free part
// of the stage that the winners may use.
class LayoutEditor final : public QObject {
    Q_OBJECT
public:
    LayoutEditor(Event& event, const StageControls& controls);
    ~LayoutEditor() override;

    // Lets the operator Ctrl-drag the display elements; once, after the controls are made.
    void SetUpDrags();
    // The design layout scaled to the window, buttons centred, the tier line at the bottom edge.
    void ApplyDefaultLayout();
    // The operator's saved places, scaled from the screen they were saved on.
    void RestoreLayout();
    // Gives the winner line the part of the stage the winners may use and the sample of entries a
    // draw may roll.
    void PrepareWinnerLine();
    // Sizes the check code for the window and puts it in the first corner that meets none of the
    // picture, the buttons and the tier row; the winners keep clear of its place.
    void PlaceCheckCode();
    // A prize picture size given in pixels on the saved screen, for the current screen.
    QSize SavedPictureSize(QSize saved) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BeginDragPress(const DragRule& rule, bool moving);
    void FinishDrag(const DragRule& rule);
    QStringList RollingSample() const;
    QSize OuterSize() const;

    Event& m_event;
    const StageControls& m_controls;
};

}  // namespace korvani
