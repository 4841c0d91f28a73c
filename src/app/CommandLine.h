#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// What a command gets: the folder to use when none is named (the executable's folder), the words
// after its option, and where to print.
struct CommandLineArgs {
    std::filesystem::path defaultDir;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
};

// One command of the command line; `run` returns the process's exit code.
struct CommandLineEntry {
    std::string_view option;     // "--verify"
    std::string_view arguments;  // "[DIR]", shown by --help
    std::string_view help;       // one line, shown by --help
    int (*run)(const CommandLineArgs& args);
};

// Every command; a new one is one more line in this table (CommandLine.cpp).
std::span<const CommandLineEntry> CommandLineTable();

// Runs the command that argv[1] names, without any window. Nothing when argv names no command of
// the table: the program then starts its windows as usual (and Qt sees its own options).
std::optional<int> RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                  const std::filesystem::path& defaultDir);
// The same with standard output and error, and the executable's folder as the default.
std::optional<int> RunCommandLine(int argc, const char* const* argv);

int RunHelpCommand(const CommandLineArgs& args);
// Checks the event in the folder: one line per session and draw, a summary; exit 0 only when
// everything checks, 1 when something does not, 2 when the folder cannot be checked.
int RunVerifyCommand(const CommandLineArgs& args);
// Prints the participant list's SHA-256 and entry count, to publish before the event.
int RunFingerprintCommand(const CommandLineArgs& args);

}  // namespace korvani
