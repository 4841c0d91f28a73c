#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvani {

struct CommandCall;

// An option of a command: a switch, or one that takes the next word as its value.
struct CommandOption {
    std::string_view name;   // "--sheet"
    std::string_view value;  // "N" as the usage shows it; empty for a switch
    std::string_view help;
};

// A word of a command that is not an option, in the order the command takes them.
struct CommandWord {
    std::string_view name;  // "FILE"
    bool optional = false;
};

// One command of the command line; `run` returns the process's exit code.
struct Command {
    std::string_view name;  // "--verify"
    std::span<const CommandWord> words;
    std::span<const CommandOption> options;
    std::string_view help;  // shown beside the command in the usage
    std::string_view note;  // shown on the next line when not empty
    int (*run)(const CommandCall& call);
};

// Every command; the usage and the parser both come from this table (CommandLine.cpp).
std::span<const Command> CommandTable();
// The usage that --help prints and every mistake on the command line is answered with.
std::string CommandLineUsage();

// A command line taken apart. Without a command and without a problem the windows start, and Qt
// sees its own options (-platform, -style, …).
struct ParsedCommandLine {
    const Command* command = nullptr;
    std::vector<std::string> words;
    std::vector<std::pair<std::string_view, std::string>> options;  // as given; "" for a switch
    std::string problem;  // not empty: the line is wrong, nothing runs
};
// `args` are the program's arguments after its own name. Any word starting with "--" is a command,
// an option of the command named first, or a mistake.
ParsedCommandLine ParseCommandLine(std::span<const std::string_view> args);

// What a command runs with: its words and options, the folder it uses when none is named, and
// where it prints. A command prints through `out` and `err` only.
struct CommandCall {
    const Command& command;
    std::vector<std::string> words;
    std::vector<std::pair<std::string_view, std::string>> options;
    std::filesystem::path programFolder;
    std::ostream& out;
    std::ostream& err;

    bool Has(std::string_view option) const;
    // The value given last to `option`, or nothing.
    const std::string* Value(std::string_view option) const;
    // The folder named by the word at `index`, or the program's folder when it is left out.
    std::filesystem::path FolderWord(size_t index) const;
    // Prints `problem` and the usage on `err`; returns the exit code of a wrong command line.
    int Refuse(std::string_view problem) const;
};

inline constexpr int kCommandLineWrong = 2;

// Runs the command that the arguments name, without any window. A wrong command line prints the
// usage on `err` and gives kCommandLineWrong. Nothing when no command is named: the program then
// starts its windows.
std::optional<int> RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                  const std::filesystem::path& programFolder);

}  // namespace korvani
