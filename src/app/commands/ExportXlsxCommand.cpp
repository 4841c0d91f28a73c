/*
 * Reads the results log from the folder and passes its text to ExportResultsWorkbook, which yields
 * the number of winners written or an error text.
 */
#include <ostream>

#include "app/CommandLine.h"
#include "app/SpreadsheetCommands.h"
#include "app/commands/Commands.h"
#include "platform/FileIo.h"

namespace korvani {

int RunExportXlsxCommand(const CommandCall& call) {
    const std::filesystem::path appDir = call.FolderWord(1);
    // A log that cannot be read becomes empty text, which the export treats like an empty log.
    const std::string results = ReadWholeFile(appDir / u8"抽奖结果.txt").value_or(std::string());
    std::string error;
    const std::optional<size_t> winners = ExportResultsWorkbook(appDir, results, call.words[0], &error);
    if (!winners) {
        call.err << error << '\n';
        return 1;
    }
    call.out << "已导出" << *winners << "名中奖人到 " << call.words[0] << '\n';
    return 0;
}

}  // namespace korvani
