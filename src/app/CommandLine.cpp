/*
 * Takes the program's arguments apart against a static table of commands and runs the one they
 * name, without a window. RunCommandLine gathers the arguments, ParseCommandLine looks them up in
 * kCommands and leaves a command, a problem or neither, and the command's `run` then gets its
 * words and options as a CommandCall. The usage is built from the same table, so a row added there
 * is both parsed and explained. Parsing prints nothing: a problem comes back as text, and
 * WrongCommandLine prints it with the usage, as it does for mistakes a command reports through
 * Refuse.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <ostream>

#include "app/commands/Commands.h"
#include "platform/FileIo.h"

namespace korvani {

namespace {

constexpr CommandWord kFolderWord[] = {{"DIR", true}};
constexpr CommandWord kFileAndFolderWords[] = {{"FILE", false}, {"DIR", true}};

constexpr CommandOption kImportOptions[] = {
    {kSheetOption, "N", "读取工作簿的第N个工作表（默认第一个）"},
    {kColumnsOption, "A,C", "组成一条名单的列，按所写的顺序连接（默认所有的列）"},
    {kJoinerOption, "TEXT", "连接各列的文字（默认一个空格）"},
    {kHeaderOption, "", "第一行是表头，不导入"},
    {kUniqueOption, "", "去掉重复的名单"},
    {kSkipUnencodableOption, "", "跳过含有GBK无法保存的字符的行，导入其余名单（默认不导入）"},
    {kHiddenOption, "", "工作表里隐藏的行（包括被筛选隐藏的行）也导入（默认不导入）"},
};

constexpr CommandOption kVerifyOptions[] = {
    {kHeadOption, "CODE", "核对审计记录是否止于公布的校验码（如“3fa2 91c0 7be1”，可不带空格，不分大小写）"},
};

// The spans in the rows point at the arrays above, so those must keep static storage. Required
// words must come before optional ones, because the message about a missing word picks it by
// position.
constexpr Command kCommands[] = {
    {"--help", {}, {}, "显示本说明", "", RunHelpCommand},
    {"--verify", kFolderWord, kVerifyOptions,
     "按审计记录核对DIR中的活动：每次启动和每轮抽奖一行，最后是校验码和总结",
     "退出状态：0 全部核对无误，1 有不符之处，2 无法核对该目录", RunVerifyCommand},
    {"--fingerprint",
     kFolderWord,
     {},
     "显示DIR中抽奖号码库.txt的SHA-256和名单条数，供活动前公布",
     "",
     RunFingerprintCommand},
    {"--import", kFileAndFolderWords, kImportOptions,
     "把名单文件（.xlsx、.csv、.tsv、.txt）导入为DIR中的抽奖号码库.txt", "原名单保存为抽奖号码库_bak.txt",
     RunImportCommand},
    {"--export-xlsx",
     kFileAndFolderWords,
     {},
     "把DIR中抽奖结果.txt的中奖人写成.xlsx工作簿",
     "",
     RunExportXlsxCommand},
};

constexpr std::string_view kUsageHead =
    "用法：korvani [命令]\n"
    "不带命令时启动抽奖。下列命令不打开窗口，DIR默认为程序所在的目录。\n";
constexpr std::string_view kCommandIndent = "  ";
constexpr std::string_view kOptionIndent = "      ";

bool IsOptionWord(std::string_view word) {
    return word.starts_with("--");
}

// Matches the whole name, case included. The pointer goes into the static table, so it stays valid
// for the whole run.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

const CommandOption* FindOption(const Command& command, std::string_view name) {
    for (const CommandOption& option : command.options)
        if (option.name == name) return &option;
    return nullptr;
}

// Columns the text takes in a terminal: Chinese characters and full-width signs take two.
size_t DisplayWidth(std::string_view text) {
    // Counted from UTF-8 lead bytes; the continuation bytes 0x80 to 0xBF add nothing. "DIR抽奖"
    // gives 3 + 2 + 2 = 7 columns, although it is nine bytes long.
    size_t width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ++width;
        } else if (byte >= 0xE0) {
            width += 2;
        } else if (byte >= 0xC0) {
            ++width;
        }
    }
    return width;
}

// Optional words go in brackets: the row of --import gives "--import FILE [DIR]".
std::string Synopsis(const Command& command) {
    std::string synopsis(command.name);
    for (const CommandWord& word : command.words) {
        synopsis += ' ';
        synopsis += word.optional ? "[" + std::string(word.name) + "]" : std::string(word.name);
    }
    return synopsis;
}

// Every mistake on the command line ends here: what is wrong, then the usage.
int WrongCommandLine(std::ostream& err, std::string_view problem) {
    err << problem << '\n' << CommandLineUsage();
    // Flushed here because a parsing mistake returns from RunCommandLine before its own flushes.
    err.flush();
    return kCommandLineWrong;
}

std::string OptionSynopsis(const CommandOption& option) {
    std::string synopsis(option.name);
    if (!option.value.empty()) synopsis += " " + std::string(option.value);
    return synopsis;
}

}  // namespace

std::span<const Command> CommandTable() {
    return kCommands;
}

std::string CommandLineUsage() {
    // Rows are collected first, because the help column starts two columns past the widest left
    // side, which is known only once each has been measured.
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const Command& command : kCommands) {
        rows.emplace_back(std::string(kCommandIndent) + Synopsis(command), command.help);
        // A note gets an empty left side, so it lines up under the help text.
        if (!command.note.empty()) rows.emplace_back(std::string(), command.note);
        for (const CommandOption& option : command.options)
            rows.emplace_back(std::string(kOptionIndent) + OptionSynopsis(option), option.help);
    }
    size_t column = 0;
    for (const auto& row : rows) column = std::max(column, DisplayWidth(row.first));
    column += 2;
    std::string usage(kUsageHead);
    for (const auto& [left, right] : rows) {
        usage += left;
        // Padded by display width, not bytes. `column` is at least two more than each left side,
        // so the unsigned subtraction cannot wrap.
        usage.append(column - DisplayWidth(left), ' ');
        usage += right;
        usage += '\n';
    }
    return usage;
}

ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args) {
    ParsedCommandLine parsed;
    if (args.empty()) return parsed;
    parsed.command = FindCommand(args[0]);
    if (parsed.command == nullptr) {
        // No command: every word is Qt's, but a double dash is always meant for this program.
        for (const std::string_view arg : args) {
            if (!IsOptionWord(arg)) continue;
            // args[0] is already known not to be a command, so one found here stands too late.
            // Only the first such word is reported.
            parsed.problem = (FindCommand(arg) ? "命令要写在最前面：" : "不认识的选项：") + std::string(arg);
            break;
        }
        return parsed;
    }
    const Command& command = *parsed.command;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!IsOptionWord(arg)) {
            parsed.words.emplace_back(arg);
            continue;
        }
        const CommandOption* option = FindOption(command, arg);
        if (option == nullptr) {
            parsed.problem =
                (FindCommand(arg) ? "一次只能执行一个命令：" : "不认识的选项：") + std::string(arg);
            return parsed;
        }
        if (option->value.empty()) {
            parsed.options.emplace_back(option->name, std::string());
        } else if (i + 1 < args.size()) {
            // Stepping `i` consumes the value, so the loop does not also take it for a word or an
            // option.
            parsed.options.emplace_back(option->name, std::string(args[++i]));
        } else {
            parsed.problem = std::string(option->name) + " 后面缺少" + std::string(option->value) + "。";
            return parsed;
        }
    }
    const size_t required = static_cast<size_t>(std::count_if(
        command.words.begin(), command.words.end(), [](const CommandWord& w) { return !w.optional; }));
    // The number of words given is also the index of the next one expected: --import alone has 0
    // of 1 required words and reports words[0], FILE. After --import FILE DIR, a third word is
    // surplus and is reported from index 2.
    if (parsed.words.size() < required) {
        parsed.problem =
            std::string(command.name) + " 缺少" + std::string(command.words[parsed.words.size()].name) + "。";
    } else if (parsed.words.size() > command.words.size()) {
        parsed.problem = std::string(command.name) + " 多余的参数：" + parsed.words[command.words.size()];
    }
    return parsed;
}

bool CommandCall::Has(std::string_view option) const {
    return Value(option) != nullptr;
}

const std::string* CommandCall::Value(std::string_view option) const {
    // No early exit, so a later use of the same option replaces an earlier one. A switch yields a
    // pointer to an empty string, which is not null, so Has works for switches too. The pointer
    // goes into `options` and is valid only as long as this call.
    const std::string* value = nullptr;
    for (const auto& [name, given] : options)
        if (name == option) value = &given;
    return value;
}

std::filesystem::path CommandCall::FolderWord(size_t index) const {
    // For --import list.csv there is one word, so FolderWord(1) falls back to the program's
    // folder.
    return index < words.size() ? PathFromText(words[index]) : programFolder;
}

int CommandCall::Refuse(std::string_view problem) const {
    return WrongCommandLine(err, problem);
}

std::optional<int> RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                  const std::filesystem::path& programFolder) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr) args.emplace_back(argv[i]);
    ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.problem.empty()) return WrongCommandLine(err, parsed.problem);
    // Must follow the problem check: a mistake without a command also leaves `command` null and
    // must not start the windows.
    if (parsed.command == nullptr) return std::nullopt;
    const CommandCall call{
        *parsed.command, std::move(parsed.words), std::move(parsed.options), programFolder, out, err};
    const int code = parsed.command->run(call);
    out.flush();
    err.flush();
    return code;
}

}  // namespace korvani
