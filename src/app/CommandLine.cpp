#include "app/CommandLine.h"

#include <iostream>
#include <system_error>

#include <QStringList>

#include "app/SpreadsheetCommands.h"
#include "draw/EventVerifier.h"

namespace korvani {

namespace {

// The spreadsheet commands read their own options; they get the words as the program got them.
int RunSpreadsheetEntry(std::string_view option, const CommandLineArgs& args) {
    QStringList words{QStringLiteral("korvani"), QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size()))};
    for (const std::string& word : args.args) words << QString::fromLocal8Bit(word.c_str());
    return RunSpreadsheetCommand(words).value_or(2);
}
int RunImportEntry(const CommandLineArgs& args) {
    return RunSpreadsheetEntry("--import", args);
}
int RunExportXlsxEntry(const CommandLineArgs& args) {
    return RunSpreadsheetEntry("--export-xlsx", args);
}

constexpr CommandLineEntry kCommands[] = {
    {"--help", "", "show the commands and end", RunHelpCommand},
    {"--verify", "[DIR]", "check the event in DIR (default: the program's folder) against its audit record",
     RunVerifyCommand},
    {"--fingerprint", "[DIR]", "print the SHA-256 and entry count of the participant list in DIR",
     RunFingerprintCommand},
    {"--import", "FILE [DIR]", "import a list (.xlsx, .csv, .tsv, .txt) as the participant list in DIR",
     RunImportEntry},
    {"--export-xlsx", "FILE [DIR]", "write the winners of the results in DIR to an .xlsx workbook",
     RunExportXlsxEntry},
};

std::filesystem::path ExecutableDir(const char* argv0) {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return exe.parent_path();
    const std::filesystem::path fallback = std::filesystem::absolute(argv0 ? argv0 : "", error);
    return error ? std::filesystem::path(".") : fallback.parent_path();
}

// The folder named by the command's only argument, or the default; nothing when more are given.
std::optional<std::filesystem::path> FolderArgument(const CommandLineArgs& args, std::string_view option) {
    if (args.args.size() > 1) {
        args.err << "korvani: " << option << " takes at most one folder\n";
        return std::nullopt;
    }
    return args.args.empty() ? args.defaultDir : std::filesystem::path(args.args.front());
}

}  // namespace

std::span<const CommandLineEntry> CommandLineTable() {
    return kCommands;
}

int RunHelpCommand(const CommandLineArgs& args) {
    args.out << "Usage: korvani [COMMAND]\n"
                "Without a command the prize draw starts. Commands (no window opens):\n";
    for (const CommandLineEntry& entry : CommandLineTable()) {
        std::string left = "  " + std::string(entry.option);
        if (!entry.arguments.empty()) left += " " + std::string(entry.arguments);
        if (left.size() < 24) left.resize(24, ' ');
        args.out << left << ' ' << entry.help << '\n';
    }
    args.out << "Options of --import:\n" << SpreadsheetImportOptionsText().toStdString();
    args.out << "Exit status of --verify: 0 every draw checks, 1 something does not, 2 the folder cannot be "
                "checked.\n";
    return 0;
}

int RunVerifyCommand(const CommandLineArgs& args) {
    const std::optional<std::filesystem::path> dir = FolderArgument(args, "--verify");
    if (!dir) return 2;
    const EventVerdict verdict = VerifyEvent(*dir);
    for (const std::string& line : verdict.report) args.out << line << '\n';
    args.out.flush();
    if (verdict.ok) return 0;
    return verdict.unusable ? 2 : 1;
}

int RunFingerprintCommand(const CommandLineArgs& args) {
    const std::optional<std::filesystem::path> dir = FolderArgument(args, "--fingerprint");
    if (!dir) return 2;
    const std::filesystem::path list = ParticipantListPath(*dir);
    const std::optional<ListFingerprint> fingerprint = FingerprintList(list);
    if (!fingerprint) {
        args.err << "korvani: no readable participant list " << list.string() << '\n';
        return 2;
    }
    args.out << "list:    " << list.string() << '\n'
             << "SHA-256: " << fingerprint->sha256 << '\n'
             << "entries: " << fingerprint->count << '\n';
    return 0;
}

std::optional<int> RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                  const std::filesystem::path& defaultDir) {
    if (argc < 2 || argv[1] == nullptr) return std::nullopt;
    const std::string_view option = argv[1];
    for (const CommandLineEntry& entry : CommandLineTable()) {
        if (entry.option != option) continue;
        CommandLineArgs args{defaultDir, {}, out, err};
        for (int i = 2; i < argc; ++i) args.args.emplace_back(argv[i]);
        return entry.run(args);
    }
    return std::nullopt;
}

std::optional<int> RunCommandLine(int argc, const char* const* argv) {
    if (argc < 2) return std::nullopt;
    return RunCommandLine(argc, argv, std::cout, std::cerr, ExecutableDir(argv[0]));
}

}  // namespace korvani
