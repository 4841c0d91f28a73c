#include "app/SpreadsheetCommands.h"

#include <QFile>
#include <cstdio>
#include <system_error>

#include "draw/AuditWinners.h"
#include "draw/DrawCycle.h"
#include "draw/DrawMessage.h"
#include "draw/ListImport.h"
#include "draw/ResultsLogRows.h"
#include "platform/FileIo.h"
#include "platform/GbkConversion.h"
#include "platform/ListFile.h"
#include "platform/XlsxWriter.h"

namespace korvani {

namespace {

void Print(std::FILE* stream, const std::string& utf8) {
    std::fputs(utf8.c_str(), stream);
    std::fputc('\n', stream);
}

std::filesystem::path NativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

std::filesystem::path ExecutableDir(const QStringList& args) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path();
    return NativePath(args.value(0)).parent_path();
}

int Usage(const std::string& problem) {
    Print(stderr, problem);
    Print(stderr, "Usage:\n" + SpreadsheetHelpText().toStdString());
    return 2;
}

int RunImport(const QStringList& args) {
    QStringList positional;
    ImportChoice choice;
    bool columnsGiven = false;
    bool skipUnencodable = false;
    size_t sheet = 0;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QStringLiteral("--header")) {
            choice.headerRow = true;
        } else if (arg == QStringLiteral("--unique")) {
            choice.dropRepeats = true;
        } else if (arg == QStringLiteral("--skip-unencodable")) {
            skipUnencodable = true;
        } else if (arg == QStringLiteral("--sheet") && hasValue) {
            bool ok = false;
            const qlonglong n = args[++i].toLongLong(&ok);
            if (!ok || n < 1) return Usage("--sheet 需要一个从1开始的工作表序号。");
            sheet = static_cast<size_t>(n - 1);
        } else if (arg == QStringLiteral("--columns") && hasValue) {
            const std::optional<std::vector<uint32_t>> columns = ParseColumnList(args[++i].toStdString());
            if (!columns) return Usage("--columns 需要用逗号分开的列字母，例如 A,C。");
            choice.columns = *columns;
            columnsGiven = true;
        } else if (arg == QStringLiteral("--joiner") && hasValue) {
            choice.joiner = args[++i].toStdString();
        } else if (arg.startsWith(QStringLiteral("--"))) {
            return Usage("不认识的选项：" + arg.toStdString());
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty() || positional.size() > 2)
        return Usage("--import 需要一个名单文件，和可选的程序目录。");
    const std::filesystem::path appDir =
        positional.size() == 2 ? NativePath(positional[1]) : ExecutableDir(args);

    if (EventHasBegun(appDir, false)) {
        Print(stderr, std::string(kImportRefusedAfterDraw));
        return 1;
    }
    ListFile file;
    ListTable table;
    if (!file.Open(NativePath(positional[0])) || !file.Read(sheet, table)) {
        Print(stderr, file.Error());
        return 1;
    }
    if (!file.EncodingName().empty()) Print(stdout, "文件编码：" + file.EncodingName());
    if (!columnsGiven) choice.columns = AllColumns(table);
    const ImportedList list = BuildImportedList(table, choice);
    if (list.unencodableCount > 0) {
        Print(stderr, "有" + std::to_string(list.unencodableCount) + "行含有GBK无法保存的字符：");
        for (const UnencodableRow& row : list.unencodable) {
            std::string characters;
            for (const char32_t c : row.characters) characters += " " + DescribeCharacter(c);
            Print(stderr, "  第" + std::to_string(row.row) + "行：" + row.text + " —" + characters);
        }
        if (!skipUnencodable) {
            Print(stderr, "没有导入。加上 --skip-unencodable 可以跳过这些行导入其余名单。");
            return 1;
        }
    }
    const ListWriteOutcome outcome = WriteImportedList(appDir, list);
    Print(outcome.written ? stdout : stderr, outcome.message);
    return outcome.written ? 0 : 1;
}

int RunExport(const QStringList& args) {
    if (args.size() < 3 || args.size() > 4)
        return Usage("--export-xlsx 需要一个输出文件，和可选的程序目录。");
    const std::filesystem::path appDir = args.size() == 4 ? NativePath(args[3]) : ExecutableDir(args);
    const std::string results = ReadWholeFile(appDir / "抽奖结果.txt").value_or(std::string());
    std::string error;
    const std::optional<size_t> winners = ExportResultsWorkbook(appDir, results, NativePath(args[2]), &error);
    if (!winners) {
        Print(stderr, error);
        return 1;
    }
    Print(stdout, "已导出" + std::to_string(*winners) + "名中奖人到 " + args[2].toStdString());
    return 0;
}

}  // namespace

std::optional<int> RunSpreadsheetCommand(const QStringList& args) {
    if (args.size() < 2) return std::nullopt;
    if (args[1] == QStringLiteral("--import")) return RunImport(args);
    if (args[1] == QStringLiteral("--export-xlsx")) return RunExport(args);
    return std::nullopt;
}

QStringList ArgumentList(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

QString SpreadsheetImportOptionsText() {
    return QStringLiteral(
        "      --sheet N            read the N-th sheet of a workbook (default: the first)\n"
        "      --columns A,C        the columns that make an entry, joined in this order (default: all)\n"
        "      --joiner TEXT        the text between joined columns (default: one blank)\n"
        "      --header             the first row is a header and is not imported\n"
        "      --unique             drop repeated entries\n"
        "      --skip-unencodable   skip rows holding characters GBK cannot store (default: refuse)\n");
}

QString SpreadsheetHelpText() {
    return QStringLiteral(
               "  --import FILE [DIR]      import a list (.xlsx, .csv, .tsv, .txt) as DIR's 抽奖号码库.txt\n"
               "                           (DIR: the program's folder by default; the old list is kept as\n"
               "                           抽奖号码库_bak.txt)\n") +
           SpreadsheetImportOptionsText() +
           QStringLiteral(
               "  --export-xlsx FILE [DIR] write the winners of DIR's 抽奖结果.txt to an .xlsx workbook\n");
}

ListWriteOutcome WriteImportedList(const std::filesystem::path& appDir, const ImportedList& list) {
    if (list.entryCount == 0) return {false, std::string(kImportNoEntries)};
    if (list.entryCount > kPoolLimit) return {false, std::string(kPoolTooLargeMessage.text)};
    switch (WriteParticipantList(appDir, list.fileBytes)) {
        case ListWriteResult::Written:
            break;
        case ListWriteResult::BackupFailed:
            return {false,
                    "无法保存原名单的备份（抽奖号码库_bak.txt），新名单没有写入。请检查目录是否可写：" +
                        appDir.string()};
        case ListWriteResult::WriteFailed:
            return {false, "无法写入抽奖号码库.txt，原名单没有改变。请检查目录是否可写：" + appDir.string()};
    }
    std::string message = "已导入" + std::to_string(list.entryCount) + "条名单。";
    if (list.repeatsDropped > 0) message += "去掉重复" + std::to_string(list.repeatsDropped) + "条。";
    if (list.unencodableCount > 0)
        message += "跳过无法保存的" + std::to_string(list.unencodableCount) + "行。";
    return {true, message};
}

std::optional<size_t> ExportResultsWorkbook(const std::filesystem::path& appDir, std::string_view resultsGbk,
                                            const std::filesystem::path& file, std::string* error) {
    std::vector<ResultRow> rows = ParseResultsLog(resultsGbk);
    AssignWinnerTimes(rows, ReadAuditWinners(appDir));
    SheetContent sheet;
    sheet.name = "中奖结果";
    sheet.header = {"序号", "奖项", "中奖人", "时间", "备注"};
    sheet.numberColumns = {0};
    size_t winners = 0;
    GbkDecoder decoder;
    const auto utf8 = [&decoder](std::string_view gbk) { return decoder.ToUtf8(gbk); };
    for (const ResultRow& row : rows) {
        switch (row.kind) {
            case ResultRow::Kind::Winner:
                ++winners;
                sheet.rows.push_back({std::to_string(row.ordinal), utf8(row.tier), utf8(row.entry), row.time,
                                      row.forfeited ? "已放弃领奖" : ""});
                break;
            case ResultRow::Kind::Forfeit:
                sheet.rows.push_back({"", "", utf8(row.entry), "", "放弃领奖"});
                break;
            case ResultRow::Kind::Other:
                sheet.rows.push_back({"", "", utf8(row.entry), "", ""});
                break;
        }
    }
    if (!WriteXlsx(file, sheet, error)) return std::nullopt;
    return winners;
}

}  // namespace korvani
