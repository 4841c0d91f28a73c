/*
 * Builds the draggable panel on the stage in which the draw settings are edited, and carries the
 * edits to the model, the settings file and the stage. Each field or box is bound to a variable of
 * the model and changes it at once; the save button and three of the check boxes write to the file
 * through Save. Changes to the stage go through hooks that are tested before they are called, so
 * they may be empty. The panel starts hidden until OpenSettingsPanel, and its periodic work begins
 * only with StartIndicatorTimer.
 */
#include "settings/SettingsPanel.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "config/IniFile.h"
#include "config/SettingsKeys.h"
#include "config/TextToNumber.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/FileIo.h"
#include "platform/GbkText.h"
#include "settings/PrizePictures.h"
#include "stage/StageStyle.h"
#include "platform/QtPath.h"

namespace korvani {

namespace {

constexpr int kPanelLeft = 16;
constexpr int kPanelTop = 144;
constexpr int kPanelWidth = 347;
constexpr int kPanelHeight = 452;
constexpr int kGroupWidth = 342;
constexpr int kGroupHeight = 428;

// Tops of the eight tier rows inside the group, and of a ninth row below them where the
// designated winners of tier 8 sit (each tier's designated winners lie one row lower).
constexpr std::array<int, kTierCount + 1> kRowTops{28, 53, 78, 102, 126, 150, 174, 198, 222};
// All three lie beyond kGroupWidth (342), the group's right edge, so the group clips these fields.
constexpr std::array<int, 3> kDesignatedLefts{374, 448, 521};

constexpr int kButtonHeight = 70;
// The part of the panel that stays inside the stage while it is dragged, so it can always be
// taken back.
constexpr int kKeptVisibleWidth = 40;
constexpr int kKeptVisibleHeight = 20;

// Builds an object name from UTF-8 pieces: "按钮_奖项", 3 and "浏览" give 按钮_奖项3浏览.
QString TierText(const char* prefix, int tier, const char* suffix = "") {
    return QString::fromUtf8(prefix) + QString::number(tier) + QString::fromUtf8(suffix);
}

// The panel's icon: a small wrapped prize.
QPixmap PanelIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 0, 0), 1));
    painter.setBrush(QColor(210, 30, 30));
    painter.drawRoundedRect(QRectF(1.5, 5.5, 13, 9), 1.5, 1.5);
    painter.setPen(Qt::NoPen);
    // Painted after the red box, because the yellow ribbon and bow must cover it.
    painter.setBrush(QColor(250, 200, 40));
    painter.drawRect(QRectF(7, 5.5, 2, 9));
    painter.drawRect(QRectF(1.5, 8.5, 13, 2));
    painter.drawEllipse(QRectF(3.5, 1.5, 4.5, 4));
    painter.drawEllipse(QRectF(8, 1.5, 4.5, 4));
    return pixmap;
}

// The message after a save: done, or not stored, with the cause when it is one the operator can
// act on.
QString SaveResultText(bool written, FileError cause) {
    if (written) return QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！");
    // None and Other have no message of their own and take the general text at the end.
    switch (cause) {
        case FileError::DiskFull:
            return QStringLiteral("磁盘已满，设置未能保存到配置文件，仅本次运行有效。");
        case FileError::NoAccess:
            return QStringLiteral("没有写入权限，设置未能保存到配置文件，仅本次运行有效。");
        case FileError::None:
        case FileError::Other:
            break;
    }
    return QStringLiteral("设置未能全部保存到配置文件！本次运行仍使用所填内容，重新启动后将丢失。");
}

// The places the tiers still promise against what the pool holds, tier by tier.
QString PlacesShortfallText(const PlacesShortfall& shortfall) {
    // Made signed before it is subtracted. With 50 places and a pool of 30, the first line reports
    // 50, 30 and a lack of 20.
    const int64_t pool = static_cast<int64_t>(shortfall.pool);
    QString text = QStringLiteral("各奖项还要从抽奖名单中抽出%1名，但名单里只剩%2人，少%3人。\n\n")
                       .arg(shortfall.places)
                       .arg(pool)
                       .arg(shortfall.places - pool);
    for (const TierPlaces& tier : shortfall.tiers) {
        text += QStringLiteral("%1：名额%2，已抽%3，还要抽%4名\n")
                    .arg(FromGbk(tier.name))
                    .arg(tier.quota)
                    .arg(tier.drawn)
                    .arg(tier.fromPool);
    }
    text += QStringLiteral("\n设置已保存。名单抽完后，后面的奖项将抽不出中奖人，请核对各奖项的名额。");
    return text;
}

}  // namespace

SettingsPanel::SettingsPanel(SettingsModel& model, IniFile& config, std::filesystem::path appDir,
                             MessageBox& messageBox, FileChooser& fileChooser, SettingsPanelHooks hooks,
                             QWidget* stage)
    : QFrame(stage),
      m_model(model),
      m_config(config),
      m_appDir(std::move(appDir)),
      m_messageBox(messageBox),
      m_fileChooser(fileChooser),
      m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("外形框1"));
    setGeometry(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without a filled background the stage would show through between the controls.
    setAutoFillBackground(true);
    setFont(StageFont(QStringLiteral("宋体"), 9, false));
    CreateControls();
    // Hidden explicitly, so showing the stage does not show the panel with it.
    hide();
}

SettingsPanel::~SettingsPanel() = default;

QLabel* SettingsPanel::AddLabel(const QString& name, const QString& text, int left, int top, int width,
                                int height, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Keeps the text literal; by default a label guesses whether its text is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, width, height);
    return label;
}

// `text` is kept as a plain pointer by the connection and the binding, so the variable must
// outlive the panel and stay at its address. The field holds Unicode and the model GBK bytes,
// hence a conversion in each direction.
QLineEdit* SettingsPanel::AddEdit(const QString& name, int left, int top, int width, int height,
                                  std::string* text, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(left, top, width, height);
    edit->setText(FromGbk(*text));
    // What is typed counts at once; the file copy waits for the save button.
    connect(edit, &QLineEdit::textEdited, this, [text](const QString& typed) { *text = ToGbk(typed); });
    m_textBindings.push_back({edit, text});
    return edit;
}

QCheckBox* SettingsPanel::AddCheckBox(const QString& name, const QString& text, int left, int top, int width,
                                      int height, bool* flag) {
    auto* box = new QCheckBox(text, m_group);
    box->setObjectName(name);
    box->setGeometry(left, top, width, height);
    box->setChecked(*flag);
    // toggled also fires for setChecked, so the flag follows changes made by code as well as by
    // the operator.
    connect(box, &QCheckBox::toggled, this, [flag](bool checked) { *flag = checked; });
    m_flagBindings.push_back({box, flag});
    return box;
}

void SettingsPanel::CreateControls() {
    m_icon = AddLabel(QStringLiteral("图片框1"), QString(), 4, 3, 16, 16, this);
    m_icon->setPixmap(PanelIcon());
    m_caption = AddLabel(QStringLiteral("透明标签2"), QStringLiteral("● 奖项设置"), 6, -1, 140, 21, this);
    m_caption->setIndent(18);  // the text starts beside the icon
    m_closeMark = AddLabel(QStringLiteral("标签8"), QStringLiteral("メ"), 323, 3, 20, 17, this);
    m_closeMark->setAlignment(Qt::AlignCenter);
    m_closeMark->setCursor(Qt::PointingHandCursor);
    // The panel watches these labels' events: the icon and caption drag it, the mark closes it.
    for (QLabel* label : {m_icon, m_caption, m_closeMark}) label->installEventFilter(this);

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("分组框1"));
    m_group->setGeometry(2, 20, kGroupWidth, kGroupHeight);
    QWidget* group = m_group;

    AddLabel(QStringLiteral("标签10"), QStringLiteral("  奖项    名额  一次抽几名  滚动列数    奖品图片"), 13,
             8, 325, 18, group);
    // Beyond the group's right edge: clipped, so never seen.
    AddLabel(QStringLiteral("标签3"), QStringLiteral("指定中奖人,每奖项可指定3人"), 392, 16, 200, 14, group);

    for (int k = 1; k <= kTierCount; ++k) {
        // Tiers are numbered from 1 in object names and handlers, while the arrays start at 0.
        TierFields& tier = m_model.tiers[static_cast<size_t>(k - 1)];
        const int top = kRowTops[static_cast<size_t>(k - 1)];
        AddEdit(TierText("编辑框_奖项", k), 9, top, 50, 20, &tier.name, group);
        AddEdit(TierText("编辑框_奖项人数", k), 72, top, 30, 20, &tier.quota, group);
        AddEdit(TierText("编辑框_一次抽", k), 120, top, 40, 20, &tier.perDraw, group);
        AddEdit(TierText("编辑框_列数", k), 182, top, 40, 20, &tier.columns, group);

        auto* choose = new QPushButton(QStringLiteral("《"), group);
        choose->setObjectName(TierText("按钮_奖项", k, "浏览"));
        choose->setGeometry(235, top, 40, 20);
        // k is captured by value, as the loop variable is gone by the time of a click.
        connect(choose, &QPushButton::clicked, this, [this, k] { ChoosePrizePicture(k); });
        m_chooseButtons[static_cast<size_t>(k - 1)] = choose;

        auto* clear = new QPushButton(QStringLiteral("清除图片"), group);
        clear->setObjectName(TierText("按钮_奖项", k, "浏览1"));
        clear->setGeometry(277, top, 57, 20);
        connect(clear, &QPushButton::clicked, this, [this, k] { ClearPrizePicture(k); });

        // 编辑框_中奖人k, 编辑框_中奖人kk, 编辑框_中奖人kkk
        QString digits;
        // `digits` grows by one k per field: tier 2 gets the endings 2, 22 and 222, all in the row
        // at kRowTops[2].
        for (size_t i = 0; i < kDesignatedLefts.size(); ++i) {
            digits += QString::number(k);
            AddEdit(QStringLiteral("编辑框_中奖人") + digits, kDesignatedLefts[i],
                    kRowTops[static_cast<size_t>(k)], 70, 20, &tier.designated[i], group);
        }
    }

    AddLabel(QStringLiteral("标签6"), QStringLiteral("奖品图片框显示大小(像素：宽x高)："), 12, 223, 220, 20,
             group);
    AddEdit(QStringLiteral("编辑框_奖品图片宽"), 234, 223, 28, 20, &m_model.pictureWidth, group);
    AddLabel(QStringLiteral("标签7"), QStringLiteral("×"), 263, 223, 18, 20, group)
        ->setAlignment(Qt::AlignCenter);
    AddEdit(QStringLiteral("编辑框_奖品图片高"), 282, 223, 28, 20, &m_model.pictureHeight, group);

    AddLabel(QStringLiteral("标签9"), QStringLiteral("抽奖时屏幕号码滚动速度(默认30毫秒):"), 12, 245, 220, 20,
             group);
    AddEdit(QStringLiteral("编辑框_滚动速度"), 234, 245, 53, 20, &m_model.rollSpeed, group);

    QCheckBox* noEffects = AddCheckBox(QStringLiteral("选择框_禁用特效"),
                                       QStringLiteral("禁用特效(停止滚动后播放特效烟花：       秒)"), 8, 268,
                                       318, 15, &m_model.noEffects);
    // Stands in the gap of the check box's text, so it is made after it.
    AddEdit(QStringLiteral("编辑框_烟花时间"), 226, 265, 30, 20, &m_model.fireworksSeconds, group);
    AddCheckBox(QStringLiteral("选择框_是否允许重复抽奖"),
                QStringLiteral("允许重复抽奖(勾选后，允许号码参与重复抽奖)"), 8, 289, 326, 17,
                &m_model.allowRepeat);
    QCheckBox* hideButtons = AddCheckBox(QStringLiteral("选择框_不显示按钮"),
                                         QStringLiteral("不显示开始按钮(勾选后，界面不再显示抽奖按钮)"), 8,
                                         309, 326, 17, &m_model.hideButtons);

    AddEdit(QStringLiteral("编辑框_自动停止"), 8, 326, 36, 18, &m_model.autoStopSeconds, group);
    AddLabel(QStringLiteral("标签1"), QStringLiteral("秒后自动停止滚动(默认0，点击按钮后停止滚动)"), 46, 326,
             290, 18, group);

    QCheckBox* mask = AddCheckBox(QStringLiteral("选择框_屏蔽"), QStringLiteral("启用号码用*号隐藏"), 8, 349,
                                  138, 18, &m_model.maskOn);
    AddEdit(QStringLiteral("编辑框_屏蔽左"), 148, 349, 28, 18, &m_model.maskFrom, group);
    AddLabel(QStringLiteral("标签2"), QStringLiteral("到"), 177, 349, 15, 18, group);
    AddEdit(QStringLiteral("编辑框_屏蔽右"), 193, 349, 26, 18, &m_model.maskTo, group);
    AddLabel(QStringLiteral("标签4"), QStringLiteral("位用"), 220, 349, 23, 18, group);
    AddEdit(QStringLiteral("编辑框_屏蔽字符"), 243, 349, 50, 18, &m_model.maskText, group);
    AddLabel(QStringLiteral("标签5"), QStringLiteral("隐藏"), 295, 349, 30, 18, group);

    // One label spans the row; the two fields made after it stand in the gaps of its text and are
    // drawn above it.
    AddLabel(QStringLiteral("标签11"), QStringLiteral("中奖提示：           抽奖等级提示："), 11, 368, 320,
             18, group);
    AddEdit(QStringLiteral("编辑框_中奖提示"), 70, 368, 54, 18, &m_model.winnerPrefix, group);
    AddEdit(QStringLiteral("编辑框_抽奖等级提示"), 224, 368, 102, 18, &m_model.tierHint, group);

    m_saveButton = new QPushButton(QStringLiteral("保存"), group);
    m_saveButton->setObjectName(QStringLiteral("按钮_保存"));
    m_saveButton->setGeometry(123, 389, 128, 32);
    // Enabled by OpenSettingsPanel and disabled again when the panel closes.
    m_saveButton->setEnabled(false);

    // Only set up here. Once started it goes on ticking while the panel is hidden, so pictures and
    // window size are followed then too.
    m_indicatorTimer = new QTimer(group);
    m_indicatorTimer->setObjectName(QStringLiteral("时钟_判断有否图片"));
    m_indicatorTimer->setInterval(kIndicatorPeriodMs);

    connect(m_saveButton, &QPushButton::clicked, this, &SettingsPanel::SaveSettingsPanel);
    // clicked fires when a box is activated, not for setChecked, so ShowModel can refresh the
    // boxes without writing to the file. It comes after toggled, so the bound flag is already new
    // when a handler runs.
    connect(mask, &QCheckBox::clicked, this, &SettingsPanel::MaskClicked);
    connect(hideButtons, &QCheckBox::clicked, this, &SettingsPanel::HideButtonsClicked);
    connect(noEffects, &QCheckBox::clicked, this, &SettingsPanel::NoEffectsClicked);
    connect(m_indicatorTimer, &QTimer::timeout, this, &SettingsPanel::IndicatorTick);
}

// Brings the controls in line with a model that was changed elsewhere. setText does not fire
// textEdited, so refreshing a field does not send its text back through the GBK conversion; a box
// at most writes back the value it was just given.
void SettingsPanel::ShowModel() {
    for (const TextBinding& binding : m_textBindings) binding.edit->setText(FromGbk(*binding.text));
    for (const FlagBinding& binding : m_flagBindings) binding.box->setChecked(*binding.flag);
}

// The hook, when set, replaces the direct write, and its answer then decides whether the save
// counts as done.
bool SettingsPanel::Save(const std::vector<IniFile::Setting>& settings) {
    if (m_hooks.saveSettings) return m_hooks.saveSettings(settings);
    return m_config.WriteSettings(settings);
}

void SettingsPanel::OpenSettingsPanel() {
    m_group->show();
    show();
    raise();
    m_saveButton->setEnabled(true);
    std::error_code error;
    // A failure is ignored here, as CopyPrizePicture tries to make the folder again when it is
    // needed.
    std::filesystem::create_directories(PrizePictureFolder(m_appDir), error);
}

void SettingsPanel::CloseSettingsPanel() {
    // A drag under way ends with the panel; a stale offset could otherwise move it after the next
    // opening.
    m_dragOffset.reset();
    hide();
    m_saveButton->setEnabled(false);
}

// Keeps a fixed order: write the file, update the stage, close the panel, set the rolling delay,
// then report. The stage and the delay follow the model even when the write failed, which is what
// the message then tells. The mask, effects and hidden-button settings are not in this list; their
// click handlers write them, the mask range and text together with the mask box.
void SettingsPanel::SaveSettingsPanel() {
    const auto tier = [this](int k) -> const TierFields& {
        return m_model.tiers[static_cast<size_t>(k - 1)];
    };
    const auto hint = [](const std::string& text) {
        // An empty hint goes to the file as kNullText, while the model keeps the empty text.
        return text.empty() ? kNullText : std::string_view(text);
    };
    std::vector<IniFile::Setting> settings;
    const auto add = [&settings](std::string_view key, std::string_view value) {
        settings.push_back({kSectionZbt, key, value});
    };

    // The keys in the order the file has always had them; they reach the file together.
    add(AutoStopKey(), m_model.autoStopSeconds);
    for (int k = 1; k <= kTierCount; ++k) add(TierQuotaKey(k), tier(k).quota);
    add(RollSpeedKey(), m_model.rollSpeed);
    for (int k = 1; k <= kTierCount; ++k) add(TierNameKey(k), tier(k).name);
    for (int k = 1; k <= kTierCount; ++k) add(TierPerDrawKey(k), tier(k).perDraw);
    add(AllowRepeatKey(), FlagText(m_model.allowRepeat));
    add(PictureWidthKey(), m_model.pictureWidth);
    add(PictureHeightKey(), m_model.pictureHeight);
    for (int k = 1; k <= kTierCount; ++k) add(ColumnsKey(k), tier(k).columns);
    add(FireworksKey(), m_model.fireworksSeconds);
    add(WinnerPrefixKey(), hint(m_model.winnerPrefix));
    add(TierHintKey(), hint(m_model.tierHint));
    const bool written = Save(settings);
    // Asked for straight after the write, before hooks and messages that might touch other files.
    const FileError cause = written ? FileError::None : LastFileError();

    // The stage follows: the tier hint, the chooser, the picture box; then the panel closes and
    // the new rolling speed counts from the next draw.
    if (m_hooks.setTierHint) m_hooks.setTierHint(FromGbk(m_model.tierHint));
    if (m_hooks.refillTierChooser) m_hooks.refillTierChooser();
    if (m_hooks.resetPrizePicture) {
        // The fields hold free text, so the numbers are limited to what a Qt widget can take: -5
        // becomes 0, and nothing passes QWIDGETSIZE_MAX.
        m_hooks.resetPrizePicture(std::clamp(TextToInt(m_model.pictureWidth), 0, QWIDGETSIZE_MAX),
                                  std::clamp(TextToInt(m_model.pictureHeight), 0, QWIDGETSIZE_MAX));
    }
    CloseSettingsPanel();
    // Typing in the field changes only the text; the number is taken over here, at a save.
    m_model.rollDelay = TextToInt(m_model.rollSpeed);
    // A save that did not reach the file is not passed off as done: the fields still count for
    // this run, but the next start would not see them.
    m_messageBox.Show(SaveResultText(written, cause), QStringLiteral("信息："), MessageBox::Buttons::Ok,
                      MessageBox::Icon::None, MessageBox::Answer::Ok);
    // Saved all the same: the operator may still mean to import a longer list.
    if (m_hooks.placesShortfall) {
        // Asked after the save message has been answered; an empty result means no second message.
        if (const std::optional<PlacesShortfall> shortfall = m_hooks.placesShortfall()) {
            m_messageBox.Show(PlacesShortfallText(*shortfall), QStringLiteral("名额多于抽奖名单人数"),
                              MessageBox::Buttons::Ok, MessageBox::Icon::Warning, MessageBox::Answer::Ok);
        }
    }
}

// Stores the flag together with the range and the replacement text as they stand in the model now,
// so the four keys reach the file as one set. The result of the write is not reported.
void SettingsPanel::MaskClicked(bool checked) {
    m_model.maskOn = checked;
    Save({{kSectionZbt, MaskOnKey(), FlagText(checked)},
          {kSectionZbt, MaskFromKey(), m_model.maskFrom},
          {kSectionZbt, MaskToKey(), m_model.maskTo},
          {kSectionZbt, MaskTextKey(), m_model.maskText}});
}

void SettingsPanel::HideButtonsClicked(bool checked) {
    m_model.hideButtons = checked;
    // Height 0 leaves nothing of the buttons to see or press, and kButtonHeight brings them back.
    // The stage changes before the write and whatever its result.
    if (m_hooks.setButtonHeights) m_hooks.setButtonHeights(checked ? 0 : kButtonHeight);
    Save({{kSectionZbt, HideButtonsKey(), FlagText(checked)}});
}

void SettingsPanel::NoEffectsClicked(bool checked) {
    m_model.noEffects = checked;
    Save({{kSectionZbt, NoEffectsKey(), FlagText(checked)}});
    // Called for both states of the box, not only when the effects are turned off.
    if (m_hooks.closeEffects) m_hooks.closeEffects();
}

void SettingsPanel::ChoosePrizePicture(int tier) {
    // A tier outside 1 .. kTierCount would name a file that no row shows, so it is dropped.
    if (tier < 1 || tier > kTierCount) return;
    const std::optional<QString> chosen = m_fileChooser.ChooseFileToOpen(QStringLiteral("图形文件(*.jpg)"));
    // A cancelled choice leaves the current picture alone.
    if (!chosen || chosen->isEmpty()) return;
    // A failed copy is not reported: the caption shows whether the tier has a picture.
    CopyPrizePicture(PathFromQString(*chosen), m_appDir, tier);
    // Updates the caption at once instead of at the next tick.
    IndicatorTick();
}

void SettingsPanel::ClearPrizePicture(int tier) {
    if (tier < 1 || tier > kTierCount) return;
    // The namespace is spelled out because the member of the same name hides the free function.
    korvani::ClearPrizePicture(m_appDir, tier);
    IndicatorTick();
}

void SettingsPanel::StartIndicatorTimer() {
    m_indicatorTimer->start();
}

// Does three jobs: the captions of the tier buttons, the panel's place above its siblings, and the
// stored window size. The picture handlers call it as well as the timer, so each job first
// compares and acts only on a difference.
void SettingsPanel::IndicatorTick() {
    // Whether each tier has a picture, whoever made or removed the file.
    for (int k = 1; k <= kTierCount; ++k) {
        const QString caption =
            HasPrizePicture(m_appDir, k) ? QStringLiteral("《有") : QStringLiteral("《无");
        QPushButton* button = m_chooseButtons[static_cast<size_t>(k - 1)];
        if (button->text() != caption) button->setText(caption);
    }

    // The open panel stays above the display elements.
    if (!isHidden() && parentWidget() != nullptr) {
        // Qt keeps child widgets in stacking order with the topmost last, so the search starts
        // from the back and skips children that are not widgets, such as timers. Raising only when
        // another widget is on top avoids restacking at every tick.
        const QObjectList& siblings = parentWidget()->children();
        const auto top = std::find_if(siblings.rbegin(), siblings.rend(),
                                      [](const QObject* object) { return object->isWidgetType(); });
        if (top != siblings.rend() && *top != this) raise();
    }

    // The window size in windowed mode, written only when it changed since the last write.
    if (!m_hooks.isWindowed || !m_hooks.windowSize || !m_hooks.isWindowed()) return;
    const QSize size = m_hooks.windowSize();
    if (m_writtenWindowSize == size) return;
    const std::string width = std::to_string(size.width());
    const std::string height = std::to_string(size.height());
    if (Save({{kSectionWeizhi, WindowWidthKey(), width}, {kSectionWeizhi, WindowHeightKey(), height}})) {
        m_writtenWindowSize = size;
    } else {
        // Forgets the last size after a failed write. If 800 x 600 was stored, 1024 x 768 failed
        // and the window goes back to 800 x 600, that size is written again rather than taken as
        // stored.
        m_writtenWindowSize.reset();
    }
}

// Handles the mouse for the three watched labels. Qt sends the moves and the release after a press
// to the widget that was pressed, so a drag begun on the icon or caption has to be followed here
// and not in the panel's own mouse handlers. Returning true keeps the event from the label.
bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_closeMark) {
        // The mark acts on the press, without waiting for the release.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            CloseSettingsPanel();
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();
    const bool mouseEvent =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if ((watched == m_icon || watched == m_caption) && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            BeginDrag(mouse);
            return true;
        }
        if (type == QEvent::MouseMove && DragTo(mouse)) return true;
        // A release counts only while a drag is on; a stray one is left to the label.
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && m_dragOffset) {
            EndDrag(mouse);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Starts a drag from the panel's own surface, and from child widgets that let the press pass to
// their parent.
void SettingsPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        BeginDrag(event);
        return;
    }
    QFrame::mousePressEvent(event);
}

void SettingsPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!DragTo(event)) QFrame::mouseMoveEvent(event);
}

void SettingsPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragOffset) {
        EndDrag(event);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

// The panel follows the mouse with any modifier keys held; its place is not saved.
void SettingsPanel::BeginDrag(QMouseEvent* event) {
    // The mouse's screen position less the panel's place on the stage, so it is the same whichever
    // widget got the event. Pressed at (500, 400) with the panel at (16, 144) it is (484, 256); a
    // move to (520, 430) then puts the panel at (36, 174).
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

bool SettingsPanel::DragTo(QMouseEvent* event) {
    if (!m_dragOffset) return false;
    // The release can be missed, for instance when another window takes the mouse. A move without
    // the left button therefore ends the drag and leaves the event to the caller.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_dragOffset.reset();
        return false;
    }
    QPoint place = event->globalPosition().toPoint() - *m_dragOffset;
    if (const QWidget* stage = parentWidget()) {
        // With the panel 347 wide, x runs from 40 - 347 = -307 to the stage width less 40, so 40
        // pixels stay visible on either side.
        place.setX(
            std::max(kKeptVisibleWidth - width(), std::min(place.x(), stage->width() - kKeptVisibleWidth)));
        // The top edge never goes above the stage, which keeps the strip with the caption and the
        // close mark from leaving upwards. The outer max makes 0 win on a stage lower than
        // kKeptVisibleHeight.
        place.setY(std::max(0, std::min(place.y(), stage->height() - kKeptVisibleHeight)));
    }
    move(place);
    event->accept();
    return true;
}

void SettingsPanel::EndDrag(QMouseEvent* event) {
    // Only the offset is dropped; the last move has already placed the panel.
    m_dragOffset.reset();
    event->accept();
}

}  // namespace korvani
