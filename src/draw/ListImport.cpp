/*
 * Turns the rows of a read table into the bytes of the participant list and puts that list in
 * place. BuildImportedList joins the chosen cells of each row, leaves out rows it cannot or should
 * not take, and encodes the rest one entry per line, counting what was left out. GuessHeaderRow,
 * AllColumns and ParseColumnList help to fill in the choice beforehand, and ReadingNotes and
 * DescribeCharacter word the outcome. WriteParticipantList backs up the existing list before
 * replacing it.
 */
#include "draw/ListImport.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string_view>
#include <unordered_set>

#include "platform/FileCopy.h"
#include "platform/FileIo.h"
#include "platform/GbkConversion.h"

namespace korvani {

namespace {

// An entry already written to the list, known by its place in the list's bytes, so that looking
// for repeats costs no copy of the entries.
struct Span {
    size_t begin;
    size_t length;
};

// Hashes the text a span covers, not its numbers, so equal entries at different places meet. It
// holds a pointer to the string object and spans hold offsets, so both survive a reallocation of
// the bytes. Bytes covered by a span in the set must not change or be cut off.
struct SpanHash {
    const std::string* bytes;
    size_t operator()(const Span& s) const {
        return std::hash<std::string_view>{}(std::string_view(*bytes).substr(s.begin, s.length));
    }
};

struct SpanEqual {
    const std::string* bytes;
    bool operator()(const Span& a, const Span& b) const {
        const std::string_view all(*bytes);
        return all.substr(a.begin, a.length) == all.substr(b.begin, b.length);
    }
};

// Appends a cell with every line break (CR LF, LF or a lone CR) turned into one blank.
void AppendOneLine(std::string& entry, std::string_view cell) {
    // The list keeps one entry per line, so a break inside a cell would split it in two. "a\r\nb"
    // becomes "a b".
    for (size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c == '\r') {
            if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
            entry.push_back(' ');
        } else if (c == '\n') {
            entry.push_back(' ');
        } else {
            entry.push_back(c);
        }
    }
}

}  // namespace

namespace {

bool IsNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Takes the first row for a header when some column has text there and only digits in up to five
// rows below, such as 工号 above 1001 and 1002. A blank or a decimal point below rules that column
// out. One data row is enough, and only the first 64 columns are looked at.
bool GuessHeaderRow(const ListTable& table) {
    constexpr size_t kRowsLooked = 5;
    const size_t last = std::min(table.RowCount(), kRowsLooked + 1);
    if (last < 2) return false;
    for (uint32_t column = 0; column < std::min<uint32_t>(table.ColumnCount(), 64); ++column) {
        const std::string_view first = table.Cell(0, column);
        if (first.empty() || IsNumber(first)) continue;
        bool numbersBelow = true;
        for (size_t row = 1; row < last && numbersBelow; ++row)
            numbersBelow = IsNumber(table.Cell(row, column));
        if (numbersBelow) return true;
    }
    return false;
}

std::vector<uint32_t> AllColumns(const ListTable& table) {
    std::vector<uint32_t> columns;
    for (uint32_t i = 0; i < table.ColumnCount(); ++i) {
        if (table.ColumnUsed(i)) columns.push_back(i);
    }
    return columns;
}

std::optional<std::vector<uint32_t>> ParseColumnList(std::string_view text) {
    std::vector<uint32_t> columns;
    size_t begin = 0;
    // The <= lets an empty last name through: for "A," begin moves from 0 to 2, the size of the
    // text, and ColumnFromLetters still gets to judge the empty rest. Order and repeats are kept
    // as typed.
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view name = text.substr(begin, end - begin);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        const int64_t column = ColumnFromLetters(name);
        if (column < 0) return std::nullopt;
        columns.push_back(static_cast<uint32_t>(column));
        begin = end + 1;
    }
    return columns;
}

namespace {

std::optional<ListColumns> JoinedColumns(const ListTable& table, const ImportChoice& choice) {
    // A single column or an empty joiner leaves nothing to split later, so no columns are
    // recorded.
    if (choice.columns.size() < 2 || choice.joiner.empty()) return std::nullopt;
    GbkEncoder encoder;
    std::vector<char32_t> missing;
    ListColumns columns;
    if (!encoder.Append(choice.joiner, columns.joiner, missing)) return std::nullopt;
    for (const uint32_t column : choice.columns) {
        std::string utf8;
        if (choice.headerRow) AppendOneLine(utf8, table.Cell(0, column));
        std::string name;
        missing.clear();
        // A header cell that is blank or cannot be encoded is replaced by the column's letters.
        // The name is emptied first, in case the failed attempt left part of it behind.
        if (utf8.empty() || !encoder.Append(utf8, name, missing)) {
            name.clear();
            missing.clear();
            encoder.Append(ColumnLetters(column) + "列", name, missing);
        }
        columns.names.push_back(std::move(name));
    }
    return columns;
}

}  // namespace

ImportedList BuildImportedList(const ListTable& table, const ImportChoice& choice,
                               const ReadProgress& progress) try {
    ProgressCheck check(progress, table.RowCount(), 16 * 1024);
    ImportedList out;
    out.columns = JoinedColumns(table, choice);
    std::string& bytes = out.fileBytes;
    std::unordered_set<Span, SpanHash, SpanEqual> seen(0, SpanHash{&bytes}, SpanEqual{&bytes});
    GbkEncoder encoder;
    std::string entry;
    std::vector<char32_t> missing;
    for (size_t row = choice.headerRow ? 1 : 0; row < table.RowCount(); ++row) {
        if (!check.At(row)) {
            ImportedList stopped;
            stopped.error = std::string(kReadingStopped);
            stopped.stopped = true;
            return stopped;
        }
        entry.clear();
        bool any = false;
        for (const uint32_t column : choice.columns) {
            const std::string_view cell = table.Cell(row, column);
            if (cell.empty()) continue;
            if (any) entry.append(choice.joiner);
            AppendOneLine(entry, cell.substr(0, kEntryByteLimit + 1));
            any = true;
            if (entry.size() > kEntryByteLimit) break;
        }
        // The order of the checks gives each left-out row one reason: a blank row counts as empty
        // even when hidden, and a hidden row left out is never measured against the limit, so it
        // cannot make the whole import fail.
        if (!any) {
            ++out.emptyRows;
            continue;
        }
        const RowMark mark = table.MarkOf(row);
        if (mark != RowMark::Shown && !choice.includeHidden) {
            ++(mark == RowMark::Filtered ? out.filteredLeftOut : out.hiddenLeftOut);
            continue;
        }
        // One overlong row refuses the whole import, and nothing built so far is returned. The
        // limit applies to the joined text before it is encoded to GBK.
        if (entry.size() > kEntryByteLimit) {
            ImportedList refused;
            refused.error = "第" + std::to_string(row + 1) + "行的名单超过了" +
                            std::to_string(kEntryByteLimit) +
                            "字节的上限，不像是一条名单。请只选择工号、姓名等组成名单的列。";
            return refused;
        }
        missing.clear();
        const size_t begin = bytes.size();
        // NUL and 0x1A end a line of the list: an entry holding one would be cut in two.
        for (const char c : entry) {
            if ((c == '\0' || c == '\x1a') && std::find(missing.begin(), missing.end(), c) == missing.end())
                missing.push_back(static_cast<char32_t>(c));
        }
        // Append is skipped when a forbidden character was already found, so `missing` then names
        // just those characters.
        const bool encoded = missing.empty() && encoder.Append(entry, bytes, missing);
        if (!encoded) {
            // Takes back whatever a failed Append may have written, so that the next entry starts
            // on a fresh line.
            bytes.resize(begin);
            // Stands for a failure where the encoder named no character; DescribeCharacter words
            // it as unreadable bytes.
            if (missing.empty()) missing.push_back(0xFFFD);
            // Only the first few are kept with their text, while the count goes on for all of
            // them.
            if (out.unencodable.size() < kUnencodableListed)
                out.unencodable.push_back({row + 1, entry, missing});
            ++out.unencodableCount;
            continue;
        }
        // Compares the encoded bytes of entries already kept. The entry has to be in `bytes`
        // before the lookup, as a span only refers to it; a repeat is then cut off again and its
        // span never enters the set.
        if (choice.dropRepeats && !seen.insert(Span{begin, bytes.size() - begin}).second) {
            bytes.resize(begin);
            ++out.repeatsDropped;
            continue;
        }
        // Added after the repeat check, so spans cover the entry without its line end.
        bytes.append("\r\n");
        ++out.entryCount;
    }
    return out;
} catch (const std::bad_alloc&) {
    ImportedList refused;
    // Memory ran out somewhere above. The partial list is gone by now, and a fresh result carries
    // only the message.
    refused.error = "内存不足，无法生成这么大的名单，没有导入。";
    return refused;
}

std::vector<std::string> ReadingNotes(const ListTable& table, const ImportedList& list) {
    std::vector<std::string> notes;
    if (list.hiddenLeftOut > 0)
        notes.push_back("未导入隐藏的行 " + std::to_string(list.hiddenLeftOut) + " 行");
    if (list.filteredLeftOut > 0)
        notes.push_back("未导入被筛选隐藏的行 " + std::to_string(list.filteredLeftOut) + " 行");
    if (table.Notes().errorCells > 0)
        notes.push_back("错误值（#N/A等）" + std::to_string(table.Notes().errorCells) + " 个按空白处理");
    if (table.Notes().mergedValues > 0)
        notes.push_back("合并单元格里被遮住的值 " + std::to_string(table.Notes().mergedValues) + " 个未读取");
    return notes;
}

// Gives the character itself, if it can be shown, and then its code: 0x4E00 becomes "一 (U+4E00)",
// while NUL gives just "(U+0000)".
std::string DescribeCharacter(char32_t cp) {
    std::string text;
    const bool visible = cp >= 0x20 && cp != 0x7F && cp != 0xFFFD;
    if (visible) {
        if (cp < 0x80) {
            text.push_back(static_cast<char>(cp));
        } else {
            // Built here rather than through the decoder so the core keeps no dependency loop.
            if (cp < 0x800) {
                text.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                text.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            } else {
                text.push_back(static_cast<char>(0xF0 | (cp >> 18)));
                text.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
        }
        text.push_back(' ');
    }
    char code[16];
    std::snprintf(code, sizeof code, "(U+%04X)", static_cast<unsigned>(cp));
    text += code;
    if (cp == 0xFFFD) text += " 无法识别的字节";
    return text;
}

bool EventHasBegun(const std::filesystem::path& appDir, bool winnersInMemory) {
    if (winnersInMemory) return true;
    const std::optional<std::string> progress = ReadWholeFile(appDir / u8"进度.a");
    if (!progress) return false;
    // A progress file that is empty or holds only line breaks does not count as begun; any other
    // byte does, even a blank.
    return progress->find_first_not_of("\r\n") != std::string::npos;
}

std::filesystem::path ParticipantBackupPath(const std::filesystem::path& appDir) {
    return appDir / u8"抽奖号码库_bak.txt";
}

ListWriteResult WriteParticipantList(const std::filesystem::path& appDir, std::string_view fileBytes) {
    const std::filesystem::path list = ParticipantListPath(appDir);
    // When the backup fails, the current list stays untouched. With no list there yet, the copy is
    // skipped and an older backup stays as it is.
    if (IsRegularFile(list) && !CopyFileAtomic(list, ParticipantBackupPath(appDir)))
        return ListWriteResult::BackupFailed;
    return WriteFileAtomic(list, fileBytes) ? ListWriteResult::Written : ListWriteResult::WriteFailed;
}

}  // namespace korvani
