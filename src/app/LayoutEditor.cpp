#include "app/LayoutEditor.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/DesignPlaces.h"
#include "app/StageControls.h"
#include "config/DragRule.h"
#include "config/LayoutScaling.h"
#include "config/TextToNumber.h"
#include "draw/Event.h"
#include "draw/RollLayout.h"
#include "platform/GbkText.h"
#include "platform/Screen.h"
#include "settings/SettingsPanel.h"
#include "stage/ElementDrag.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"
#include "stage/WinnerLine.h"

namespace korvani {

namespace {

// How many pool entries are measured to foresee the widest entry that may roll.
constexpr size_t kRollingSampleSize = 256;
// The check code's character height as a share of the stage's height: legible from the front rows,
// small beside the winners.
constexpr double kCheckCodeShare = 0.018;
// The widest text the check code shows; its place is kept for this width whatever it shows.
constexpr char kWidestCheckCode[] = "名单校验码 0000 0000";

void PlaceScaled(QWidget* widget, const DesignRect& design, QSize window) {
    const DesignRect r = ScaleDesignRect(design, window.width(), window.height());
    widget->setGeometry(r.left, r.top, r.width, r.height);
}

void ScaleFont(QWidget* widget, int designPoints, int windowHeight) {
    QFont font = widget->font();
    font.setPointSize(ScaleDesignFontPoints(designPoints, windowHeight));
    widget->setFont(font);
}

}  // namespace

LayoutEditor::LayoutEditor(Event& event, const StageControls& controls)
    : m_event(event), m_controls(controls) {
    // The check code follows the stage's size and keeps clear of whatever moves into its corner.
    const StageControls& c = m_controls;
    for (QWidget* watched : {c.window, static_cast<QWidget*>(c.prizePicture),
                             static_cast<QWidget*>(c.prizeName), static_cast<QWidget*>(c.startButton),
                             static_cast<QWidget*>(c.stopButton), static_cast<QWidget*>(c.tierChooser),
                             static_cast<QWidget*>(c.tierHint), static_cast<QWidget*>(c.progress),
                             static_cast<QWidget*>(c.unsavedMark), static_cast<QWidget*>(c.winnerLine)}) {
        watched->installEventFilter(this);
    }
}

bool LayoutEditor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
            // The winner line's height follows its block: only its place counts.
            if (watched != m_controls.winnerLine || event->type() == QEvent::Move) PlaceCheckCode();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

LayoutEditor::~LayoutEditor() = default;

void LayoutEditor::SetUpDrags() {
    for (int i = 0; i < kStageElementCount; ++i) {
        const auto element = static_cast<StageElement>(i);
        const DragRule* rule = FindDragRule(element);
        if (rule == nullptr) continue;
        auto* drag =
            new ElementDrag(m_controls.ElementWidget(element), m_controls.ElementWidget(rule->target));
        connect(drag, &ElementDrag::LeftPressed, this,
                [this, rule](bool moving) { BeginDragPress(*rule, moving); });
        connect(drag, &ElementDrag::Dropped, this, [this, rule] { FinishDrag(*rule); });
    }
}

void LayoutEditor::BeginDragPress(const DragRule& rule, bool moving) {
    if (rule.focusFirst) m_controls.startButton->setFocus();
    if (!moving && rule.focusAfter) m_controls.startButton->setFocus();
}

void LayoutEditor::FinishDrag(const DragRule& rule) {
    const StageControls& c = m_controls;
    switch (rule.companions) {
        case DragRule::Companions::None:
            break;
        case DragRule::Companions::PrizeName:
            c.prizeName->move(c.prizePicture->x(), c.prizePicture->y() - c.prizeName->height());
            break;
        case DragRule::Companions::ButtonGroup: {
            const ButtonGroupPlaces places = PlaceButtonGroup(c.startButton->x(), c.startButton->y(),
                                                              c.startButton->width(), c.stopButton->width());
            c.buttonHandle->move(places.handleLeft, places.handleTop);
            c.stopButton->move(places.stopLeft, places.stopTop);
            break;
        }
    }

    // The places moved together are stored together.
    std::vector<std::string> numbers;
    numbers.reserve(2 * rule.saved.size());
    for (StageElement element : rule.saved) {
        const QWidget* widget = c.ElementWidget(element);
        numbers.push_back(std::to_string(widget->x()));
        numbers.push_back(std::to_string(widget->y()));
    }
    std::vector<IniFile::Setting> places;
    for (size_t i = 0; i < rule.saved.size(); ++i) {
        places.push_back({kSectionZweizhi, PlaceLeftKey(rule.saved[i]), numbers[2 * i]});
        places.push_back({kSectionZweizhi, PlaceTopKey(rule.saved[i]), numbers[2 * i + 1]});
    }
    m_event.Config().WriteSettings(places);

    for (RaisedControl control : rule.raised) {
        switch (control) {
            case RaisedControl::SettingsGroup:
                if (auto* group = c.settingsPanel->findChild<QWidget*>(QStringLiteral("分组框1")))
                    group->raise();
                break;
            case RaisedControl::TierChooser:
                c.tierChooser->raise();
                break;
            case RaisedControl::StartButton:
                c.startButton->raise();
                break;
            case RaisedControl::StopButton:
                c.stopButton->raise();
                break;
        }
    }

    if (rule.focusAfter) c.startButton->setFocus();
}

QSize LayoutEditor::OuterSize() const {
    const QRect frame = m_controls.window->frameGeometry();
    return frame.isValid() ? frame.size() : m_controls.window->size();
}

void LayoutEditor::ApplyDefaultLayout() {
    const StageControls& c = m_controls;
    const QSize outer = OuterSize();
    const int windowHeight = outer.height();

    // The design layout scaled to the window, then the default steps: buttons centred, the
    // winner line on the whole width, the chooser row at the bottom.
    PlaceScaled(c.mainTitle, kDesignMainTitle, outer);
    PlaceScaled(c.subtitle, kDesignSubtitle, outer);
    PlaceScaled(c.congratulation, kDesignCongratulation, outer);
    for (QWidget* label : c.FullWidthLabels()) label->resize(outer.width(), label->height());
    const int buttonHeight = c.startButton->height() == 0 ? 0 : -1;  // hidden buttons stay hidden
    PlaceScaled(c.startButton, kDesignButton, outer);
    PlaceScaled(c.stopButton, kDesignButton, outer);
    if (buttonHeight == 0) {
        c.startButton->resize(c.startButton->width(), 0);
        c.stopButton->resize(c.stopButton->width(), 0);
    }
    PlaceScaled(c.buttonHandle, kDesignButtonHandle, outer);
    PlaceScaled(c.winnerLine, kDesignWinnerLine, outer);
    PlaceScaled(c.tierChooser, kDesignTierChooser, outer);
    PlaceScaled(c.tierHint, kDesignTierHint, outer);
    PlaceScaled(c.progress, kDesignProgress, outer);
    PlaceScaled(c.prizeName, kDesignPrizeName, outer);
    // The picture's size is the operator's setting; only its place follows the window.
    const DesignRect picture = ScaleDesignRect(kDesignPrizePicture, outer.width(), outer.height());
    c.prizePicture->move(picture.left, picture.top);
    if (!m_event.Settings().pictureSizeSaved) c.prizePicture->resize(picture.width, picture.height);

    // Design fonts grow with the window; fonts the operator chose stay as chosen.
    const int designPoints[] = {kDesignMainTitlePoints, kDesignSubtitlePoints, kDesignWinnerPoints,
                                kDesignCongratulationPoints};
    const auto labels = c.FontLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        if (!m_event.Settings().fonts[i]) ScaleFont(labels[i], designPoints[i], windowHeight);
    }
    ScaleFont(c.tierHint, kDesignHintPoints, windowHeight);
    ScaleFont(c.progress, kDesignHintPoints, windowHeight);
    ScaleFont(c.prizeName, kDesignPrizeNamePoints, windowHeight);
    ScaleFont(c.tierChooser, kDesignChooserPoints, windowHeight);

    const int buttonLeft = static_cast<int>(std::trunc(outer.width() / 2.0 - c.startButton->width() / 2.0));
    c.startButton->move(buttonLeft, c.startButton->y());
    c.stopButton->move(static_cast<int>(std::trunc(outer.width() / 2.0 - c.stopButton->width() / 2.0)),
                       c.stopButton->y());
    c.buttonHandle->move(c.startButton->x() + c.startButton->width(), c.startButton->y());
    // The rounded corners follow the buttons' scaled size.
    c.startButton->ApplyRoundedRegion();
    c.stopButton->ApplyRoundedRegion();
    c.winnerLine->setGeometry(0, c.winnerLine->y(), outer.width(), c.winnerLine->height());
    c.congratulation->move(0, c.congratulation->y());
    c.tierChooser->move(c.tierChooser->x(), outer.height() - c.tierChooser->height() - 60);
    c.tierHint->move(c.tierHint->x(), outer.height() - c.tierHint->height() - 55);
    c.progress->move(c.progress->x(), outer.height() - c.progress->height() - 55);
}

void LayoutEditor::RestoreLayout() {
    const QWidget* stage = m_controls.window;
    const IniFile& config = m_event.Config();
    const QSize screen = StageScreenSize();
    const int32_t savedWidth =
        EffectiveSavedScreen(config.ReadSetting(kSectionWeizhi, ScreenWidthKey()), screen.width());
    const int32_t savedHeight =
        EffectiveSavedScreen(config.ReadSetting(kSectionWeizhi, ScreenHeightKey()), screen.height());

    // The elements in restore order; the button group is tested on the start button's key alone.
    constexpr StageElement kOrder[] = {
        StageElement::MainTitle,      StageElement::Subtitle,    StageElement::Winner,
        StageElement::Congratulation, StageElement::TierChooser, StageElement::Progress,
        StageElement::TierHint,       StageElement::StartButton, StageElement::PrizePicture,
    };
    const auto restore = [&](bool lefts) {
        const int32_t saved = lefts ? savedWidth : savedHeight;
        const int32_t current = lefts ? screen.width() : screen.height();
        const auto apply = [&](StageElement element) {
            QWidget* widget = m_controls.ElementWidget(element);
            const std::string& key = lefts ? PlaceLeftKey(element) : PlaceTopKey(element);
            const int32_t scaled =
                ScalePlace(TextToNumber(config.ReadSetting(kSectionZweizhi, key)), saved, current);
            // A damaged or foreign place must not lose the element: part of it stays on the stage.
            const int32_t value = lefts ? KeepReachable(scaled, widget->width(), stage->width())
                                        : KeepReachable(scaled, widget->height(), stage->height());
            widget->move(lefts ? value : widget->x(), lefts ? widget->y() : value);
        };
        for (const StageElement element : kOrder) {
            const std::string& key = lefts ? PlaceLeftKey(element) : PlaceTopKey(element);
            if (config.ReadSetting(kSectionZweizhi, key).empty()) continue;
            apply(element);
            if (element == StageElement::StartButton) {
                apply(StageElement::StopButton);
                apply(StageElement::ButtonHandle);
            }
        }
    };
    restore(true);
    restore(false);

    // A picture size set in pixels on the saved screen keeps its share of the current one.
    if (m_event.Settings().pictureSizeSaved)
        m_controls.prizePicture->resize(SavedPictureSize(m_controls.prizePicture->size()));
}

QSize LayoutEditor::SavedPictureSize(QSize saved) const {
    const IniFile& config = m_event.Config();
    const QSize screen = StageScreenSize();
    const int32_t savedWidth =
        EffectiveSavedScreen(config.ReadSetting(kSectionWeizhi, ScreenWidthKey()), screen.width());
    const int32_t savedHeight =
        EffectiveSavedScreen(config.ReadSetting(kSectionWeizhi, ScreenHeightKey()), screen.height());
    // A damaged saved size never makes the box larger than the screen.
    return {std::min(ScaleSize(saved.width(), savedWidth, screen.width()),
                     std::max(screen.width(), saved.width())),
            std::min(ScaleSize(saved.height(), savedHeight, screen.height()),
                     std::max(screen.height(), saved.height()))};
}

void LayoutEditor::PlaceCheckCode() {
    const StageControls& c = m_controls;
    QLabel* code = c.checkCode;
    const int width = c.window->width();
    const int height = c.window->height();
    QFont font = StageFont(QStringLiteral("黑体"), 12, false);
    font.setPixelSize(std::max(12, static_cast<int>(std::lround(height * kCheckCodeShare))));
    code->setFont(font);
    // The stage's own text colour, subdued.
    QColor colour = TextColour(c.subtitle);
    colour.setAlpha(170);
    SetTextColour(code, colour);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(QString::fromUtf8(kWidestCheckCode)) + 4, metrics.height());
    const int margin = std::max(6, height / 100);

    // What the code must not meet; the picture counts where it stands, shown or not, so the code
    // does not jump when a tier brings its picture.
    std::vector<QRect> taken{c.prizePicture->geometry(), c.prizeName->geometry()};
    for (const QWidget* widget :
         {static_cast<const QWidget*>(c.startButton), static_cast<const QWidget*>(c.stopButton),
          static_cast<const QWidget*>(c.tierChooser), static_cast<const QWidget*>(c.tierHint),
          static_cast<const QWidget*>(c.progress), static_cast<const QWidget*>(c.unsavedMark)}) {
        if (widget == c.unsavedMark && widget->isHidden()) continue;
        if (!widget->isHidden() && widget->height() > 0) taken.push_back(widget->geometry());
    }
    const int right = width - margin - size.width();
    const int bottom = height - margin - size.height();
    const QPoint corners[] = {{right, bottom}, {margin, bottom}, {right, margin}, {margin, margin}};
    QPoint chosen = corners[0];
    for (const QPoint& corner : corners) {
        const QRect place(corner, size);
        // The winners use the stage from their line's top down: a top corner must lie above it.
        if (corner.y() == margin && place.bottom() >= c.winnerLine->y()) continue;
        if (std::none_of(taken.begin(), taken.end(), [&](const QRect& r) { return r.intersects(place); })) {
            chosen = corner;
            break;
        }
    }
    code->setGeometry(QRect(chosen, size));
    code->setAlignment((chosen.x() == right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void LayoutEditor::PrepareWinnerLine() {
    const StageControls& c = m_controls;
    const int width = c.window->width();
    const int height = c.window->height();
    // The winners may use the stage from the line's top down to the chooser row below it, within
    // the window's width and the line's own width.
    const QRect line = c.winnerLine->geometry();
    const int margin = width / 100;  // no entry touches the screen's edge
    const int left = std::max(margin, line.left());
    const int right = std::min(width - margin, line.left() + line.width());
    int bottom = height;
    for (const QWidget* row :
         {static_cast<const QWidget*>(c.tierChooser), static_cast<const QWidget*>(c.tierHint),
          static_cast<const QWidget*>(c.progress)}) {
        if (row->isVisible() && row->y() > line.top()) bottom = std::min(bottom, row->y());
    }
    bottom -= std::max(2, height / 100);
    // The check code's corner stays clear, shown or not yet: the code may appear under a draw. A
    // code in a top corner stands above the line (PlaceCheckCode sees to that).
    const QRect code = c.checkCode->geometry();
    if (code.isValid() && code.top() > line.top() && code.top() < bottom && code.left() < right &&
        code.right() >= left)
        bottom = code.top() - std::max(2, height / 100);
    const QRect area(left, line.top(), std::max(0, right - left), std::max(0, bottom - line.top()));
    const QRect picture = c.prizePicture->isVisible() ? c.prizePicture->geometry() : QRect();
    c.winnerRows->SetFreeArea(area, LegibleFloorPixels(height), picture);
    // A single winner stands under the congratulation that names the prize.
    c.winnerRows->SetCentreAxis(c.congratulation->x() + c.congratulation->width() / 2.0);
    c.winnerRows->BeginDraw(RollingSample());
}

QStringList LayoutEditor::RollingSample() const {
    QStringList sample;
    const size_t count = m_event.Pool().Count();
    const size_t taken = std::min(count, kRollingSampleSize);
    for (size_t i = 0; i < taken; ++i) sample << FromGbk(m_event.Pool().EntryAt(i * count / taken));
    return sample;
}

}  // namespace korvani
