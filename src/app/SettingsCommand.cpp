/*
 * Opens the prize settings behind the password window and supplies the callbacks through which the
 * settings panel reaches the stage and the event. The panel thus needs to know neither: its
 * changes go through the hooks to the stage's controls, the draw or the event's single save path.
 */
#include "app/SettingsCommand.h"

#include <vector>

#include "app/AppContext.h"
#include "app/LayoutEditor.h"
#include "app/ModalDialog.h"
#include "app/StageControls.h"
#include "app/StageDraw.h"
#include "draw/Event.h"
#include "draw/PlacesCheck.h"
#include "platform/DialogOwner.h"
#include "settings/PasswordDialog.h"
#include "settings/SettingsPanel.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/TransparentLabel.h"

namespace korvani {

// Keeps references only, so everything passed in must outlive this object and the hooks it hands
// out.
SettingsCommand::SettingsCommand(Event& event, const AppContext& context, const StageControls& controls,
                                 StageDraw& draw, LayoutEditor& layout)
    : m_event(event), m_context(context), m_controls(controls), m_draw(draw), m_layout(layout) {}

// Returns when the password window has closed. The panel is opened from the callback given to that
// window, not after the modal run.
void SettingsCommand::OpenSettings() {
    PasswordDialog dialog(
        m_event.Config(), *m_context.messageBox, *m_context.inputBox,
        [this] {
            m_controls.settingsPanel->OpenSettingsPanel();
            Q_EMIT PanelShown();
        },
        DialogParent(m_controls.window));
    RunModalDialog(m_context, dialog, [this, &dialog] { Q_EMIT DialogShown(dialog.windowTitle()); });
}

SettingsPanelHooks SettingsCommand::PanelHooks() {
    // The lambdas capturing c refer to the StageControls object itself, not to this local name, so
    // they stay valid after the return.
    const StageControls& c = m_controls;
    SettingsPanelHooks hooks;
    hooks.refillTierChooser = [this] { m_draw.FillTierChooser(); };
    hooks.setTierHint = [&c](const QString& text) { c.tierHint->setText(text); };
    // The size is typed in pixels of the screen the places were saved on, as the start reads it.
    hooks.resetPrizePicture = [this, &c](int width, int height) {
        c.prizePicture->ClearPicture();
        // Converts the typed size to the present stage before resizing; using it raw would give a
        // wrong size wherever the two scales differ.
        c.prizePicture->resize(m_layout.SavedPictureSize(QSize(width, height)));
        c.prizePicture->hide();
    };
    hooks.setButtonHeights = [&c](int height) {
        // Only the height changes: a button of 120 by 40 given 50 becomes 120 by 50.
        c.startButton->resize(c.startButton->width(), height);
        c.stopButton->resize(c.stopButton->width(), height);
    };
    hooks.closeEffects = [this] { m_draw.FinishCelebration(); };
    // The panel's saves are the event's: one write of the whole settings file.
    hooks.saveSettings = [this](const std::vector<IniFile::Setting>& settings) {
        // SaveSettings returns a problem or nothing, so the test is turned round: true tells the
        // panel that the save succeeded.
        return !m_event.SaveSettings(settings).has_value();
    };
    hooks.placesShortfall = [this] {
        // Settings, state and pool size are read at each call, so the check follows changes made
        // since the hooks were built.
        return FindPlacesShortfall(m_event.Settings(), m_event.State(), m_event.Pool().Count());
    };
    hooks.isWindowed = [this] { return m_event.Settings().windowMode == WindowMode::Windowed; };
    hooks.windowSize = [&c] { return c.window->size(); };
    return hooks;
}

}  // namespace korvani
