#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <cctype>
#include <sstream>

#include "app/CommandLine.h"
#include "app/StartUpFixture.h"
#include "draw/AuditLog.h"
#include "draw/EventVerifier.h"
#include "draw/JsonValue.h"
#include "platform/FileIo.h"

namespace korvani::testing {
namespace {

class AuditWindowTest : public StartUpFixture {
protected:
    // Twenty participants, one tier "特等奖" with quota 10 and 3 per draw, effects off.
    MainWindow& StartEvent() {
        std::string list;
        for (int i = 1; i <= 20; ++i) list += "P" + std::to_string(100 + i) + "\r\n";
        WriteGbk("抽奖号码库.txt", list);
        WriteGbk("peizhi.a",
                 "[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n特等奖一次抽取人数=3\r\n禁用特效=真\r\n");
        return Start();
    }
    void RunDraw() {
        Control<QComboBox>("组合框1")->setCurrentIndex(0);
        m_window->SelectTier();
        m_window->StartDraw();
        m_clock.Advance(137);
        m_window->StopDraw();
        m_window->NextFrame();
    }
    std::vector<std::string> RecordTypes() {
        std::vector<std::string> types;
        const std::string bytes = ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or("");
        size_t start = 0;
        while (start < bytes.size()) {
            const size_t end = bytes.find('\n', start);
            const JsonParseResult parsed = ParseJson(std::string_view(bytes).substr(start, end - start));
            types.push_back(parsed.value ? parsed.value->Find("type")->text : "?");
            start = end == std::string::npos ? bytes.size() : end + 1;
        }
        return types;
    }
};

TEST_F(AuditWindowTest, TheSessionLineIsWrittenOnceTheFingerprintIsReadyWithoutADraw) {
    StartEvent();
    QTRY_COMPARE_WITH_TIMEOUT(RecordTypes().size(), size_t{1}, 20000);
    EXPECT_EQ(RecordTypes(), std::vector<std::string>{"session"});
    EXPECT_TRUE(m_messages.calls.empty());
}

TEST_F(AuditWindowTest, DrawsAcrossAResumeAreRecordedAndTheFolderVerifies) {
    StartEvent();
    RunDraw();
    RunDraw();
    m_window.reset();
    MainWindow& resumed = Start();  // Yes: continue
    EXPECT_EQ(resumed.Pool().Count(), 14u);
    RunDraw();
    EXPECT_EQ(RecordTypes(), (std::vector<std::string>{"session", "draw", "draw", "session", "draw"}));
    const EventVerdict verdict = VerifyEvent(m_dir);
    std::string report;
    for (const std::string& line : verdict.report) report += line + "\n";
    EXPECT_TRUE(verdict.ok) << report;
    EXPECT_EQ(verdict.drawsOk, 3u);
}

// The record line comes first: while it cannot be written, the draw's winners stay on the stage
// marked as unsaved and reach no file; once the record takes them, everything is saved in order.
TEST_F(AuditWindowTest, AFailedRecordWriteKeepsTheDrawUnsavedUntilTheRecordTakesIt) {
    MainWindow& window = StartEvent();
    const std::filesystem::path blocker = AuditLog::RecordPath(m_dir) / "blocked";
    std::filesystem::create_directories(blocker);
    RunDraw();
    ASSERT_FALSE(m_messages.calls.empty());
    EXPECT_TRUE(m_messages.calls.back().text.contains(QStringLiteral("抽奖审计记录.jsonl")));
    EXPECT_TRUE(m_messages.calls.back().text.contains(QStringLiteral("3位中奖人还没有保存到磁盘")));
    EXPECT_FALSE(Control("透明标签_未保存")->isHidden());
    EXPECT_EQ(window.Records().NewWinners().size(), 3u * 6u);
    EXPECT_FALSE(ReadWholeFile(m_dir / u8"抽奖结果.txt").has_value());

    // A new draw waits for the owed save.
    const size_t shown = m_messages.calls.size();
    window.StartDraw();
    EXPECT_FALSE(window.DrawRunning());
    ASSERT_EQ(m_messages.calls.size(), shown + 1);
    EXPECT_TRUE(m_messages.calls.back().text.contains(QStringLiteral("暂时不能开始新的抽奖")));

    std::filesystem::remove_all(AuditLog::RecordPath(m_dir));
    EXPECT_FALSE(window.GetEvent().RetrySave());
    QTRY_VERIFY_WITH_TIMEOUT(Control("透明标签_未保存")->isHidden(), 20000);
    EXPECT_EQ(ReadWholeFile(m_dir / u8"抽奖结果.txt").value_or("").size(), 3u * (4u + 10u + 6u + 2u));
    EXPECT_EQ(RecordTypes(), (std::vector<std::string>{"session", "draw"}));
    const EventVerdict verdict = VerifyEvent(m_dir);
    EXPECT_TRUE(verdict.ok);
}

// The record deleted while the program runs: the next draw's line starts it again after the run's
// session line, and the operator is told once, when the winners have been shown.
TEST_F(AuditWindowTest, ARecordDeletedWhileTheProgramRunsStartsAgainAndIsToldOnce) {
    StartEvent();
    RunDraw();
    ASSERT_TRUE(std::filesystem::remove(AuditLog::RecordPath(m_dir)));
    const size_t shown = m_messages.calls.size();
    RunDraw();
    ASSERT_EQ(m_messages.calls.size(), shown + 1);
    EXPECT_EQ(m_messages.calls.back().text,
              QString::fromUtf8(kRecordRestartedNotice.data(),
                                static_cast<qsizetype>(kRecordRestartedNotice.size())));
    RunDraw();
    EXPECT_EQ(m_messages.calls.size(), shown + 1);
    EXPECT_EQ(RecordTypes(), (std::vector<std::string>{"session", "draw", "draw"}));
    EXPECT_TRUE(Control("透明标签_未保存")->isHidden());
}

TEST_F(AuditWindowTest, TheExitArchivesTheRecordBesideTheResults) {
    StartEvent();
    RunDraw();
    m_messages.PushAnswer(MessageBox::Answer::Ok);
    m_window->CloseMainWindow();
    const std::string record = ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or("<missing>");
    EXPECT_EQ(ReadWholeFile(m_dir / u8"历史抽奖记录" / u8"2024年3月5日14时7分9秒抽奖审计记录.jsonl"), record);
}

// The command line, in the process and as the real executable.
class CommandLineTest : public AuditWindowTest {
protected:
    int Run(std::vector<const char*> args, std::string* out = nullptr) {
        args.insert(args.begin(), "korvani");
        std::ostringstream outText;
        std::ostringstream errText;
        const std::optional<int> code =
            RunCommandLine(static_cast<int>(args.size()), args.data(), outText, errText, m_dir);
        if (out) *out = outText.str() + errText.str();
        return code.value_or(-1);
    }
    void MakeEvent() {
        StartEvent();
        RunDraw();
        m_window.reset();
    }
};

TEST_F(CommandLineTest, VerifySaysOkOnlyForAnEventThatChecks) {
    MakeEvent();
    std::string out;
    EXPECT_EQ(Run({"--verify"}, &out), 0) << out;
    EXPECT_NE(out.find("行：抽奖 特等奖 第1-3名：通过"), std::string::npos) << out;
    EXPECT_NE(out.find("审计记录核对无误：OK"), std::string::npos) << out;
    const std::string dir = PathText(m_dir);
    EXPECT_EQ(Run({"--verify", dir.c_str()}), 0);

    // One byte of the list changed: the draw that drew from it no longer checks.
    std::string list = ReadWholeFile(m_dir / u8"抽奖号码库.txt").value_or("");
    list[1] = 'Q';
    ASSERT_TRUE(WriteFileAtomic(m_dir / u8"抽奖号码库.txt", list));
    EXPECT_EQ(Run({"--verify"}, &out), 1);
    EXPECT_NE(out.find("NOT OK"), std::string::npos) << out;
}

// The code --verify prints for the record's end is the one to publish: given back with --head, in
// any of the forms people write it, it checks; once a line is added or the last line is cut, not.
TEST_F(CommandLineTest, VerifyPrintsTheCodeOfTheRecordsEndAndHeadChecksIt) {
    MakeEvent();
    std::string out;
    ASSERT_EQ(Run({"--verify"}, &out), 0) << out;
    const std::string label = "行）的校验码：";
    const size_t at = out.find(label);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string code = out.substr(at + label.size(), 14);
    ASSERT_EQ(code[4], ' ') << code;
    ASSERT_EQ(code[9], ' ') << code;
    EXPECT_NE(out.find("未核对：没有用--head给出公布的校验码"), std::string::npos) << out;
    std::string bare = code.substr(0, 4) + code.substr(5, 4) + code.substr(10);
    for (char& c : bare) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& given : {code, bare}) {
        SCOPED_TRACE(given);
        EXPECT_EQ(Run({"--verify", "--head", given.c_str()}, &out), 0) << out;
        EXPECT_NE(out.find("审计记录末尾与公布的校验码" + code + "一致"), std::string::npos) << out;
        EXPECT_EQ(out.find("未核对：没有用--head"), std::string::npos) << out;
    }
    EXPECT_EQ(Run({"--verify", "--head", "12345"}, &out), 2);
    EXPECT_NE(out.find("--head 后面应当是12位十六进制的校验码"), std::string::npos) << out;
    // The first eight digits alone are no code: a forger could search out a record ending in them.
    EXPECT_EQ(Run({"--verify", "--head", bare.substr(0, 8).c_str()}, &out), 2);

    // The record's last line cut away: the published code is no longer its end.
    std::string record = ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or("");
    record.resize(record.rfind('\n', record.size() - 2) + 1);
    ASSERT_TRUE(WriteFileAtomic(AuditLog::RecordPath(m_dir), record));
    EXPECT_EQ(Run({"--verify", "--head", code.c_str()}, &out), 1);
    EXPECT_NE(out.find("审计记录中没有校验码为" + code + "的行"), std::string::npos) << out;
}

// The code the stage shows is the one the hall writes down: before the first draw the list's, whose
// digits --fingerprint prints; after each draw the record's end, which --verify --head accepts for
// as long as the record ends there.
TEST_F(CommandLineTest, TheCodeTheStageShowsIsTheOneVerifyAccepts) {
    StartEvent();
    auto* shown = Control<QLabel>("透明标签_校验码");
    ASSERT_NE(shown, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!shown->isHidden(), 20000);
    std::string out;
    ASSERT_EQ(Run({"--fingerprint"}, &out), 0) << out;
    const std::string shaLabel = "SHA-256：";
    const std::string sha = out.substr(out.find(shaLabel) + shaLabel.size(), 12);
    EXPECT_EQ(shown->text().toStdString(),
              "名单校验码 " + sha.substr(0, 4) + " " + sha.substr(4, 4) + " " + sha.substr(8));

    const auto shownCode = [shown] {
        const std::string text = shown->text().toStdString();
        const std::string prefix = "校验码 ";
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
        return text.substr(prefix.size());
    };
    RunDraw();
    const std::string first = shownCode();
    EXPECT_EQ(Run({"--verify", "--head", first.c_str()}, &out), 0) << out;
    EXPECT_NE(out.find("审计记录末尾与公布的校验码" + first + "一致"), std::string::npos) << out;

    RunDraw();
    const std::string second = shownCode();
    EXPECT_NE(second, first);
    EXPECT_EQ(Run({"--verify", "--head", second.c_str()}, &out), 0) << out;
    // The record has gone on past the first code: it no longer ends there.
    EXPECT_EQ(Run({"--verify", "--head", first.c_str()}, &out), 1) << out;
}

// While a draw waits for the disk the stage keeps the code of what is on disk, and shows the new
// one only once the record and the files hold the draw.
TEST_F(CommandLineTest, AnUnsavedDrawLeavesTheLastCodeUntilItIsOnDisk) {
    StartEvent();
    auto* shown = Control<QLabel>("透明标签_校验码");
    RunDraw();
    const QString before = shown->text();
    ASSERT_TRUE(before.startsWith(QStringLiteral("校验码 "))) << before.toStdString();
    const std::string record = ReadWholeFile(AuditLog::RecordPath(m_dir)).value_or("");
    std::filesystem::remove(AuditLog::RecordPath(m_dir));
    std::filesystem::create_directories(AuditLog::RecordPath(m_dir) / "blocked");
    RunDraw();
    ASSERT_FALSE(Control("透明标签_未保存")->isHidden());
    EXPECT_EQ(shown->text(), before);

    std::filesystem::remove_all(AuditLog::RecordPath(m_dir));
    ASSERT_TRUE(WriteFileAtomic(AuditLog::RecordPath(m_dir), record));
    EXPECT_FALSE(m_window->GetEvent().RetrySave());
    m_window->ShowUnsaved(std::nullopt);
    EXPECT_TRUE(Control("透明标签_未保存")->isHidden());
    EXPECT_NE(shown->text(), before);
    const std::string code = shown->text().toStdString().substr(std::string("校验码 ").size());
    std::string out;
    EXPECT_EQ(Run({"--verify", "--head", code.c_str()}, &out), 0) << out;
}

TEST_F(CommandLineTest, CommandsThatCannotRunSaySoWithTheirOwnStatus) {
    std::string out;
    EXPECT_EQ(Run({"--verify"}, &out), 2) << "no list";
    EXPECT_NE(out.find("抽奖号码库.txt"), std::string::npos) << out;
    EXPECT_EQ(Run({"--fingerprint"}, &out), 2);
    EXPECT_NE(out.find("无法读取名单文件："), std::string::npos) << out;
    EXPECT_EQ(Run({"--verify", "a", "b"}, &out), 2);
    EXPECT_NE(out.find("--verify 多余的参数：b"), std::string::npos) << out;
    EXPECT_EQ(Run({}), -1) << "no command starts the windows";
}

TEST_F(CommandLineTest, FingerprintPrintsTheListsHashAndCount) {
    WriteGbk("抽奖号码库.txt", "A\r\n\r\nB\r\n");
    std::string out;
    EXPECT_EQ(Run({"--fingerprint"}, &out), 0);
    EXPECT_EQ(out, "名单文件：" + PathText(m_dir / u8"抽奖号码库.txt") + "\nSHA-256：" +
                       Sha256Hex("A\r\n\r\nB\r\n") + "\n名单条数：2\n");
}

TEST_F(CommandLineTest, TheExecutableVerifiesWithoutADisplay) {
    MakeEvent();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display to reach, any window the program tried to open would end it with an error.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANI_EXE),
                  {QStringLiteral("--verify"), QString::fromStdString(PathText(m_dir))});
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("审计记录核对无误：OK"))) << out.toStdString();
}

}  // namespace
}  // namespace korvani::testing
