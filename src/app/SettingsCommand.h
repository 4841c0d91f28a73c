#pragma once

#include <QObject>

namespace korvani {

class Event;
class LayoutEditor;
class StageDraw;
struct AppContext;
struct SettingsPanelHooks;
struct StageControls;

// "奖项设置": the prize settings panel behind the settings password, and what the panel changes on
// the stage when the operator saves.
class SettingsCommand final : public QObject {
    Q_OBJECT
public:
    SettingsCommand(Event& event, const AppContext& context, const StageControls& controls, StageDraw& draw,
                    LayoutEditor& layout);

    void OpenSettings();
    // What the settings panel may do to the stage.
    SettingsPanelHooks PanelHooks();

Q_SIGNALS:
    // The password window is up and takes input.
    void DialogShown(const QString& title);
    // The right password opened the settings panel.
    void PanelShown();

private:
    Event& m_event;
    const AppContext& m_context;
    const StageControls& m_controls;
    StageDraw& m_draw;
    LayoutEditor& m_layout;
};

}  // namespace korvani
