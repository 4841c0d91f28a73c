#pragma once

#include <string_view>

namespace korvani {

struct CommandCall;

// The commands of the command line, one file each. CommandTable() names them and their words.

// Prints the usage.
int RunHelpCommand(const CommandCall& call);
// Checks the event in the folder: the verifier's report, a line per session and draw, the check
// codes to publish and a summary, printed as it goes; exit 0 only when everything checks, 1 when something
// does not, 2 when the folder cannot be checked.
int RunVerifyCommand(const CommandCall& call);
// Prints the participant list's SHA-256 and entry count, to publish before the event.
int RunFingerprintCommand(const CommandCall& call);
// Makes a spreadsheet or text file the participant list, as the import dialog does.
int RunImportCommand(const CommandCall& call);
// Writes the winners of the results log to a workbook.
int RunExportXlsxCommand(const CommandCall& call);

// The option of --verify: the check code published for the record's end.
inline constexpr std::string_view kHeadOption = "--head";

// The options of --import.
inline constexpr std::string_view kSheetOption = "--sheet";
inline constexpr std::string_view kColumnsOption = "--columns";
inline constexpr std::string_view kJoinerOption = "--joiner";
inline constexpr std::string_view kHeaderOption = "--header";
inline constexpr std::string_view kUniqueOption = "--unique";
inline constexpr std::string_view kSkipUnencodableOption = "--skip-unencodable";
inline constexpr std::string_view kHiddenOption = "--hidden";

}  // namespace korvani
