/*
 * Follows a participant list from raw bytes to the file on disk: the bytes are decoded to UTF-8,
 * the text is parsed into a ListTable, chosen columns are joined into GBK entries, and the result
 * is written beside a backup. Tables of cases run through single stages, with TableOf, RowsOf and
 * Entries turning plain rows and strings into a stage's types and back. Errors that blame a row or
 * line count it from 1, and a refused or stopped build hands back no entries.
 */
#include "draw/ListImport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../config/TempDirFixture.h"
#include "draw/DelimitedText.h"
#include "draw/ListTable.h"
#include "draw/TextDecoding.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// An empty inner vector still opens a row, so {} becomes a row without cells and the rows after it
// keep their numbers.
ListTable TableOf(const Rows& rows) {
    ListTable table;
    for (const auto& row : rows) {
        table.BeginRow();
        for (size_t c = 0; c < row.size(); ++c) table.AddCell(static_cast<uint32_t>(c), row[c]);
    }
    return table;
}

// Reads each row out to the width of the whole table, then takes the empty cells off its end. In a
// table two columns wide the row "g" reads back as {"g", ""} and shrinks to {"g"}. Empty cells at
// the end of a row are therefore not told apart from absent ones.
Rows RowsOf(const ListTable& table) {
    Rows rows;
    for (size_t r = 0; r < table.RowCount(); ++r) {
        std::vector<std::string> row;
        for (uint32_t c = 0; c < table.ColumnCount(); ++c) row.emplace_back(table.Cell(r, c));
        while (!row.empty() && row.back().empty()) row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

// The entries of a built list, back in UTF-8.
std::vector<std::string> Entries(const ImportedList& list) {
    std::vector<std::string> entries;
    size_t begin = 0;
    // Relies on each entry ending in CR LF, since the step of 2 passes that pair. For "A\r\nB\r\n"
    // the ends are found at 1 and 4, and begin moves 0, 3, 6, where 6 is the size and ends the
    // loop.
    while (begin < list.fileBytes.size()) {
        const size_t end = list.fileBytes.find("\r\n", begin);
        entries.push_back(GbkToUtf8(std::string_view(list.fileBytes).substr(begin, end - begin)));
        begin = end + 2;
    }
    return entries;
}

struct EncodingCase {
    const char* name;
    std::string bytes;
    TextEncoding expected;
    std::string utf8;
};

TEST(TextDecodingTest, DetectsAndDecodesEachEncoding) {
    const std::string gbkName = Gbk("张三");
    // Strings with 0x00 bytes state their length, as the literal would otherwise end early. The
    // surrogate pair D842 DFB7 gives 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7. Broken input
    // becomes U+FFFD in place: once for a surrogate without its partner or a left-over byte, and
    // once per byte for the cut sequence E5 BC, after which reading goes on with "B".
    const std::vector<EncodingCase> cases = {
        {"plain ASCII", "A001\r\n", TextEncoding::Utf8, "A001\r\n"},
        {"UTF-8 without BOM", "张三\n", TextEncoding::Utf8, "张三\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF张三\n", TextEncoding::Utf8Bom, "张三\n"},
        {"GBK", gbkName + "\r\n", TextEncoding::Gbk, "张三\r\n"},
        {"UTF-16 LE", std::string("\xFF\xFE\x20\x5F\x09\x4E\x0A\x00", 8), TextEncoding::Utf16Le, "张三\n"},
        {"UTF-16 BE", std::string("\xFE\xFF\x5F\x20\x4E\x09\x00\x0A", 8), TextEncoding::Utf16Be, "张三\n"},
        {"UTF-16 LE surrogate pair", std::string("\xFF\xFE\x42\xD8\xB7\xDF", 6), TextEncoding::Utf16Le, "𠮷"},
        {"UTF-16 lone surrogate", std::string("\xFF\xFE\x42\xD8\x41\x00", 6), TextEncoding::Utf16Le,
         "\uFFFDA"},
        {"UTF-16 odd length", std::string("\xFF\xFE\x41\x00\x42", 5), TextEncoding::Utf16Le, "A\uFFFD"},
        {"GBK with a byte no character starts", gbkName + "\xFF", TextEncoding::Gbk, "张三\uFFFD"},
        {"UTF-8 with BOM and a broken sequence",
         "\xEF\xBB\xBF"
         "A\xE5\xBC"
         "B",
         TextEncoding::Utf8Bom, "A\uFFFD\uFFFDB"},
    };
    for (const EncodingCase& c : cases) {
        const TextEncoding found = DetectEncoding(c.bytes);
        EXPECT_EQ(found, c.expected) << c.name;
        EXPECT_EQ(DecodeToUtf8(c.bytes, found), c.utf8) << c.name;
    }
}

struct ParseCase {
    const char* name;
    std::string text;
    char separator;
    Rows rows;
};

TEST(DelimitedTextTest, ReadsFieldsAsRfc4180QuotesThem) {
    // A line end closes a row and does not open another, so the text reads the same with or
    // without one at its end. An empty line in the middle does become a row. A lone CR ends a line
    // too, but inside quotes CR LF stays part of the field. Only the given separator splits.
    const std::vector<ParseCase> cases = {
        {"plain, CR LF", "1001,张三\r\n1002,李四\r\n", ',', {{"1001", "张三"}, {"1002", "李四"}}},
        {"no line end at the end", "1001,张三\r\n1002,李四", ',', {{"1001", "张三"}, {"1002", "李四"}}},
        {"mixed line ends", "a,b\nc,d\re,f\r\ng", ',', {{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g"}}},
        {"quoted separator", "\"李,四\",x\n", ',', {{"李,四", "x"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",y\n", ',', {{"say \"hi\"", "y"}}},
        {"line break inside quotes", "\"a\r\nb\",c\n", ',', {{"a\r\nb", "c"}}},
        {"empty fields keep their columns", ",b,,d\n", ',', {{"", "b", "", "d"}}},
        {"empty line is an empty row", "a\n\nb\n", ',', {{"a"}, {}, {"b"}}},
        {"blanks are kept", " a , b \n", ',', {{" a ", " b "}}},
        {"tab separated", "1001\t张三\t销售部\n", '\t', {{"1001", "张三", "销售部"}}},
        {"commas in tab separated text", "a,b\tc\n", '\t', {{"a,b", "c"}}},
        {"empty file", "", ',', {}},
    };
    for (const ParseCase& c : cases) {
        const ParsedText parsed = ParseDelimitedText(c.text, c.separator);
        EXPECT_EQ(parsed.error, "") << c.name;
        EXPECT_EQ(RowsOf(parsed.table), c.rows) << c.name;
    }
}

TEST(DelimitedTextTest, RefusesAnUnclosedQuoteAndNulCharacters) {
    const struct {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"quote never closed", "a,b\nc,\"d\ne,f\n", "第2行的引号没有闭合，文件不完整或格式有误。"},
        {"NUL in a field", std::string("a\nb\0c\n", 6), "第2行含有空字符（NUL），这不是文本文件。"},
        {"NUL in a quoted field", std::string("\"a\0\"\n", 5), "第1行含有空字符（NUL），这不是文本文件。"},
    };
    for (const auto& c : cases) {
        const ParsedText parsed = ParseDelimitedText(c.text, ',');
        EXPECT_EQ(parsed.error, c.error) << c.name;
    }
    EXPECT_EQ(ParseTextLines(std::string("a\r\nb\0", 5)).error, "第2行含有空字符（NUL），这不是文本文件。");
}

TEST(DelimitedTextTest, TextLinesAreOneEntryEachWhateverTheLineEnds) {
    // Commas, blanks and quotes mean nothing here. The empty line stays as a row, so "C 003" is
    // still found in row 4, as in the text.
    const ParsedText parsed = ParseTextLines("A001\r\nB,002\n\nC 003\rD\"4");
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(RowsOf(parsed.table), (Rows{{"A001"}, {"B,002"}, {}, {"C 003"}, {"D\"4"}}));
}

TEST(ListTableTest, CellsAreFoundByColumnAcrossGaps) {
    ListTable table;
    table.BeginRow();
    table.AddCell(0, "a");
    table.AddCell(16383, "far");
    table.BeginRow();
    table.BeginRow();
    table.AddCell(2, "c");
    EXPECT_EQ(table.RowCount(), 3u);
    EXPECT_EQ(table.ColumnCount(), 16384u);
    EXPECT_EQ(table.Cell(0, 0), "a");
    EXPECT_EQ(table.Cell(0, 16383), "far");
    EXPECT_EQ(table.Cell(0, 1), "");
    EXPECT_EQ(table.Cell(1, 0), "");
    EXPECT_EQ(table.Cell(2, 2), "c");
    EXPECT_EQ(table.Cell(3, 0), "");
    // Only the columns that hold cells are offered, however far apart they stand.
    EXPECT_EQ(AllColumns(table), (std::vector<uint32_t>{0, 2, 16383}));
}

TEST(ListTableTest, ColumnLettersBothWays) {
    // Letters count in base 26 without a zero digit: A to Z stand for 1 to 26, and the index is
    // the value less one. AA is 26 + 1 - 1 = 26, and XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383, the
    // last column allowed.
    const struct {
        uint32_t column;
        const char* letters;
    } cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnLetters(c.column), c.letters);
        EXPECT_EQ(ColumnFromLetters(c.letters), c.column) << c.letters;
    }
    EXPECT_EQ(ColumnFromLetters("c"), 2);
    for (const char* bad : {"", "XFE", "AAAA", "A1", "-"}) EXPECT_EQ(ColumnFromLetters(bad), -1) << bad;
    EXPECT_EQ(ParseColumnList("A,C"), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(ParseColumnList(" c , a "), (std::vector<uint32_t>{2, 0}));
    EXPECT_EQ(ParseColumnList("A,,C"), std::nullopt);
    EXPECT_EQ(ParseColumnList("A;C"), std::nullopt);
}

// Among the eight rows are a header, a row one cell short, an exact repeat, a row without cells, a
// row of empty cells and a cell with a line break inside.
const Rows kStaff = {
    {"工号", "姓名", "部门"},
    {"1001", "张三", "销售部"},
    {"1002", "李四", "研发部"},
    {"1003", "王五"},
    {"1001", "张三", "销售部"},
    {},
    {"", "", ""},
    {"1004", "赵\r\n六", "行政部"},
};

// `choice` is filled by position: the columns in joining order, the joiner, whether the first row
// is a header, and whether repeats are dropped.
struct BuildCase {
    const char* name;
    ImportChoice choice;
    std::vector<std::string> entries;
    size_t repeats;
    size_t empty;
};

TEST(ListImportTest, ChosenColumnsJoinInTheirOrder) {
    const ListTable table = TableOf(kStaff);
    // Seven rows stand below the header, and each ends as an entry, a dropped repeat or an empty
    // row: 4 + 1 + 2 in the third case. An absent cell brings no joiner with it, so the short row
    // gives "1003 王五" without a blank at its end. The line break in "赵\r\n六" turns into one blank
    // whatever the joiner is, which keeps the entry on one line.
    const std::vector<BuildCase> cases = {
        {"one column, with header", {{1}, " ", true, false}, {"张三", "李四", "王五", "张三", "赵 六"}, 0, 2},
        {"three columns joined by a blank",
         {{0, 1, 2}, " ", true, false},
         {"1001 张三 销售部", "1002 李四 研发部", "1003 王五", "1001 张三 销售部", "1004 赵 六 行政部"},
         0,
         2},
        {"order and joiner as chosen",
         {{1, 0}, "-", true, true},
         {"张三-1001", "李四-1002", "王五-1003", "赵 六-1004"},
         1,
         2},
        {"the header row is an entry unless told",
         {{0}, "", false, false},
         {"工号", "1001", "1002", "1003", "1001", "1004"},
         0,
         2},
        {"a column with no cells gives nothing", {{5}, " ", true, false}, {}, 0, 7},
    };
    for (const BuildCase& c : cases) {
        const ImportedList list = BuildImportedList(table, c.choice);
        EXPECT_EQ(Entries(list), c.entries) << c.name;
        EXPECT_EQ(list.entryCount, c.entries.size()) << c.name;
        EXPECT_EQ(list.repeatsDropped, c.repeats) << c.name;
        EXPECT_EQ(list.emptyRows, c.empty) << c.name;
        EXPECT_EQ(list.unencodableCount, 0u) << c.name;
    }
}

TEST(ListImportTest, TheListIsGbkWithCrLfAndNothingTrimmed) {
    // Blanks count: "A001" and "A001 " are different entries, so both stay although repeats are
    // dropped. Trimming would make them equal and lose one.
    const ListTable table = TableOf({{" 张三 "}, {"A001"}, {"A001 "}});
    ImportChoice choice{{0}, " ", false, true};
    const ImportedList list = BuildImportedList(table, choice);
    EXPECT_EQ(list.fileBytes, Gbk(" 张三 ") + "\r\nA001\r\nA001 \r\n");
    EXPECT_EQ(list.repeatsDropped, 0u);
}

TEST(ListImportTest, RowsGbkCannotHoldAreListedWithTheirCharacters) {
    // One bad character takes its whole row off the list, while the other rows are still built. 😀
    // occurs twice in row 3 and is listed once. U+FFFD marks bytes that could not be decoded, so
    // it is refused too. 0x1A does exist in GBK, but the pool loader ends a line at that byte and
    // would cut the entry in two.
    const ListTable table = TableOf({{"1001", "张三"},
                                     {"1002", "吉𠮷"},
                                     {"1003", "😀王五😀"},
                                     {"1004", "bad\uFFFD"},
                                     {"1005", "eof\x1amark"},
                                     {"1006", "李四"}});
    const ImportedList list = BuildImportedList(table, {{0, 1}, " ", false, false});
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"1001 张三", "1006 李四"}));
    ASSERT_EQ(list.unencodableCount, 4u);
    ASSERT_EQ(list.unencodable.size(), 4u);
    EXPECT_EQ(list.unencodable[0].row, 2u);
    EXPECT_EQ(list.unencodable[0].text, "1002 吉𠮷");
    EXPECT_EQ(list.unencodable[0].characters, (std::vector<char32_t>{0x20BB7}));
    EXPECT_EQ(list.unencodable[1].row, 3u);
    EXPECT_EQ(list.unencodable[1].characters, (std::vector<char32_t>{0x1F600}));
    EXPECT_EQ(list.unencodable[2].characters, (std::vector<char32_t>{0xFFFD}));
    EXPECT_EQ(list.unencodable[3].characters, (std::vector<char32_t>{0x1A}));
    EXPECT_EQ(DescribeCharacter(0x20BB7), "𠮷 (U+20BB7)");
    EXPECT_EQ(DescribeCharacter(0x1A), "(U+001A)");
    EXPECT_EQ(DescribeCharacter(0xFFFD), "(U+FFFD) 无法识别的字节");
}

TEST(ListImportTest, GuessesAHeaderAboveNumbers) {
    EXPECT_TRUE(GuessHeaderRow(TableOf({{"工号", "姓名"}, {"1001", "张三"}, {"1002", "李四"}})));
    EXPECT_FALSE(GuessHeaderRow(TableOf({{"1000", "王"}, {"1001", "张三"}})));
    EXPECT_FALSE(GuessHeaderRow(TableOf({{"张三"}, {"李四"}})));
    EXPECT_FALSE(GuessHeaderRow(TableOf({{"工号"}})));
}

class ListFilesTest : public TempDirFixture {};

TEST_F(ListFilesTest, WritingKeepsTheOldListAsBackup) {
    SetFile(m_dir / u8"抽奖号码库.txt", Gbk("旧名单\r\n"));
    // The old bytes end up under the backup name unchanged, and the new ones are written as given,
    // without another encoding step.
    EXPECT_EQ(WriteParticipantList(m_dir, "A\r\nB\r\n"), ListWriteResult::Written);
    EXPECT_EQ(FileBytes(m_dir / u8"抽奖号码库.txt"), "A\r\nB\r\n");
    EXPECT_EQ(FileBytes(m_dir / u8"抽奖号码库_bak.txt"), Gbk("旧名单\r\n"));
    // Without an old list there is nothing to keep.
    std::filesystem::remove(m_dir / u8"抽奖号码库.txt");
    std::filesystem::remove(m_dir / u8"抽奖号码库_bak.txt");
    EXPECT_EQ(WriteParticipantList(m_dir, "C\r\n"), ListWriteResult::Written);
    EXPECT_FALSE(PathExists(m_dir / u8"抽奖号码库_bak.txt"));
}

TEST_F(ListFilesTest, AFailedBackupLeavesTheListAlone) {
    SetFile(m_dir / u8"抽奖号码库.txt", "old\r\n");
    // A folder under the backup's name makes the backup fail. The order matters: the list may be
    // replaced only once its backup is in place, so the old bytes must still be there.
    std::filesystem::create_directory(m_dir / u8"抽奖号码库_bak.txt");
    EXPECT_EQ(WriteParticipantList(m_dir, "new\r\n"), ListWriteResult::BackupFailed);
    EXPECT_EQ(FileBytes(m_dir / u8"抽奖号码库.txt"), "old\r\n");
}

TEST_F(ListFilesTest, AReadOnlyFolderLeavesTheListAlone) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX permission bits; Windows has ACLs instead";
#else
    // Root is not bound by the permission bits, so the write would succeed and the check below
    // would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    SetFile(m_dir / u8"抽奖号码库.txt", "old\r\n");
    std::filesystem::permissions(m_dir,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const ListWriteResult result = WriteParticipantList(m_dir, "new\r\n");
    // Write permission comes back before the checks, so the folder can be cleaned up whatever they
    // find.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all);
    EXPECT_NE(result, ListWriteResult::Written);
    EXPECT_EQ(FileBytes(m_dir / u8"抽奖号码库.txt"), "old\r\n");
#endif
}

TEST_F(ListFilesTest, TheEventHasBegunOnceAWinnerIsKnown) {
    const struct {
        const char* name;
        std::optional<std::string> progress;
        bool inMemory;
        bool begun;
    } cases[] = {
        {"fresh", std::nullopt, false, false},
        {"empty progress file", "", false, false},
        {"progress file of line ends only", "\r\n", false, false},
        {"a winner in the progress file", "A001\r\n", false, true},
        {"a winner in memory", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SetFile(m_dir / u8"进度.a", c.progress);
        EXPECT_EQ(EventHasBegun(m_dir, c.inMemory), c.begun) << c.name;
    }
}

}  // namespace
}  // namespace korvani

namespace korvani {
namespace {

TEST(TextDecodingTest, MixedAndBomlessFilesNeverTurnIntoMojibake) {
    const std::string utf8Lines = "1001,张三\n1002,李四\n";
    // A mixed file is decoded line by line, so the one GBK line comes out right among UTF-8 lines.
    // In the UTF-16 BE bytes the first NUL is written \000, since \0 followed by the digit 1 would
    // be read as one octal escape.
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding expected;
        std::string utf8;
    } cases[] = {
        {"a stray GBK line in UTF-8", utf8Lines + Gbk("1003,王五") + "\n1004,赵六\n", TextEncoding::Mixed,
         "1001,张三\n1002,李四\n1003,王五\n1004,赵六\n"},
        {"UTF-16 LE without BOM", std::string("1\0,\0\x20\x5F\x09\x4E\n\0", 10), TextEncoding::Utf16LeNoBom,
         "1,张三\n"},
        {"UTF-16 BE without BOM", std::string("\0001\0,\x5F\x20\x4E\x09\0\n", 10), TextEncoding::Utf16BeNoBom,
         "1,张三\n"},
        {"GBK alone stays GBK", Gbk("张三\n李四\n"), TextEncoding::Gbk, "张三\n李四\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.name;
        EXPECT_EQ(DecodeToUtf8(c.bytes, c.expected), c.utf8) << c.name;
    }
    // A UTF-8 line of letters a GBK line could also make cannot be told apart in a mixed file.
    const std::string unclear = utf8Lines + "José\n" + Gbk("王五") + "\n";
    EXPECT_EQ(DetectEncoding(unclear), TextEncoding::Mixed);
    EXPECT_EQ(UnclearMixedLines(unclear), (std::vector<size_t>{3}));
    EXPECT_EQ(GbkLinesOfMixed(unclear), (std::vector<size_t>{4}));
}

TEST(DelimitedTextTest, FieldsPastTheLastColumnAreRefusedByLine) {
    const std::string wide = "a" + std::string(kSheetColumnLimit, ',') + "x\n";
    EXPECT_EQ(ParseDelimitedText("1,2\n" + wide, ',').error,
              "第2行超过了16384列（表格最多这么多列），这一行的内容读不全，没有读取。请检查分隔符是否正确。");
    // Empty fields past it lose nothing.
    EXPECT_EQ(ParseDelimitedText("a" + std::string(kSheetColumnLimit + 5, ',') + "\n", ',').error, "");
}

TEST(ListImportTest, AnEntryPastTheLimitRefusesTheListByRow) {
    ListTable table;
    table.BeginRow();
    table.AddCell(0, "张三");
    table.BeginRow();
    // This cell alone is exactly 4096 bytes; with the joiner and "y" the entry comes to 4098. That
    // one row refuses the whole list, so the good entry of row 1 is not kept either.
    table.AddCell(0, std::string(kEntryByteLimit, 'x'));
    table.AddCell(1, "y");
    const ImportedList list = BuildImportedList(table, {{0, 1}, " ", false, false});
    EXPECT_EQ(list.error,
              "第2行的名单超过了4096字节的上限，不像是一条名单。请只选择工号、姓名等组成名单的列。");
    EXPECT_EQ(list.entryCount, 0u);
    EXPECT_TRUE(list.fileBytes.empty());
    // Exactly at the limit is still an entry.
    EXPECT_EQ(BuildImportedList(table, {{0}, " ", false, false}).entryCount, 2u);
}

// Counts the reports and stops once it has seen `stopAfter` of them.
struct StoppingProgress {
    size_t stopAfter;
    size_t reports = 0;
    uint64_t lastDone = 0;
    uint64_t total = 0;
    // The callback holds a pointer to this object, so the object has to outlive the reading it
    // follows.
    ReadProgress Callback() {
        return [this](uint64_t done, uint64_t all) {
            EXPECT_GE(done, lastDone);
            lastDone = done;
            total = all;
            // False asks the reader to stop. With stopAfter 2 the first report gives 1 < 2 and
            // goes on, the second gives 2 < 2 and stops.
            return ++reports < stopAfter;
        };
    }
};

TEST(ReadProgressTest, AFollowedReadingGivesWhatAnUnfollowedOneGivesAndAStoppedOneNothing) {
    std::string text;
    // More than 4 MB of text, so that reading it takes the more than two reports that are checked
    // below.
    for (int i = 0; i < 200'000; ++i)
        text += "工号" + std::to_string(i) + ",姓名" + std::to_string(i % 977) + "\r\n";
    const ParsedText plain = ParseDelimitedText(text, ',');
    StoppingProgress never{SIZE_MAX};
    const ParsedText followed = ParseDelimitedText(text, ',', never.Callback());
    EXPECT_EQ(RowsOf(followed.table), RowsOf(plain.table));
    EXPECT_FALSE(followed.stopped);
    EXPECT_GT(never.reports, 2u);
    EXPECT_EQ(never.total, text.size());

    StoppingProgress soon{2};
    const ParsedText stopped = ParseDelimitedText(text, ',', soon.Callback());
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.error, kReadingStopped);
    // What had been parsed before the stop is thrown away, so half a list cannot be taken for a
    // whole one.
    EXPECT_EQ(stopped.table.RowCount(), 0u);
    EXPECT_EQ(soon.reports, 2u);
    StoppingProgress lines{1};
    EXPECT_TRUE(ParseTextLines(text, lines.Callback()).stopped);

    ImportChoice choice;
    choice.columns = {1, 0};
    choice.dropRepeats = true;
    const ImportedList list = BuildImportedList(plain.table, choice);
    StoppingProgress rows{SIZE_MAX};
    const ImportedList followedList = BuildImportedList(plain.table, choice, rows.Callback());
    EXPECT_EQ(followedList.fileBytes, list.fileBytes);
    EXPECT_EQ(followedList.entryCount, list.entryCount);
    EXPECT_EQ(followedList.repeatsDropped, list.repeatsDropped);
    EXPECT_EQ(rows.total, plain.table.RowCount());
    StoppingProgress stopRows{3};
    const ImportedList stoppedList = BuildImportedList(plain.table, choice, stopRows.Callback());
    EXPECT_TRUE(stoppedList.stopped);
    EXPECT_EQ(stoppedList.entryCount, 0u);
    EXPECT_EQ(stoppedList.fileBytes, "");
}

}  // namespace
}  // namespace korvani
