/*
 * Pins down what the settings panel does to the model, the settings file, the stage hooks and the
 * message box. Typing changes the model at once; the save button then writes forty keys in one
 * replace, calls the hooks, hides the panel and reports the outcome, while three of the check
 * boxes store their own keys on the click. Files are mostly compared byte for byte in GBK, so key
 * order and line ends count as well. Saving disables the save button, so a test must open the
 * panel before each save it makes by a click. Disk trouble is simulated with
 * FailingDiskForTesting, and the number of file replaces is read from the durable step counter.
 */
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <functional>

#include "config/SettingsKeys.h"
#include "platform/GbkText.h"
#include "settings/SettingsPanelFixture.h"

namespace korvani::testing {
namespace {

using SettingsPanelTest = SettingsPanelFixture;

TEST_F(SettingsPanelTest, StartsHiddenAtItsDesignPlaceWithTheWrittenControls) {
    EXPECT_EQ(m_panel->objectName(), QStringLiteral("外形框1"));
    EXPECT_EQ(m_panel->parentWidget(), m_stage.get());
    EXPECT_EQ(m_panel->geometry(), QRect(16, 144, 347, 452));
    EXPECT_TRUE(m_panel->isHidden());
    EXPECT_FALSE(Control<QPushButton>("按钮_保存")->isEnabled());

    // Places are relative to each control's own parent, as QWidget::geometry gives them. A null
    // text means that just the place is compared.
    const struct {
        const char* name;
        QRect place;
        const char* text;
    } rows[] = {
        {"图片框1", {4, 3, 16, 16}, nullptr},
        {"透明标签2", {6, -1, 140, 21}, "● 奖项设置"},
        {"标签8", {323, 3, 20, 17}, "メ"},
        {"分组框1", {2, 20, 342, 428}, nullptr},
        {"编辑框_奖项1", {9, 28, 50, 20}, "特等奖"},
        {"编辑框_奖项8", {9, 198, 50, 20}, "七等奖"},
        {"编辑框_奖项人数4", {72, 102, 30, 20}, ""},
        {"编辑框_一次抽5", {120, 126, 40, 20}, "1"},
        {"编辑框_列数6", {182, 150, 40, 20}, "1"},
        {"按钮_奖项7浏览", {235, 174, 40, 20}, "《"},
        {"按钮_奖项7浏览1", {277, 174, 57, 20}, "清除图片"},
        {"编辑框_中奖人1", {374, 53, 70, 20}, ""},
        {"编辑框_中奖人22", {448, 78, 70, 20}, ""},
        {"编辑框_中奖人888", {521, 222, 70, 20}, ""},
        {"编辑框_奖品图片宽", {234, 223, 28, 20}, "270"},
        {"编辑框_奖品图片高", {282, 223, 28, 20}, "220"},
        {"编辑框_滚动速度", {234, 245, 53, 20}, "30"},
        {"选择框_禁用特效", {8, 268, 318, 15}, "禁用特效(停止滚动后播放特效烟花：       秒)"},
        {"编辑框_烟花时间", {226, 265, 30, 20}, "4"},
        {"编辑框_自动停止", {8, 326, 36, 18}, "0"},
        {"标签1", {46, 326, 290, 18}, "秒后自动停止滚动(默认0，点击按钮后停止滚动)"},
        {"编辑框_屏蔽左", {148, 349, 28, 18}, "4"},
        {"编辑框_屏蔽右", {193, 349, 26, 18}, "7"},
        {"编辑框_屏蔽字符", {243, 349, 50, 18}, "****"},
        {"编辑框_中奖提示", {70, 368, 54, 18}, "恭喜："},
        {"编辑框_抽奖等级提示", {224, 368, 102, 18}, "选择奖项等级："},
        {"按钮_保存", {123, 389, 128, 32}, "保存"},
    };
    for (const auto& row : rows) {
        QWidget* control = Control(row.name);
        // Control has already recorded the failure, so the loop goes on and the other rows are
        // still checked.
        if (control == nullptr) continue;
        EXPECT_EQ(control->geometry(), row.place) << row.name;
        if (row.text == nullptr) continue;
        QString text;
        // The three classes are unrelated, so at most one cast succeeds and sets the text.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
        if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
        EXPECT_EQ(text, QString::fromUtf8(row.text)) << row.name;
    }

    // The 24 designated-winner fields lie beyond the group's right edge, so the group hides them.
    int designated = 0;
    for (QLineEdit* edit : Control<QGroupBox>("分组框1")->findChildren<QLineEdit*>()) {
        if (!edit->objectName().startsWith(QStringLiteral("编辑框_中奖人"))) continue;
        ++designated;
        // The group is 342 wide, so a child that starts at x 342 or further right is clipped
        // completely; the first of these fields starts at 374.
        EXPECT_GE(edit->x(), 342) << edit->objectName().toStdString();
    }
    // Eight tiers with three fields each.
    EXPECT_EQ(designated, 24);

    QTimer* timer = Control<QTimer>("时钟_判断有否图片");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 300);
    // Building the panel must not start the timer by itself.
    EXPECT_FALSE(timer->isActive());
}

TEST_F(SettingsPanelTest, WhatIsTypedCountsAtOnceInTheModel) {
    const struct {
        const char* field;
        // A pointer to member cannot reach into an array element such as tiers[2].name, so each
        // row carries a function that returns the string by reference. The number in a field name
        // counts from 1, the index from 0. For the designated winners the digit is repeated to
        // pick the slot: 6, 66 and 666 are slots 0, 1 and 2 of tiers[5].
        std::function<std::string&(SettingsModel&)> text;
    } rows[] = {
        {"编辑框_奖项3", [](SettingsModel& m) -> std::string& { return m.tiers[2].name; }},
        {"编辑框_奖项人数8", [](SettingsModel& m) -> std::string& { return m.tiers[7].quota; }},
        {"编辑框_一次抽2", [](SettingsModel& m) -> std::string& { return m.tiers[1].perDraw; }},
        {"编辑框_列数5", [](SettingsModel& m) -> std::string& { return m.tiers[4].columns; }},
        {"编辑框_中奖人6", [](SettingsModel& m) -> std::string& { return m.tiers[5].designated[0]; }},
        {"编辑框_中奖人66", [](SettingsModel& m) -> std::string& { return m.tiers[5].designated[1]; }},
        {"编辑框_中奖人666", [](SettingsModel& m) -> std::string& { return m.tiers[5].designated[2]; }},
        {"编辑框_奖品图片宽", [](SettingsModel& m) -> std::string& { return m.pictureWidth; }},
        {"编辑框_奖品图片高", [](SettingsModel& m) -> std::string& { return m.pictureHeight; }},
        {"编辑框_滚动速度", [](SettingsModel& m) -> std::string& { return m.rollSpeed; }},
        {"编辑框_烟花时间", [](SettingsModel& m) -> std::string& { return m.fireworksSeconds; }},
        {"编辑框_自动停止", [](SettingsModel& m) -> std::string& { return m.autoStopSeconds; }},
        {"编辑框_屏蔽左", [](SettingsModel& m) -> std::string& { return m.maskFrom; }},
        {"编辑框_屏蔽右", [](SettingsModel& m) -> std::string& { return m.maskTo; }},
        {"编辑框_屏蔽字符", [](SettingsModel& m) -> std::string& { return m.maskText; }},
        {"编辑框_中奖提示", [](SettingsModel& m) -> std::string& { return m.winnerPrefix; }},
        {"编辑框_抽奖等级提示", [](SettingsModel& m) -> std::string& { return m.tierHint; }},
    };
    for (const auto& row : rows) {
        // A sign, digits, a Chinese character and a letter in one text show that even the number
        // fields take what is typed without checking it.
        Type(row.field, "-12奖x");
        // The field holds Unicode and the model GBK bytes, so the expected text has to be
        // converted first.
        EXPECT_EQ(row.text(m_model), Gbk("-12奖x")) << row.field;
        // An emptied field must empty the model's string too and not bring the design text back.
        Type(row.field, "");
        EXPECT_EQ(row.text(m_model), "") << row.field;
    }

    const struct {
        const char* box;
        // These flags are direct members of the model, so a plain pointer to member is enough
        // here.
        bool SettingsModel::*flag;
    } boxes[] = {
        {"选择框_禁用特效", &SettingsModel::noEffects},
        {"选择框_是否允许重复抽奖", &SettingsModel::allowRepeat},
        {"选择框_不显示按钮", &SettingsModel::hideButtons},
        {"选择框_屏蔽", &SettingsModel::maskOn},
    };
    for (const auto& row : boxes) {
        // The boxes start cleared, so the first click sets the flag and the second takes it back.
        Click(row.box);
        EXPECT_TRUE(m_model.*row.flag) << row.box;
        Click(row.box);
        EXPECT_FALSE(m_model.*row.flag) << row.box;
    }
    // Only the save button and the three self-storing boxes write; typing alone writes nothing
    // beyond what those boxes stored.
    EXPECT_EQ(ConfigBytes().find(Gbk("特等奖")), std::string::npos);
}

TEST_F(SettingsPanelTest, ShowModelFillsEveryFieldFromTheModel) {
    m_model.tiers[1].name = Gbk("头奖");
    m_model.tiers[1].quota = "5";
    m_model.tiers[7].columns = "3";
    m_model.tiers[2].designated[2] = Gbk("张三");
    m_model.rollSpeed = "15";
    // An empty prefix must show as an empty field, although the field's design text is 恭喜：.
    m_model.winnerPrefix.clear();
    m_model.allowRepeat = true;
    m_model.maskOn = true;
    // The values above went straight into the model, past the fields; this call carries them over.
    m_panel->ShowModel();

    EXPECT_EQ(Control<QLineEdit>("编辑框_奖项2")->text(), QStringLiteral("头奖"));
    EXPECT_EQ(Control<QLineEdit>("编辑框_奖项人数2")->text(), QStringLiteral("5"));
    EXPECT_EQ(Control<QLineEdit>("编辑框_列数8")->text(), QStringLiteral("3"));
    EXPECT_EQ(Control<QLineEdit>("编辑框_中奖人333")->text(), QStringLiteral("张三"));
    EXPECT_EQ(Control<QLineEdit>("编辑框_滚动速度")->text(), QStringLiteral("15"));
    EXPECT_EQ(Control<QLineEdit>("编辑框_中奖提示")->text(), QString());
    EXPECT_TRUE(Control<QCheckBox>("选择框_是否允许重复抽奖")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>("选择框_屏蔽")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>("选择框_禁用特效")->isChecked());
    // Showing is no edit: nothing is written.
    EXPECT_EQ(ConfigBytes(), "<missing>");
}

TEST_F(SettingsPanelTest, SaveWritesEveryKeyInItsOrderAndRefreshesTheStage) {
    m_panel->OpenSettingsPanel();
    Type("编辑框_奖项人数1", "1");
    // Neither "abc" nor the "-2" below is a usable count, yet both are expected in the file
    // exactly as typed: saving does not check the fields.
    Type("编辑框_奖项人数3", "abc");
    Type("编辑框_奖项3", "");
    Type("编辑框_一次抽8", "-2");
    Type("编辑框_列数2", "5");
    Type("编辑框_滚动速度", "15");
    Type("编辑框_奖品图片宽", "300");
    Type("编辑框_中奖提示", "");
    Type("编辑框_抽奖等级提示", "");
    Type("编辑框_中奖人1", "不存");
    Click("选择框_是否允许重复抽奖");
    // Typing, and the repeat box as well, leave the file alone until the save button is clicked.
    ASSERT_EQ(ConfigBytes(), "<missing>");
    EXPECT_EQ(m_model.rollDelay, 30);  // typing the speed does not change the draw yet

    Click("按钮_保存");

    // The file did not exist, so the keys stand in the order in which the panel hands them over.
    // Empty texts come out in two ways: an empty name or quota is written as nothing after the
    // equals sign, but an empty winner prefix or tier hint is written as the word null.
    EXPECT_EQ(ConfigBytes(), Lines({"[zbt]",
                                    "自动停止=0",
                                    "特等奖人数=1",
                                    "一等奖人数=",
                                    "二等奖人数=abc",
                                    "三等奖人数=",
                                    "四等奖人数=",
                                    "五等奖人数=",
                                    "六等奖人数=",
                                    "七等奖人数=",
                                    "滚动速度=15",
                                    "特等奖=特等奖",
                                    "一等奖=一等奖",
                                    "二等奖=",
                                    "三等奖=三等奖",
                                    "四等奖=四等奖",
                                    "五等奖=五等奖",
                                    "六等奖=六等奖",
                                    "七等奖=七等奖",
                                    "特等奖一次抽取人数=1",
                                    "一等奖一次抽取人数=1",
                                    "二等奖一次抽取人数=1",
                                    "三等奖一次抽取人数=1",
                                    "四等奖一次抽取人数=1",
                                    "五等奖一次抽取人数=1",
                                    "六等奖一次抽取人数=1",
                                    "七等奖一次抽取人数=-2",
                                    "是否允许重复=真",
                                    "奖品图片宽=300",
                                    "奖品图片高=220",
                                    "列1=1",
                                    "列2=5",
                                    "列3=1",
                                    "列4=1",
                                    "列5=1",
                                    "列6=1",
                                    "列7=1",
                                    "列8=1",
                                    "烟花时间=4",
                                    "中奖提示=null",
                                    "抽奖等级提示=null"}));

    // The stage is refreshed after every key is on disk.
    EXPECT_EQ(HookNames(), (std::vector<std::string>{"hint:", "refill", "picture:300x220"}));
    // Entry 1 is the refill call. Its snapshot equals the final file, so the write was complete by
    // then.
    EXPECT_EQ(m_hookCalls[1].configBytes, ConfigBytes());
    EXPECT_TRUE(m_panel->isHidden());
    EXPECT_FALSE(Control<QPushButton>("按钮_保存")->isEnabled());
    // The roll delay follows the speed field at the save, going from 30 to 15 here.
    EXPECT_EQ(m_model.rollDelay, 15);
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text, QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
    EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("信息："));
    EXPECT_EQ(m_messages.calls[0].buttons, MessageBox::Buttons::Ok);
    // The designated winners are never stored, and the typed text still counts.
    EXPECT_EQ(m_model.tiers[0].designated[0], Gbk("不存"));
}

TEST_F(SettingsPanelTest, SaveRewritesKeysInPlaceAndKeepsBytesThatAreNoGbk) {
    // One key that the save must replace, one that it must leave alone, and a second section
    // behind them, so that added keys have a wrong place they could land in.
    const std::string before = Lines({"[zbt]", "password=abcd", "特等奖=x", "[other]", "k=v"});
    ASSERT_TRUE(WriteFileAtomic(m_dir / "peizhi.a", before));
    m_model.tiers[0].name = "\xFF\x81\x30";  // not valid GBK: shown with replacement characters
    m_panel->ShowModel();
    m_panel->OpenSettingsPanel();
    Click("按钮_保存");

    const std::string after = ConfigBytes();
    // The field shows replacement characters, so writing its text back would lose these bytes.
    // They survive because the save takes the model's string, which changes on typing and not on
    // showing.
    EXPECT_NE(after.find(Gbk("特等奖=") + "\xFF\x81\x30\r\n"), std::string::npos);
    EXPECT_EQ(after.find(Gbk("特等奖=x")), std::string::npos);
    // The file still ends with the other section, so the new keys were put in before it, inside
    // [zbt].
    EXPECT_EQ(after.rfind(Lines({"[other]", "k=v"})), after.size() - Lines({"[other]", "k=v"}).size());
    EXPECT_NE(after.find("password=abcd\r\n"), std::string::npos);
}

TEST_F(SettingsPanelTest, SavedFieldsLoadBackAtTheNextStart) {
    m_panel->OpenSettingsPanel();
    Type("编辑框_中奖提示", "");
    Type("编辑框_奖项2", "头奖");
    Type("编辑框_奖品图片高", "abc");
    Click("按钮_保存");

    // A fresh model stands for the next start: whatever it holds afterwards comes from its
    // defaults or from the file.
    SettingsModel reloaded;
    LoadSettings(*m_config, reloaded);
    // The save wrote this empty prefix as null, and loading turns it back into an empty string.
    EXPECT_EQ(reloaded.winnerPrefix, "");  // not the design text "恭喜："
    EXPECT_EQ(reloaded.tierHint, Gbk("选择奖项等级："));
    EXPECT_EQ(reloaded.tiers[1].name, Gbk("头奖"));
    // The text is kept as typed; just the size passed to the picture hook falls back to 0.
    EXPECT_EQ(reloaded.pictureHeight, "abc");
    // A size that is no number makes the box 0 high.
    EXPECT_EQ(HookNames().back(), "picture:270x0");
}

TEST_F(SettingsPanelTest, PictureSizesAreNeverNegativeOrBeyondAWidget) {
    // Traced by row: -20 is raised to 0 and the full-width digits read as 12. The eleven-digit
    // number is cut to 16777215, Qt's largest widget size. In the last text the leading blanks are
    // skipped and reading stops at the point, which leaves 7.
    const struct {
        const char* width;
        const char* height;
        const char* hook;
    } rows[] = {
        {"-20", "１２", "picture:0x12"},
        {"99999999999", "  7.9px", "picture:16777215x7"},
    };
    for (const auto& row : rows) {
        m_hookCalls.clear();
        // The save in the previous pass hid the panel and disabled the button, so without
        // reopening the click would do nothing.
        m_panel->OpenSettingsPanel();
        Type("编辑框_奖品图片宽", row.width);
        Type("编辑框_奖品图片高", row.height);
        Click("按钮_保存");
        EXPECT_EQ(HookNames().back(), row.hook) << row.width;
        // The limits apply to the hook's numbers alone; the file keeps the text from the field.
        EXPECT_EQ(m_config->ReadSetting(kSectionZbt, PictureWidthKey()), Gbk(row.width));
    }
}

TEST_F(SettingsPanelTest, AHugePasteIsKeptAsTheFieldHoldsIt) {
    m_panel->OpenSettingsPanel();
    // 20 * 1024 * 1024 is 20,971,520 characters, far more than the line edit accepts.
    const QString huge(20 * 1024 * 1024, QChar(0x5956));  // 奖
    Type("编辑框_奖项1", huge);
    QLineEdit* edit = Control<QLineEdit>("编辑框_奖项1");
    EXPECT_EQ(edit->text().size(), edit->maxLength());
    // The model must take what the field kept after cutting the text at maxLength, not what was
    // pasted; otherwise screen and file would differ.
    EXPECT_EQ(m_model.tiers[0].name, ToGbk(edit->text()));
    Click("按钮_保存");
    EXPECT_NE(ConfigBytes().find(Gbk("特等奖=") + m_model.tiers[0].name + "\r\n"), std::string::npos);
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
}

TEST_F(SettingsPanelTest, ASaveThatCannotReachTheFileIsNotReportedAsDone) {
    // A folder under the file's own name makes the replace fail on a real disk, without the
    // simulated one.
    std::filesystem::create_directories(m_dir / "peizhi.a");  // no file can be written there
    m_panel->OpenSettingsPanel();
    Type("编辑框_滚动速度", "12");
    Click("按钮_保存");
    ASSERT_EQ(m_messages.calls.size(), 1u);
    EXPECT_EQ(m_messages.calls[0].text,
              QStringLiteral("设置未能全部保存到配置文件！本次运行仍使用所填内容，重新启动后将丢失。"));
    // The typed speed takes effect for this run even though it was not stored.
    EXPECT_EQ(m_model.rollDelay, 12);
    EXPECT_TRUE(m_panel->isHidden());
}

using FailingDisk = FailingDiskForTesting;

// The durable steps of one atomic replace: the temporary's fsync, the rename, the folder's fsync.
constexpr uint64_t kStepsPerReplace = 3;

// All the keys of the panel reach the file with one replace, so a kill part way leaves the old
// settings or the new ones, never some tiers of each.
TEST_F(SettingsPanelTest, ASaveReplacesTheFileOnce) {
    // Two keys to be replaced, plus a password and a second section that the panel must carry
    // through untouched.
    const std::string before =
        Lines({"[zbt]", "password=abcd", "特等奖=旧", "滚动速度=30", "[other]", "k=v"});
    ASSERT_TRUE(WriteFileAtomic(m_dir / "peizhi.a", before));
    m_panel->OpenSettingsPanel();
    for (int k = 1; k <= 8; ++k) {
        Type("编辑框_奖项" + std::to_string(k), ("奖" + std::to_string(k)).c_str());
        Type("编辑框_奖项人数" + std::to_string(k), std::to_string(k * 2).c_str());
    }
    Type("编辑框_滚动速度", "12");
    // This stands after the setup write above, so that the steps read below belong to the save
    // alone. One replace takes 3 steps; two would give 6.
    CrashAtDurableStepForTesting(0);
    Click("按钮_保存");
    EXPECT_EQ(DurableStepsForTesting(), kStepsPerReplace);

    // A second IniFile on the same path reads what is on disk, whatever m_config may remember.
    IniFile reader(m_dir / "peizhi.a");
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(reader.ReadSetting(kSectionZbt, TierNameKey(k)), Gbk("奖" + std::to_string(k)));
        EXPECT_EQ(reader.ReadSetting(kSectionZbt, TierQuotaKey(k)), std::to_string(k * 2));
    }
    EXPECT_EQ(reader.ReadSetting(kSectionZbt, RollSpeedKey()), "12");
    EXPECT_EQ(reader.ReadSetting(kSectionZbt, kPasswordKey), "abcd");
    EXPECT_EQ(reader.ReadSetting("other", "k"), "v");
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"));
}

// A save the disk refuses leaves the file byte for byte as it was and says why when the operator
// can do something about it; the typed settings still count for this run.
TEST_F(SettingsPanelTest, AFailedSaveKeepsTheFileAndNamesTheCause) {
    const struct {
        // Counted along the steps of a replace: 1 fails at the temporary's fsync and 2 at the
        // rename. In both cases the old file has not been replaced yet, so it can be expected
        // unchanged.
        uint64_t failFrom;
        FileError error;
        const char* text;
    } rows[] = {
        {1, FileError::DiskFull, "磁盘已满，设置未能保存到配置文件，仅本次运行有效。"},
        {2, FileError::NoAccess, "没有写入权限，设置未能保存到配置文件，仅本次运行有效。"},
        {2, FileError::Other, "设置未能全部保存到配置文件！本次运行仍使用所填内容，重新启动后将丢失。"},
    };
    const std::string before = Lines({"[zbt]", "特等奖=旧", "滚动速度=30", "[other]", "k=v"});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(WriteFileAtomic(m_dir / "peizhi.a", before));
        // The log and the calls are emptied for each row, because the counts checked below are for
        // one save.
        m_messages.calls.clear();
        m_hookCalls.clear();
        m_panel->OpenSettingsPanel();
        Type("编辑框_奖项1", "新");
        Type("编辑框_滚动速度", "12");
        {
            // The inner braces end the failure right after the click, so the next row's setup
            // write finds a working disk again.
            FailingDisk disk(row.failFrom, row.error);
            Click("按钮_保存");
        }
        EXPECT_EQ(ConfigBytes(), before);
        // The refused value must not stay behind in the IniFile object either: it still answers
        // with the old name.
        EXPECT_EQ(m_config->ReadSetting(kSectionZbt, TierNameKey(1)), Gbk("旧"));
        ASSERT_EQ(m_messages.calls.size(), 1u);
        EXPECT_EQ(m_messages.calls[0].text, QString::fromUtf8(row.text));
        EXPECT_EQ(m_messages.calls[0].caption, QStringLiteral("信息："));
        EXPECT_EQ(m_model.rollDelay, 12);
        EXPECT_EQ(m_model.tiers[0].name, Gbk("新"));
        EXPECT_TRUE(m_panel->isHidden());
        EXPECT_EQ(HookNames().size(), 3u);  // the stage follows the fields all the same
        // Opening the panel also makes the picture folder in here, so just regular files are
        // counted. One is the settings file; a second would be a leftover temporary.
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            entries += entry.is_regular_file();
        EXPECT_EQ(entries, 1) << "a temporary was left behind";
    }
}

// With a save hook the panel hands every write to it, the whole save as one list, and writes no
// file itself.
TEST_F(SettingsPanelTest, TheSaveHookTakesEveryWriteOfThePanel) {
    std::vector<std::vector<std::string>> saved;
    bool accept = true;
    SettingsPanelHooks hooks;
    // The lambda refers to saved and accept, which are declared before the stage and so outlive
    // the panel that the stage owns.
    hooks.saveSettings = [&](const std::vector<IniFile::Setting>& settings) {
        std::vector<std::string> lines;
        for (const IniFile::Setting& setting : settings)
            lines.push_back(std::string(setting.section) + "/" + std::string(setting.key) + "=" +
                            std::string(setting.value));
        saved.push_back(std::move(lines));
        // The return value says no more than that the save failed. The noted error is what lets
        // the panel name the full disk in its message.
        if (!accept) NoteFileError(FileError::DiskFull);
        return accept;
    };
    // The refresh hooks stay unset on this panel, so the saves below also show that the panel gets
    // by without them.
    hooks.isWindowed = [] { return true; };
    hooks.windowSize = [] { return QSize(1024, 700); };
    m_model.tiers[0].quota = "9";
    QWidget stage;
    auto* panel = new SettingsPanel(m_model, *m_config, m_dir, m_messages, m_files, std::move(hooks), &stage);

    panel->OpenSettingsPanel();
    panel->SaveSettingsPanel();
    ASSERT_EQ(saved.size(), 1u);
    // One auto-stop key, 8 quotas, the speed, 8 names, 8 per-draw counts, the repeat flag, 2
    // picture sizes, 8 column counts, the fireworks time and 2 prompts make 40, with the last at
    // index 39.
    ASSERT_EQ(saved[0].size(), 40u);
    EXPECT_EQ(saved[0][0], Gbk("zbt/自动停止=0"));
    EXPECT_EQ(saved[0][1], Gbk("zbt/特等奖人数=9"));
    EXPECT_EQ(saved[0][39], Gbk("zbt/抽奖等级提示=选择奖项等级："));
    EXPECT_EQ(m_messages.calls.back().text, QStringLiteral("设置完毕！抽奖过程中，请不要再修改奖项设置！"));

    accept = false;
    // The first save closed the panel, so it is opened again for the refused one.
    panel->OpenSettingsPanel();
    panel->SaveSettingsPanel();
    EXPECT_EQ(m_messages.calls.back().text,
              QStringLiteral("磁盘已满，设置未能保存到配置文件，仅本次运行有效。"));

    accept = true;
    // The handlers are called directly with the new state, so no check box has to be clicked. The
    // mask option takes its three fields along, here with their design values.
    panel->MaskClicked(true);
    EXPECT_EQ(saved.back(), (std::vector<std::string>{Gbk("zbt/屏蔽启用=真"), Gbk("zbt/屏蔽左=4"),
                                                      Gbk("zbt/屏蔽右=7"), Gbk("zbt/屏蔽字符=****")}));
    panel->HideButtonsClicked(true);
    EXPECT_EQ(saved.back(), (std::vector<std::string>{Gbk("zbt/不显示按钮=真")}));
    panel->NoEffectsClicked(false);
    EXPECT_EQ(saved.back(), (std::vector<std::string>{Gbk("zbt/禁用特效=假")}));
    // With isWindowed answering true, the tick stores the size from the windowSize hook, under a
    // section of its own.
    panel->IndicatorTick();
    EXPECT_EQ(saved.back(),
              (std::vector<std::string>{Gbk("weizhi/窗口宽度=1024"), Gbk("weizhi/窗口高度=700")}));
    // Even the refused save did not fall back to writing the file.
    EXPECT_EQ(ConfigBytes(), "<missing>");
}

TEST_F(SettingsPanelTest, CheckBoxesStoreTheirOptionWhenClicked) {
    Type("编辑框_屏蔽左", "2");
    Type("编辑框_屏蔽右", "");
    Type("编辑框_屏蔽字符", "##");
    CrashAtDurableStepForTesting(0);
    Click("选择框_屏蔽");
    // The mask fields typed above reach the file with this click, without the save button. An
    // empty one is stored as empty, not as null like the two prompts.
    EXPECT_EQ(ConfigBytes(), Lines({"[zbt]", "屏蔽启用=真", "屏蔽左=2", "屏蔽右=", "屏蔽字符=##"}));
    EXPECT_EQ(DurableStepsForTesting(), kStepsPerReplace);  // the four keys together
    Click("选择框_屏蔽");
    EXPECT_EQ(ConfigBytes(), Lines({"[zbt]", "屏蔽启用=假", "屏蔽左=2", "屏蔽右=", "屏蔽字符=##"}));
    EXPECT_TRUE(m_hookCalls.empty());
    // Removing the file lets the next comparisons list the whole content with just the keys of
    // their own box.
    std::filesystem::remove(m_dir / "peizhi.a");

    // The buttons change first, then the option is stored.
    Click("选择框_不显示按钮");
    Click("选择框_不显示按钮");
    // Checking the box sets the height to 0, and clearing it brings back 70.
    EXPECT_EQ(HookNames(), (std::vector<std::string>{"buttons:0", "buttons:70"}));
    // The snapshots prove the order: at the first call there was no file yet, and at the second it
    // still held the 真 from the first click.
    EXPECT_EQ(m_hookCalls[0].configBytes, "<missing>");
    EXPECT_EQ(m_hookCalls[1].configBytes, Lines({"[zbt]", "不显示按钮=真"}));
    EXPECT_EQ(ConfigBytes(), Lines({"[zbt]", "不显示按钮=假"}));
    std::filesystem::remove(m_dir / "peizhi.a");
    m_hookCalls.clear();

    // The option is stored first, then the fireworks end (also when the box is cleared).
    Click("选择框_禁用特效");
    Click("选择框_禁用特效");
    EXPECT_EQ(HookNames(), (std::vector<std::string>{"effects", "effects"}));
    // Here the first snapshot already holds the new value, the reverse of the button option above.
    EXPECT_EQ(m_hookCalls[0].configBytes, Lines({"[zbt]", "禁用特效=真"}));
    EXPECT_EQ(ConfigBytes(), Lines({"[zbt]", "禁用特效=假"}));

    // The repeat option waits for the save button.
    std::filesystem::remove(m_dir / "peizhi.a");
    Click("选择框_是否允许重复抽奖");
    EXPECT_EQ(ConfigBytes(), "<missing>");
    EXPECT_TRUE(m_model.allowRepeat);
}

TEST_F(SettingsPanelTest, OpenShowsThePanelAboveTheStageAndMakesThePictureFolder) {
    // A sibling created later is stacked above the panel, so the panel has to raise itself to be
    // seen.
    auto* later = new QWidget(m_stage.get());  // a display element made after the panel
    later->show();
    // isVisible is true just for widgets whose ancestors are shown as well, so the stage must be
    // shown first.
    m_stage->show();
    m_panel->OpenSettingsPanel();
    EXPECT_TRUE(m_panel->isVisible());
    EXPECT_TRUE(Control("分组框1")->isVisible());
    EXPECT_TRUE(Control<QPushButton>("按钮_保存")->isEnabled());
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / u8"奖品图片"));
    // Qt keeps siblings in stacking order and raise() moves a widget to the end of the list, so
    // the last child is the topmost.
    EXPECT_EQ(m_stage->children().last(), m_panel);
}

TEST_F(SettingsPanelTest, TheCloseMarkHidesThePanelAndSavesNothing) {
    m_panel->OpenSettingsPanel();
    Type("编辑框_奖项人数2", "9");
    QWidget* mark = Control("标签8");
    // A right press on the mark must leave the panel open.
    SendMouse(mark, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(m_panel->isHidden());

    // The press alone closes the panel, with no release needed, and a held Ctrl key makes no
    // difference.
    SendMouse(mark, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(m_panel->isHidden());
    EXPECT_FALSE(Control<QPushButton>("按钮_保存")->isEnabled());
    EXPECT_EQ(ConfigBytes(), "<missing>");
    // Closing differs from saving here: no message, and no refresh of the stage.
    EXPECT_TRUE(m_messages.calls.empty());
    EXPECT_TRUE(m_hookCalls.empty());
    EXPECT_EQ(m_model.tiers[1].quota, "9");  // what was typed still counts
}

TEST_F(SettingsPanelTest, ALeftPressDragsThePanelWithAnyModifiers) {
    const struct {
        const char* grip;
        Qt::KeyboardModifiers modifiers;
    } rows[] = {
        {"外形框1", Qt::NoModifier},
        {"图片框1", Qt::ControlModifier},
        {"透明标签2", Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier},
    };
    m_panel->OpenSettingsPanel();
    for (const auto& row : rows) {
        QWidget* grip = Control(row.grip);
        // Read anew for each grip, since the drag before it left the panel 30 to the right and 40
        // down: 16,144 becomes 46,184 and so on.
        const QPoint start = m_panel->pos();
        const QPoint local(5, 5);
        // Fixed before the drag because the grip moves along with the panel. Mapping the release
        // point afterwards would put it another 30 and 40 too far.
        const QPoint global = grip->mapToGlobal(local);
        SendMouse(grip, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton, row.modifiers);
        // Qt reports a move with no causing button; the held left button appears in the second
        // argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(30, 40)), QPointF(global + QPoint(30, 40)),
                         Qt::NoButton, Qt::LeftButton, row.modifiers);
        QCoreApplication::sendEvent(grip, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local + QPoint(30, 40)),
                            QPointF(global + QPoint(30, 40)), Qt::LeftButton, Qt::NoButton, row.modifiers);
        QCoreApplication::sendEvent(grip, &release);
        EXPECT_EQ(m_panel->pos(), start + QPoint(30, 40)) << row.grip;

        // After the release the mouse no longer carries the panel.
        QMouseEvent hover(QEvent::MouseMove, QPointF(local), QPointF(global + QPoint(200, 200)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grip, &hover);
        EXPECT_EQ(m_panel->pos(), start + QPoint(30, 40)) << row.grip;
    }
    EXPECT_EQ(ConfigBytes(), "<missing>");  // the place is not saved
}

TEST_F(SettingsPanelTest, OnlyTheLeftButtonDragsAndThePanelStaysWithinReach) {
    m_panel->OpenSettingsPanel();
    QWidget* caption = Control("透明标签2");
    const QPoint global = caption->mapToGlobal(QPoint(5, 5));
    // A right press must not start a drag, so the move that follows leaves the panel at its design
    // place.
    SendMouse(caption, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    QMouseEvent rightMove(QEvent::MouseMove, QPointF(50, 50), QPointF(global + QPoint(45, 45)), Qt::NoButton,
                          Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(caption, &rightMove);
    EXPECT_EQ(m_panel->pos(), QPoint(16, 144));

    SendMouse(caption, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    QMouseEvent farAway(QEvent::MouseMove, QPointF(5, 5), QPointF(global + QPoint(-5000, -5000)),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(caption, &farAway);
    // Unlimited, the panel would land near -4984,-4856. It stops where 40 of its 347 pixels still
    // show at the left edge, at x -307, and its top does not go above 0.
    EXPECT_EQ(m_panel->pos(), QPoint(40 - 347, 0));
    // The left button has not been released, so this move continues the same drag from the limit
    // reached above.
    QMouseEvent farDown(QEvent::MouseMove, QPointF(5, 5), QPointF(global + QPoint(5000, 5000)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(caption, &farDown);
    // At the other corner 40 pixels across and 20 down stay on the 1000 by 760 stage, which gives
    // 960,740 and keeps a part to grab.
    EXPECT_EQ(m_panel->pos(), QPoint(1000 - 40, 760 - 20));
}

}  // namespace
}  // namespace korvani::testing
