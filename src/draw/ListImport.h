#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/ListColumns.h"
#include "draw/ListTable.h"
#include "draw/ParticipantPool.h"
#include "draw/ReadProgress.h"

namespace korvani {

// How the rows of an imported table become entries of the participant list.
struct ImportChoice {
    std::vector<uint32_t> columns;  // 0-based, in the order they are joined
    std::string joiner = " ";       // UTF-8, put between the non-empty cells of a row
    bool headerRow = false;         // the first row names the columns and is no entry
    bool dropRepeats = false;       // an entry equal to an earlier one is left out
    bool includeHidden = false;     // rows hidden in the sheet (by hand or by its filter) come in too
};

// A row whose entry the list cannot hold: characters GBK has no code for (rare names, emoji,
// undecodable bytes) or an end-of-file mark that would cut the line.
struct UnencodableRow {
    size_t row = 0;                    // 1-based row of the table
    std::string text;                  // the joined entry, UTF-8
    std::vector<char32_t> characters;  // the characters that cannot be kept, each once
};

// The participant list that results from a table and a choice.
struct ImportedList {
    std::string fileBytes;  // the entries in GBK, each followed by CR LF
    size_t entryCount = 0;
    size_t repeatsDropped = 0;
    size_t emptyRows = 0;  // rows whose chosen cells are all empty
    size_t unencodableCount = 0;
    std::vector<UnencodableRow> unencodable;  // the first kUnencodableListed of them
    // The joined columns' names (the header row's cells, else "A列", "B列" …) and the joiner, when
    // two or more columns were joined by a non-empty joiner.
    std::optional<ListColumns> columns;
    size_t hiddenLeftOut = 0;    // rows hidden by hand, left out
    size_t filteredLeftOut = 0;  // rows hidden by the sheet's filter, left out
    std::string error;           // UTF-8: why no list can be made; then nothing else is set
    bool stopped = false;        // the building was stopped by its progress; error says so
};

inline constexpr size_t kUnencodableListed = 1000;
// An entry is one line on the stage: a row whose entry is longer than this is no participant.
inline constexpr size_t kEntryByteLimit = 4096;

// Builds the list: each row's chosen non-empty cells joined by the joiner; a line break inside a
// cell becomes one blank, since an entry is one line of the list. Nothing else is trimmed or
// changed. Rows that GBK cannot hold are counted and listed, never written; hidden rows are
// counted and left out unless the choice takes them. An entry past kEntryByteLimit refuses the
// whole list, naming its row. `progress` is told the rows gone through and may stop the building.
ImportedList BuildImportedList(const ListTable& table, const ImportChoice& choice,
                               const ReadProgress& progress = {});

// What the reading and the choice left out or changed, one short phrase each, for the operator
// (UTF-8): hidden and filtered rows left out, error values read as empty, values under merged
// ranges dropped. Empty when there is nothing to say.
std::vector<std::string> ReadingNotes(const ListTable& table, const ImportedList& list);

// Whether the first row looks like column names (工号, 姓名, …): some column whose first cell is
// not a number holds only numbers in the next rows.
bool GuessHeaderRow(const ListTable& table);

// Every column of the table that holds a cell, left to right: the choice when none is given.
std::vector<uint32_t> AllColumns(const ListTable& table);
// "A,C,B" as 0-based columns; nothing when a name is not a column.
std::optional<std::vector<uint32_t>> ParseColumnList(std::string_view text);

// A character as the operator reads it in a list of problems: the character and its code, e.g.
// "𠮷 (U+20BB7)".
std::string DescribeCharacter(char32_t cp);

// Whether the event has begun: a winner drawn in this run or a non-empty line in 进度.a. The list
// then belongs to the progress and may not be replaced.
bool EventHasBegun(const std::filesystem::path& appDir, bool winnersInMemory);

enum class ListWriteResult { Written, BackupFailed, WriteFailed };
// Keeps the present list as 抽奖号码库_bak.txt and replaces 抽奖号码库.txt with `fileBytes`, each
// atomically. When the backup cannot be made the list is left alone.
ListWriteResult WriteParticipantList(const std::filesystem::path& appDir, std::string_view fileBytes);

std::filesystem::path ParticipantBackupPath(const std::filesystem::path& appDir);

// The operator's messages (UTF-8).
inline constexpr std::string_view kImportCaption = "导入名单";
inline constexpr std::string_view kImportRefusedAfterDraw =
    "抽奖已经开始：现有的抽奖进度属于当前名单，不能再导入新名单。\n\n"
    "如要换用新名单重新开始，请先在菜单中选择“软件初始化”，再导入名单。";
inline constexpr std::string_view kImportNoEntries = "所选的列里没有任何名单，没有导入。";

}  // namespace korvani
