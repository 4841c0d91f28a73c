/*
 * Turns the options into an ImportChoice, reads the source file into a table, builds the list from
 * it and writes that list to the folder. Malformed options are refused first, then an event that
 * has begun, then an unreadable file or sheet. WriteImportedList comes last, so an earlier failure
 * returns before the new list is written.
 */
#include <charconv>
#include <ostream>

#include "app/CommandLine.h"
#include "app/SpreadsheetCommands.h"
#include "app/commands/Commands.h"
#include "draw/ListImport.h"
#include "platform/FileIo.h"
#include "platform/ListFile.h"

namespace korvani {

namespace {

// A whole number from 1 up, and nothing else.
std::optional<size_t> CountingNumber(std::string_view text) {
    size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that is not a digit: "3a" gives 3 with end one short
    // of the text, so the end test rejects it. Empty text, a sign, a leading space or an overflow
    // sets the error, and "0" fails the last test.
    if (error != std::errc() || end != text.data() + text.size() || number == 0) return std::nullopt;
    return number;
}

}  // namespace

int RunImportCommand(const CommandCall& call) {
    ImportChoice choice;
    choice.headerRow = call.Has(kHeaderOption);
    choice.dropRepeats = call.Has(kUniqueOption);
    if (const std::string* joiner = call.Value(kJoinerOption)) choice.joiner = *joiner;
    choice.includeHidden = call.Has(kHiddenOption);
    size_t sheetNumber = 1;
    if (const std::string* text = call.Value(kSheetOption)) {
        const std::optional<size_t> number = CountingNumber(*text);
        if (!number) return call.Refuse(std::string(kSheetOption) + " 需要一个从1开始的工作表序号。");
        sheetNumber = *number;
    }
    const std::string* columnsText = call.Value(kColumnsOption);
    if (columnsText != nullptr) {
        const std::optional<std::vector<uint32_t>> columns = ParseColumnList(*columnsText);
        if (!columns) return call.Refuse(std::string(kColumnsOption) + " 需要用逗号分开的列字母，例如 A,C。");
        choice.columns = *columns;
    }
    const std::filesystem::path appDir = call.FolderWord(1);

    // Asked before the source file is opened, so once the event has begun no list is read or
    // written.
    if (EventHasBegun(appDir, false)) {
        call.err << kImportRefusedAfterDraw << '\n';
        return 1;
    }
    ListFile file;
    ListTable table;
    if (!file.Open(PathFromText(call.words[0]))) {
        call.err << file.Error() << '\n';
        return 1;
    }
    // Sheets count as their tabs show: hidden sheets are passed over.
    size_t sheet = 0;
    // Other kinds of file are read with sheet 0, so a valid --sheet number has no effect on them.
    if (file.FileKind() == ListFile::Kind::Workbook) {
        const std::optional<size_t> visible = file.VisibleSheet(sheetNumber);
        if (!visible) {
            size_t shown = 0;
            for (size_t i = 0; i < file.SheetNames().size(); ++i) shown += file.SheetHidden(i) ? 0 : 1;
            call.err << "没有第" << sheetNumber << "个工作表（能看到的工作表共" << shown
                     << "个，隐藏的不算）。\n";
            return 1;
        }
        sheet = *visible;
    }
    if (!file.Read(sheet, table)) {
        call.err << file.Error() << '\n';
        return 1;
    }
    if (!file.EncodingName().empty()) call.out << "文件编码：" << file.EncodingName() << '\n';
    // The default has to wait until here, because the table's columns are known only after Read.
    if (columnsText == nullptr) choice.columns = AllColumns(table);
    const ImportedList list = BuildImportedList(table, choice);
    if (!list.error.empty()) {
        call.err << list.error << '\n';
        return 1;
    }
    const std::vector<std::string> notes = ReadingNotes(table, list);
    // The first note gets the heading and later ones a comma, so they form one sentence, closed
    // below.
    for (size_t i = 0; i < notes.size(); ++i) call.out << (i == 0 ? "说明：" : "，") << notes[i];
    if (!notes.empty()) call.out << "。\n";
    if (list.unencodableCount > 0) {
        call.err << "有" << list.unencodableCount << "行含有GBK无法保存的字符：\n";
        for (const UnencodableRow& row : list.unencodable) {
            call.err << "  第" << row.row << "行：" << row.text << " —";
            for (const char32_t c : row.characters) call.err << ' ' << DescribeCharacter(c);
            call.err << '\n';
        }
        // The rows are reported either way; the option decides only whether the import goes on
        // without them.
        if (!call.Has(kSkipUnencodableOption)) {
            call.err << "没有导入。加上 " << kSkipUnencodableOption << " 可以跳过这些行导入其余名单。\n";
            return 1;
        }
    }
    const ListWriteOutcome outcome = WriteImportedList(appDir, list);
    (outcome.written ? call.out : call.err) << outcome.message << '\n';
    return outcome.written ? 0 : 1;
}

}  // namespace korvani
