/*
 * Checks how the program answers its command line, mostly by calling RunCommandLine in-process.
 * The fixture gives each test a folder of its own, and Run turns a word list into argc and argv,
 * then keeps the return code and the texts of both streams for the assertions. The code has three
 * outcomes to tell apart: a number is the exit status of a handled command, and nullopt leaves the
 * words to Qt. Two tests need no fixture: one compares ProgramFolder with Qt's own answer, the
 * other starts the built executable without a display.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"
#include "platform/ProgramFolder.h"

namespace korvani {
namespace {

// The folder name joins the process id and the test name, so tests running at the same time in
// separate processes do not share files. m_out and m_err hold the texts of the latest Run and are
// overwritten by the next one.
class CommandLineParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_args_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an aborted earlier run may have left a folder of the same
        // name; its files would spoil the comparisons.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // A participant list is there from the start, so "changes nothing" is compared against
        // real content and an import has a file to replace.
        Put("抽奖号码库.txt", "OLD\r\n");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void Put(const std::string& name, const std::string& bytes) {
        // ASSERT_TRUE leaves just this helper: the test is marked as failed but its body goes on
        // after the call.
        ASSERT_TRUE(WriteFileAtomic(m_dir / PathFromText(name), bytes));
    }
    std::string InDir(const char* name) const { return PathText(m_dir / PathFromText(name)); }
    // Every file of the folder with its bytes.
    std::set<std::pair<std::string, std::string>> Folder() const {
        // A set sorts its entries, so two snapshots compare equal whatever order the directory
        // iterator returns.
        std::set<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir))
            files.emplace(PathText(entry.path()), ReadWholeFile(entry.path()).value_or("<folder>"));
        return files;
    }

    // Runs one command line given without the program name. The fixture folder goes in as the last
    // argument, and an import without DIR writes its list there.
    std::optional<int> Run(std::vector<std::string> args) {
        // The name must go in before the pointers are taken: inserting shifts the strings, and
        // argv points into their buffers.
        args.insert(args.begin(), "korvani");
        std::vector<const char*> argv;
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        std::ostringstream out;
        std::ostringstream err;
        const std::optional<int> code =
            RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, m_dir);
        m_out = out.str();
        m_err = err.str();
        return code;
    }

    std::filesystem::path m_dir;
    std::string m_out;
    std::string m_err;
};

TEST_F(CommandLineParserTest, WrongCommandLinesPrintTheUsageAndChangeNothing) {
    Put("list.txt", "甲\r\n");
    const std::string list = InDir("list.txt");
    // Each problem is the beginning of the expected message, not all of it: the --columns text,
    // for one, goes on after the quoted part. The valid list file and folder in the --import rows
    // make sure that the last words are what is refused.
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"--verfy", "."}, "不认识的选项：--verfy"},
        {{"--"}, "不认识的选项：--"},
        {{"--verify=."}, "不认识的选项：--verify=."},
        {{"-platform", "offscreen", "--verify"}, "命令要写在最前面：--verify"},
        {{"-style", "fusion", "--sheet", "1"}, "不认识的选项：--sheet"},
        {{"--help", "x"}, "--help 多余的参数：x"},
        {{"--help", "--unique"}, "不认识的选项：--unique"},
        {{"--verify", "a", "b"}, "--verify 多余的参数：b"},
        {{"--verify", "--import", list}, "一次只能执行一个命令：--import"},
        {{"--verify", "--header"}, "不认识的选项：--header"},
        {{"--fingerprint", "a", "b"}, "--fingerprint 多余的参数：b"},
        {{"--fingerprint", "--joiner", "x"}, "不认识的选项：--joiner"},
        {{"--import"}, "--import 缺少FILE。"},
        {{"--import", "--header"}, "--import 缺少FILE。"},
        {{"--import", list, PathText(m_dir), "c"}, "--import 多余的参数：c"},
        {{"--import", list, PathText(m_dir), "--sheet"}, "--sheet 后面缺少N。"},
        {{"--import", list, PathText(m_dir), "--joiner"}, "--joiner 后面缺少TEXT。"},
        {{"--import", list, PathText(m_dir), "--sheet", "0"}, "--sheet 需要一个从1开始的工作表序号。"},
        {{"--import", list, PathText(m_dir), "--sheet", "1x"}, "--sheet 需要一个从1开始的工作表序号。"},
        {{"--import", list, PathText(m_dir), "--sheet", "-1"}, "--sheet 需要一个从1开始的工作表序号。"},
        {{"--import", list, PathText(m_dir), "--columns", "A;B"}, "--columns 需要用逗号分开的列字母"},
        {{"--import", list, PathText(m_dir), "--shuffle"}, "不认识的选项：--shuffle"},
        {{"--import", list, PathText(m_dir), "--export-xlsx"}, "一次只能执行一个命令：--export-xlsx"},
        {{"--export-xlsx"}, "--export-xlsx 缺少FILE。"},
        {{"--export-xlsx", InDir("o.xlsx"), PathText(m_dir), "c"}, "--export-xlsx 多余的参数：c"},
        {{"--export-xlsx", InDir("o.xlsx"), "--unique"}, "不认识的选项：--unique"},
    };
    // Taken after list.txt is written. Every case is compared with this one snapshot, so a stray
    // file from one case also fails those after it.
    const auto before = Folder();
    for (const auto& c : cases) {
        const std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(Run(c.args), std::optional<int>(2)) << line;
        EXPECT_EQ(m_out, "") << line;
        EXPECT_TRUE(m_err.starts_with(c.problem)) << line << "\n" << m_err;
        // The newline in front of the usage proves that the problem text ends its own line.
        EXPECT_TRUE(m_err.ends_with("\n" + CommandLineUsage())) << line << "\n" << m_err;
        EXPECT_EQ(Folder(), before) << line;
    }
}

TEST_F(CommandLineParserTest, WithoutACommandTheWordsAreLeftToQt) {
    const std::vector<std::string> cases[] = {
        {},
        {"-platform", "offscreen"},
        {"-style", "fusion", "-reverse"},
        {"-display", ":0", "somefile"},
    };
    // nullopt differs from status 0: nothing was handled, nothing was printed, and the program may
    // go on to open its window.
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), std::nullopt) << ::testing::PrintToString(args);
        EXPECT_EQ(m_out + m_err, "");
    }
}

// The lines of the usage whose first word is `word`.
size_t LinesNaming(const std::string& usage, std::string_view word) {
    // Counts by the first word of indented lines. The word may itself contain spaces, as in
    // "--import FILE [DIR]", which checks the arguments shown with a command too.
    size_t count = 0;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        // Blank lines give npos and unindented lines give 0; neither is an entry, so the heading
        // with the program name is not counted.
        if (start == std::string::npos || start == 0) continue;
        const std::string_view rest = std::string_view(line).substr(start);
        // The character after the word must be a space or the end of the line. Without that,
        // "--head" would also match the "--header" line, where the character at index 6 is 'e',
        // and the count would be 2.
        if (rest.starts_with(word) && (rest.size() == word.size() || rest[word.size()] == ' ')) ++count;
    }
    return count;
}

TEST_F(CommandLineParserTest, HelpListsEveryCommandAndOptionOnce) {
    EXPECT_EQ(Run({"--help"}), std::optional<int>(0));
    EXPECT_EQ(m_err, "");
    EXPECT_EQ(m_out, CommandLineUsage());
    EXPECT_TRUE(m_out.starts_with("用法：korvani [命令]\n")) << m_out;
    size_t named = 0;
    for (const Command& command : CommandTable()) {
        EXPECT_EQ(LinesNaming(m_out, command.name), 1u) << command.name << "\n" << m_out;
        ++named;
        for (const CommandOption& option : command.options) {
            EXPECT_EQ(LinesNaming(m_out, option.name), 1u) << option.name;
            ++named;
        }
    }
    EXPECT_EQ(LinesNaming(m_out, "--import FILE [DIR]"), 1u) << m_out;
    EXPECT_EQ(LinesNaming(m_out, "--export-xlsx FILE [DIR]"), 1u) << m_out;
    EXPECT_EQ(LinesNaming(m_out, "--verify [DIR]"), 1u) << m_out;
    EXPECT_EQ(LinesNaming(m_out, "--head CODE"), 1u) << m_out;
    // 5 + 1 + 7 = 13. A command or option added to the table fails here until this number is
    // raised with it.
    EXPECT_EQ(named, 13u) << "five commands, --head of --verify and the seven options of --import";
}

TEST_F(CommandLineParserTest, CommandsPrintOnlyThroughTheGivenStreams) {
    // GBK has no code for the emoji. The plain import of this list therefore ends with 1, and the
    // one with --skip-unencodable ends with 0 and keeps the first row alone.
    Put("list.csv", "1001,张三\n1002,王😀\n");
    Put("抽奖结果.txt", Gbk("1001 张三  ------  一等奖\r\n"));
    // A folder in the way of the workbook: the export fails after the spreadsheet library is done.
    std::filesystem::create_directories(m_dir / "taken");
    Put("taken/file", "");
    const std::string list = InDir("list.csv");
    // The cases share one folder and run in this order. The file checked at the end is the one
    // left by the --skip-unencodable row, which the later rows must not disturb. The two flags
    // tell which stream must have text.
    const struct {
        std::vector<std::string> args;
        int code;
        bool out;
        bool err;
    } cases[] = {
        {{"--help"}, 0, true, false},
        {{"--fingerprint"}, 0, true, false},
        {{"--fingerprint", InDir("nowhere")}, 2, false, true},
        {{"--verify"}, 2, true, false},
        {{"--import", list}, 1, true, true},
        {{"--import", list, "--skip-unencodable"}, 0, true, true},
        {{"--import", InDir("missing.csv")}, 1, false, true},
        {{"--export-xlsx", InDir("out.xlsx")}, 0, true, false},
        {{"--export-xlsx", InDir("taken")}, 1, false, true},
        {{"--verfy"}, 2, false, true},
    };
    for (const auto& c : cases) {
        const std::string line = ::testing::PrintToString(c.args);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const std::optional<int> code = Run(c.args);
        // Both captures end before the first EXPECT, otherwise the message of a failing check
        // would be swallowed by the capture.
        const std::string stdoutText = ::testing::internal::GetCapturedStdout();
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, std::optional<int>(c.code)) << line << "\n" << m_out << m_err;
        EXPECT_EQ(!m_out.empty(), c.out) << line << "\n" << m_out;
        EXPECT_EQ(!m_err.empty(), c.err) << line << "\n" << m_err;
        EXPECT_EQ(stdoutText, "") << line;
        EXPECT_EQ(stderrText, "") << line;
    }
    // The comma of "1001,张三" has become a space and the line ends with CR LF, in GBK bytes.
    EXPECT_EQ(ReadWholeFile(m_dir / u8"抽奖号码库.txt"), Gbk("1001 张三\r\n"));
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningExecutable) {
    // Qt knows this folder only once an application object exists, so the test relies on the test
    // program having created one.
    const std::filesystem::path expected = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(ProgramFolder(nullptr), expected);
    EXPECT_EQ(ProgramFolder("/elsewhere/korvani"), expected) << "the system's answer comes first";
}

// The real executable, started where no display can be reached: a mistyped command must be
// answered before anything needs one.
TEST(CommandLineExecutableTest, AMistypedCommandEndsWithStatusTwoWithoutADisplay) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited value such as "offscreen" would let the window system start without a display,
    // and the test would no longer prove anything.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVANI_EXE), {QStringLiteral("--verfy"), QStringLiteral(".")});
    ASSERT_TRUE(process.waitForFinished(20000));
    QByteArray errBytes = process.readAllStandardError();
#ifdef _WIN32
    // Text written to a Windows console stream ends its lines with CR LF.
    errBytes.replace("\r\n", "\n");
#endif
    const std::string err = errBytes.toStdString();
    // Checked before the exit code, which means nothing after a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(process.exitCode(), 2) << err;
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "");
    // The whole text is compared, so one extra line from Qt about a display it cannot reach would
    // fail the test.
    EXPECT_EQ(err, "不认识的选项：--verfy\n" + CommandLineUsage());
}

}  // namespace
}  // namespace korvani
