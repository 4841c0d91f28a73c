/*
 * Covers the columns of an imported participant list, from the import to a file and back.
 * BuildImportedList joins the chosen cells into entries and notes the joiner and column names;
 * WriteListColumns and ReadListColumns store these in the list's folder, and SplitEntry uses
 * joiner and count to take an entry apart again. A doubtful case yields nothing: an entry that
 * does not split cleanly, or a damaged file, gives an empty optional instead of a guess.
 */
#include "draw/ListColumns.h"

#include <gtest/gtest.h>

#include "../config/TempDirFixture.h"
#include "draw/AuditLog.h"
#include "draw/Event.h"
#include "draw/ListImport.h"
#include "draw/ListTable.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

std::vector<std::string> GbkList(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> list;
    for (std::string_view text : utf8) list.push_back(Gbk(text));
    return list;
}

// Cells go in as UTF-8, while the lists built from the table come out as GBK, so the expectations
// below go through Gbk or GbkList.
ListTable TableOf(const std::vector<std::vector<std::string>>& rows) {
    ListTable table;
    for (const auto& row : rows) {
        table.BeginRow();
        for (size_t c = 0; c < row.size(); ++c) table.AddCell(static_cast<uint32_t>(c), row[c]);
    }
    return table;
}

TEST(ListColumnsTest, AnEntrySplitsBackOnlyIntoTheColumnCount) {
    const struct {
        const char* name;
        std::string entry;
        std::string joiner;
        size_t count;
        std::optional<std::vector<std::string>> cells;
    } cases[] = {
        {"three cells", Gbk("20230082 江平 行政部"), " ", 3, GbkList({"20230082", "江平", "行政部"})},
        {"a joiner of two bytes", Gbk("1001：张三：销售部"), Gbk("："), 3,
         GbkList({"1001", "张三", "销售部"})},
        {"a cell left empty at the import", Gbk("1001 张三"), " ", 3, std::nullopt},
        {"a cell holding the joiner", "1001 Li Ming Sales", " ", 3, std::nullopt},
        {"added by hand without joiners", Gbk("张三"), " ", 3, std::nullopt},
        {"the joiner at the end", Gbk("1001 张三 "), " ", 3, std::nullopt},
        {"no joiner", Gbk("1001 张三 销售部"), "", 3, std::nullopt},
    };
    // The pieces must number exactly count, and an empty one is not accepted. "1001 Li Ming Sales"
    // gives four pieces for 3 columns and is refused; "1001 张三 " gives three, but the last is
    // empty.
    for (const auto& c : cases) EXPECT_EQ(SplitEntry(c.entry, c.joiner, c.count), c.cells) << c.name;
}

TEST(ListColumnsTest, AJoinerIsFoundOnCharacterBoundariesOnly) {
    // "计费" is BC C6 B7 D1 in GBK; a joiner of the bytes C6 B7 ("品") must not cut it.
    const std::string entry = Gbk("计费") + Gbk("品") + "X";
    // The bytes are BC C6 B7 D1 C6 B7 58. C6 B7 also occurs at offset 1, in the middle of a
    // character, and has to be passed over in favour of the one at offset 4.
    EXPECT_EQ(SplitEntry(entry, Gbk("品"), 2), (std::vector<std::string>{Gbk("计费"), "X"}));
    EXPECT_EQ(SplitEntry(Gbk("计费"), Gbk("品"), 2), std::nullopt);
}

TEST(ListColumnsTest, TheImportNamesTheJoinedColumns) {
    const ListTable table = TableOf({{"工号", "姓名", "部门"}, {"1001", "张三", "销售部"}});
    ImportChoice choice;
    // Zero-based and in the order wanted in the entry, so the names come out as 部门, 工号 and not in
    // table order.
    choice.columns = {2, 0};
    choice.joiner = "：";
    choice.headerRow = true;
    ImportedList list = BuildImportedList(table, choice);
    ASSERT_TRUE(list.columns);
    EXPECT_EQ(list.columns->joiner, Gbk("："));
    EXPECT_EQ(list.columns->names, GbkList({"部门", "工号"}));
    // Without a header row the columns are named by their letters.
    choice.headerRow = false;
    list = BuildImportedList(table, choice);
    ASSERT_TRUE(list.columns);
    // Index 2 gives the letter C and index 0 the letter A, again in the chosen order.
    EXPECT_EQ(list.columns->names, GbkList({"C列", "A列"}));
    // One column, or no joiner, gives nothing to split.
    choice.columns = {1};
    EXPECT_FALSE(BuildImportedList(table, choice).columns);
    choice.columns = {0, 1};
    choice.joiner.clear();
    EXPECT_FALSE(BuildImportedList(table, choice).columns);
}

class ListColumnsFileTest : public TempDirFixture {};

TEST_F(ListColumnsFileTest, WrittenAndReadBackWithTheirBlanks) {
    // Blanks carry meaning here: the joiner is nothing but two of them, and one name has a blank
    // at either end, so trimming on the way would fail the comparison.
    const ListColumns columns{"  ", GbkList({"工号", " 姓名 ", "部门"})};
    ASSERT_TRUE(WriteListColumns(m_dir, columns));
    EXPECT_EQ(ReadListColumns(m_dir), columns);
    // A narrower list replaces the file whole.
    const ListColumns narrower{" ", GbkList({"工号", "姓名"})};
    ASSERT_TRUE(WriteListColumns(m_dir, narrower));
    EXPECT_EQ(ReadListColumns(m_dir), narrower);
    EXPECT_EQ(FileBytes(ListColumnsPath(m_dir)).find(Gbk("部门")), std::string::npos);
}

TEST_F(ListColumnsFileTest, ADamagedOrMissingFileGivesNoColumns) {
    // Nothing has been written to the folder yet, which covers the missing file.
    EXPECT_FALSE(ReadListColumns(m_dir));
    // In turn: three columns announced but two named, no joiner, a count that is not a number, a
    // single column, and a count too large for a 64-bit integer.
    for (const std::string& text : {Gbk("[名单列]\r\n连接符=\" \"\r\n列数=3\r\n列1=A\r\n列2=B\r\n"),
                                    Gbk("[名单列]\r\n列数=2\r\n列1=A\r\n列2=B\r\n"),
                                    Gbk("[名单列]\r\n连接符=\" \"\r\n列数=x2\r\n列1=A\r\n列2=B\r\n"),
                                    Gbk("[名单列]\r\n连接符=\" \"\r\n列数=1\r\n列1=A\r\n"),
                                    Gbk("[名单列]\r\n连接符=\" \"\r\n列数=99999999999999999999\r\n")}) {
        SetFile(ListColumnsPath(m_dir), text);
        EXPECT_FALSE(ReadListColumns(m_dir)) << text;
    }
}

TEST_F(ListColumnsFileTest, AnImportKeepsTheNewListsColumnsAndDropsTheOldOnes) {
    AuditLog audit(m_dir);
    const ListTable table = TableOf({{"工号", "姓名", "部门"}, {"1001", "张三", "销售部"}});
    ImportChoice choice;
    choice.columns = {0, 1, 2};
    choice.headerRow = true;
    ImportResult result = WriteParticipantListRecorded(m_dir, audit, BuildImportedList(table, choice), 1);
    ASSERT_TRUE(result.imported) << result.message;
    ASSERT_TRUE(ReadListColumns(m_dir));
    EXPECT_EQ(ReadListColumns(m_dir)->names, GbkList({"工号", "姓名", "部门"}));
    // A list of one column replaces it: the old columns must not describe the new list.
    choice.columns = {1};
    // headerRow is still set, so the heading is left out and the list holds just 张三. A single
    // column has no joiner to split by, so the columns file has to go.
    result = WriteParticipantListRecorded(m_dir, audit, BuildImportedList(table, choice), 1);
    ASSERT_TRUE(result.imported) << result.message;
    EXPECT_FALSE(PathExists(ListColumnsPath(m_dir)));
    EXPECT_EQ(FileBytes(m_dir / u8"抽奖号码库.txt"), Gbk("张三\r\n"));
}

}  // namespace
}  // namespace korvani
