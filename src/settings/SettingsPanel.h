#pragma once

#include <QFrame>
#include <QPoint>
#include <QSize>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "draw/PlacesCheck.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korvani {

class FileChooser;
class MessageBox;

// What the panel changes on the stage around it. Every hook may be left empty.
struct SettingsPanelHooks {
    // Rebuilds the tier chooser 组合框1: cleared (edit text included), the non-empty names in tier
    // order, no tier chosen.
    std::function<void()> refillTierChooser;
    // Sets the text of 透明标签_奖项等级.
    std::function<void(const QString& text)> setTierHint;
    // Clears the picture of 动画框_奖品图片, sizes it (never negative) and hides it.
    std::function<void(int width, int height)> resetPrizePicture;
    // Sets the height of 超级按钮_开始 and 超级按钮_停止 (0 or 70).
    std::function<void(int height)> setButtonHeights;
    // Closes the effects window when it is open.
    std::function<void()> closeEffects;
    // Whether the main window is in windowed mode, and its size then.
    std::function<bool()> isWindowed;
    std::function<QSize()> windowSize;
    // Stores settings together (all or none) and tells whether they reached the file; when it is
    // empty the panel writes its configuration file itself. Every write of the panel goes here.
    std::function<bool(const std::vector<IniFile::Setting>&)> saveSettings;
    // The tiers' places still open against the pool, when they promise more winners than it holds.
    std::function<std::optional<PlacesShortfall>()> placesShortfall;
};

// The prize settings panel 外形框1: a frame floating over the stage, hidden until the password
// window lets the operator in. Its fields are bound to the live settings: every edit goes into the
// model at once (as GBK), so what is typed counts from then on; the save button stores them.
class SettingsPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kIndicatorPeriodMs = 300;

    SettingsPanel(SettingsModel& model, IniFile& config, std::filesystem::path appDir, MessageBox& messageBox,
                  FileChooser& fileChooser, SettingsPanelHooks hooks, QWidget* stage);
    ~SettingsPanel() override;

    // Fills every field and check box from the model (after LoadSettings). The designated winners
    // are shown as the model holds them.
    void ShowModel();

    // Shows 分组框1 and the panel, enables 按钮_保存 and makes the folder 奖品图片.
    void OpenSettingsPanel();
    // The close mark: hides the panel and disables 按钮_保存; nothing is saved.
    void CloseSettingsPanel();
    // 按钮_保存: stores every field, refreshes what derives from them, hides the panel.
    void SaveSettingsPanel();

    // The three check boxes that store their option when clicked.
    void MaskClicked(bool checked);
    void HideButtonsClicked(bool checked);
    void NoEffectsClicked(bool checked);

    // 按钮_奖项k浏览 and 按钮_奖项k浏览1, k = 1 .. 8.
    void ChoosePrizePicture(int tier);
    void ClearPrizePicture(int tier);

    // 时钟_判断有否图片: started once with the main window, runs for the whole run.
    void StartIndicatorTimer();
    void IndicatorTick();
    QTimer* IndicatorTimer() const { return m_indicatorTimer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TextBinding {
        QLineEdit* edit;
        std::string* text;
    };
    struct FlagBinding {
        QCheckBox* box;
        bool* flag;
    };

    void CreateControls();
    QLineEdit* AddEdit(const QString& name, int left, int top, int width, int height, std::string* text,
                       QWidget* parent);
    QCheckBox* AddCheckBox(const QString& name, const QString& text, int left, int top, int width, int height,
                           bool* flag);
    QLabel* AddLabel(const QString& name, const QString& text, int left, int top, int width, int height,
                     QWidget* parent);
    // Stores the settings in one go, through the hook when there is one.
    bool Save(const std::vector<IniFile::Setting>& settings);
    void BeginDrag(QMouseEvent* event);
    bool DragTo(QMouseEvent* event);
    void EndDrag(QMouseEvent* event);

    SettingsModel& m_model;
    IniFile& m_config;
    std::filesystem::path m_appDir;
    MessageBox& m_messageBox;
    FileChooser& m_fileChooser;
    SettingsPanelHooks m_hooks;

    QLabel* m_icon = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_closeMark = nullptr;
    QGroupBox* m_group = nullptr;
    QPushButton* m_saveButton = nullptr;
    std::array<QPushButton*, kTierCount> m_chooseButtons{};
    QTimer* m_indicatorTimer = nullptr;
    std::vector<TextBinding> m_textBindings;
    std::vector<FlagBinding> m_flagBindings;

    std::optional<QPoint> m_dragOffset;  // press point relative to the panel's place, while dragging
    std::optional<QSize> m_writtenWindowSize;
};

}  // namespace korvani
