/*
 * Pins down, byte for byte, how IniFile reads settings in the private-profile style and how it
 * edits a file in place. The table tests put known bytes at one path, build a new IniFile for the
 * row, call it, and compare the returned value or the whole file. Other tests change the file
 * behind a live instance, to show that its cached copy gives way to what is on disk. Three routes
 * to the same bytes are held against each other: single writes, edited bytes that the caller
 * commits and then reports back, and a batch done in one replace. Failure tests make a chosen
 * durable step fail, and the simulated failure has to end before the test goes on to use the file
 * normally.
 */
#include "config/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "TempDirFixture.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

using namespace std::string_literals;

class IniFileTest : public TempDirFixture {
protected:
    // Builds the path and creates nothing, so a test that never calls SetFile starts with no file
    // there.
    std::filesystem::path File() const { return m_dir / "peizhi.a"; }
};

// One row of the read table. The default is usually "d", so that an empty result and a fallen-back
// default can be told apart: "k=" must give "" while a missing key must give "d".
struct ReadCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    std::string section;
    std::string key;
    std::string defaultValue;
    std::string expected;
};

// Reading goes by bytes that are taken as GBK text: names match whole and without regard to ASCII
// case, the first match wins, and the default stands in when the file, section or key is not
// found.
TEST_F(IniFileTest, ReadFollowsPrivateProfileRules) {
    const std::string chineseFile = "[zbt]\r\n"s + Gbk("界面大小") + "=" + Gbk("窗口") + "\r\n";
    // The byte pair 81 41 is one GBK character whose second byte equals ASCII 'A'. Folding it to
    // 81 61 would match a different character, so that row expects the default. For values the
    // order of steps matters: outer blanks go first, then one matching pair of quotes, so k= "  a
    // " keeps its two blanks on both sides. Rows with a NUL need the s suffix, because a plain
    // literal turned into a string would stop at the first zero byte.
    const std::vector<ReadCase> cases = {
        {"plain key", "[zbt]\r\nkey=value\r\n", "zbt", "key", "d", "value"},
        {"section and key ignore ASCII case", "[ZBT]\r\nKey=v\r\n", "zbt", "KEY", "d", "v"},
        {"GBK trail bytes are not case-folded", "[s]\r\n\x81\x41=1\r\n", "s", "\x81\x61", "d", "d"},
        {"ASCII beside GBK still folds", "[s]\r\nA\x81\x41=1\r\n", "s", "a\x81\x41", "d", "1"},
        {"Chinese key and value", chineseFile, "zbt", Gbk("界面大小"), "d", Gbk("窗口")},
        {"comment lines are skipped", "[s]\r\n;k=1\r\n \t;k=2\r\n", "s", "k", "d", "d"},
        {"key after a comment", "[s]\r\n;k=1\r\nk=2\r\n", "s", "k", "d", "2"},
        {"first of two equal sections", "[s]\r\na=1\r\n[t]\r\n[S]\r\na=2\r\nb=3\r\n", "s", "a", "d", "1"},
        {"second equal section is not read", "[s]\r\na=1\r\n[t]\r\n[S]\r\na=2\r\nb=3\r\n", "s", "b", "d",
         "d"},
        {"first of two equal keys", "[s]\r\na=1\r\nA=2\r\n", "s", "a", "d", "1"},
        {"double quotes removed", "[s]\r\nk=\"x y\"\r\n", "s", "k", "", "x y"},
        {"single quotes removed", "[s]\r\nk='x'\r\n", "s", "k", "", "x"},
        {"unmatched quotes kept", "[s]\r\nk=\"x'\r\n", "s", "k", "", "\"x'"},
        {"lone quote kept", "[s]\r\nk=\"\r\n", "s", "k", "", "\""},
        {"pair of quotes is empty", "[s]\r\nk=\"\"\r\n", "s", "k", "d", ""},
        {"blanks inside quotes kept", "[s]\r\nk= \t\"  a  \"  \r\n", "s", "k", "", "  a  "},
        {"blanks and tabs trimmed", "[s]\r\n  key \t=  \t value  with blanks \t \r\n", "s", "key", "",
         "value  with blanks"},
        {"empty value is not the default", "[s]\r\nk=\r\n", "s", "k", "d", ""},
        {"missing file gives the default", std::nullopt, "s", "k", "d", "d"},
        {"missing section gives the default", "[t]\r\nk=1\r\n", "s", "k", "d", "d"},
        {"missing key gives the default", "[s]\r\nj=1\r\n", "s", "k", "d", "d"},
        {"no default gives empty", "[s]\r\nj=1\r\n", "s", "k", "", ""},
        {"leading control bytes of names ignored", "[zbt]\r\nk=1\r\n", "\x01\x1f zbt", "\t\nk", "d", "1"},
        {"section of only control bytes reads empty", "[s]\r\nk=1\r\n", "\x05 ", "k", "d", ""},
        {"key of only blanks reads empty", "[s]\r\nk=1\r\n", "s", " ", "d", ""},
        {"trailing blanks of asked names ignored", "[s]\r\nk=1\r\n", "s\t", "k ", "d", "1"},
        {"'[zbt' without ']' stays inside the section", "[s]\r\n[zbt\r\nk=1\r\n", "s", "k", "d", "1"},
        {"'[zbt' without ']' is no section", "[s]\r\n[zbt\r\nk=1\r\n", "zbt", "k", "d", "d"},
        {"GBK trail byte 0x5D is not a ']'", "[s]\r\n[\x81\x5D\r\nk=1\r\n", "s", "k", "d", "1"},
        {"section name runs to the last ']'", "[a]b] x\r\nk=1\r\n", "a]b", "k", "d", "1"},
        {"blanks around a section header", "  [ zbt ]  \r\nk=1", "zbt", "k", "d", "1"},
        {"lines without '=' are skipped", "[s]\r\njunk line\r\nk=1\r\n", "s", "k", "d", "1"},
        {"keys before the first section belong to none", "k=1\r\n[s]\r\n", "s", "k", "d", "d"},
        {"LF line ends", "[s]\nk=1\nj=2\n", "s", "j", "d", "2"},
        {"a lone CR ends a line", "[s]\rk=1\rj=2", "s", "j", "d", "2"},
        {"NUL bytes are ordinary bytes", "[s]\r\nk=a\0b\r\n"s, "s", "k", "d", "a\0b"s},
        {"value keeps later '='", "[s]\r\nk=a=b\r\n", "s", "k", "d", "a=b"},
        {"section names match whole", "[zbt2]\r\nk=1\r\n", "zbt", "k", "d", "d"},
        {"key names match whole", "[s]\r\nkey2=1\r\n", "s", "key", "d", "d"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetFile(File(), c.file);
        // A new instance for each row, so nothing cached from the row before can answer for this
        // one.
        IniFile ini(File());
        EXPECT_EQ(ini.ReadSetting(c.section, c.key, c.defaultValue), c.expected);
    }
}

// A read returns at most 10239 bytes, whether the text comes from the file or from the caller's
// default.
TEST_F(IniFileTest, ReadIsCutAt10239Bytes) {
    const std::string longValue(20000, 'x');
    // The lengths sit on both sides of the limit: 10239 must come back whole and 10240 must lose
    // one byte. The quoted value takes 10242 bytes in the file with its quotes.
    SetFile(File(), "[s]\r\nlong=" + longValue + "\r\nexact=" + std::string(10239, 'y') + "\r\nover=" +
                        std::string(10240, 'z') + "\r\nquoted=\"" + std::string(10240, 'q') + "\"\r\n");
    IniFile ini(File());
    EXPECT_EQ(ini.ReadSetting("s", "long"), std::string(10239, 'x'));
    EXPECT_EQ(ini.ReadSetting("s", "exact"), std::string(10239, 'y'));
    EXPECT_EQ(ini.ReadSetting("s", "over"), std::string(10239, 'z'));
    // Shows that the quotes go before the cut. Cutting first would leave an opening quote and
    // 10238 letters, and an unmatched quote is kept, so the result would differ.
    EXPECT_EQ(ini.ReadSetting("s", "quoted"), std::string(10239, 'q'));
    EXPECT_EQ(ini.ReadSetting("s", "missing", longValue), std::string(10239, 'x'));
}

// One row of the write table; after is the complete file, so a change to an unrelated line fails
// the row too.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

// A write replaces or adds one line and leaves the bytes of the other lines alone. The one thing
// it may add elsewhere is a line end after an unended last line, without which the new line would
// run into it.
TEST_F(IniFileTest, WriteEditsTheFileInPlace) {
    // The s suffix keeps the bytes after the NUL; without it the string would end at "z=".
    const std::string binaryLine = "z=\0\xff\x80["s;
    // The written line is rebuilt as key=value with CR LF, whatever ends the file uses: in
    // "[s]\na=1\n; c\n" only the second line changes, to "a=9\r\n". The key keeps the file's
    // spelling but loses the blanks around it, so "  Key = old " becomes "Key=new". A new key goes
    // after the section's last key line, or right after the header if there is none. A value stops
    // at its first CR or LF, which keeps "x\r\n[evil]\r\ny=1" from adding a section.
    const std::vector<WriteCase> cases = {
        {"existing key replaced", "[s]\r\na=1\r\nb=2\r\n", "s", "a", "9", "[s]\r\na=9\r\nb=2\r\n"},
        {"file's key spelling kept, blanks dropped", "[S]\r\n  Key = old \r\nz=1\r\n", "s", "key", "new",
         "[S]\r\nKey=new\r\nz=1\r\n"},
        {"LF file keeps its other lines", "x\n[s]\na=1\n; c\nb=2\n[t]\nc=3\n", "s", "a", "9",
         "x\n[s]\na=9\r\n; c\nb=2\n[t]\nc=3\n"},
        {"LF file, new key", "[s]\na=1\n\n[t]\nc=3\n", "s", "b", "2", "[s]\na=1\nb=2\r\n\n[t]\nc=3\n"},
        {"new key after the last key line, before comments and blank lines",
         "[s]\r\na=1\r\n; note\r\n\r\n[t]\r\nx=1\r\n", "s", "b", "2",
         "[s]\r\na=1\r\nb=2\r\n; note\r\n\r\n[t]\r\nx=1\r\n"},
        {"new key in a section without keys", "[s]\r\n\r\n[t]\r\n", "s", "b", "2",
         "[s]\r\nb=2\r\n\r\n[t]\r\n"},
        {"new key after an unended last line", "[s]\r\na=1", "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n"},
        {"new key after an unended header", "[s]", "s", "b", "2", "[s]\r\nb=2\r\n"},
        {"missing section appended", "[s]\r\na=1\r\n", "t", "x", "5", "[s]\r\na=1\r\n[t]\r\nx=5\r\n"},
        {"missing section after an unended line", "[s]\r\na=1", "t", "x", "5",
         "[s]\r\na=1\r\n[t]\r\nx=5\r\n"},
        {"missing file created", std::nullopt, "t", "x", "5", "[t]\r\nx=5\r\n"},
        {"empty file", "", "t", "x", "5", "[t]\r\nx=5\r\n"},
        {"first of two equal sections", "[s]\r\na=1\r\n[s]\r\nb=2\r\n", "s", "b", "3",
         "[s]\r\na=1\r\nb=3\r\n[s]\r\nb=2\r\n"},
        {"first of two equal keys", "[s]\r\na=1\r\na=2\r\n", "s", "a", "3", "[s]\r\na=3\r\na=2\r\n"},
        {"value cut at CR LF", "[s]\r\na=1\r\n", "s", "a", "x\r\n[evil]\r\ny=1", "[s]\r\na=x\r\n"},
        {"value cut at LF", "[s]\r\na=1\r\n", "s", "a", "x\ny=1", "[s]\r\na=x\r\n"},
        {"value cut at CR", "[s]\r\na=1\r\n", "s", "a", "x\ry=1", "[s]\r\na=x\r\n"},
        {"names lose leading control bytes", "[s]\r\na=1\r\n", "\x01 s", "\ta", "2", "[s]\r\na=2\r\n"},
        {"'[s' without ']' stays a line of the section", "[s]\r\na=1\r\n[s\r\nz\r\n", "s", "b", "2",
         "[s]\r\na=1\r\nb=2\r\n[s\r\nz\r\n"},
        {"'[zbt' without ']' is no section", "[zbt\r\nk=1\r\n", "zbt", "k", "2",
         "[zbt\r\nk=1\r\n[zbt]\r\nk=2\r\n"},
        {"keys before the first section untouched", "k=1\r\n", "s", "k", "2", "k=1\r\n[s]\r\nk=2\r\n"},
        {"GBK key and value", "[zbt]\r\n"s + Gbk("界面大小") + "=" + Gbk("窗口") + "\r\n", "zbt",
         Gbk("界面大小"), Gbk("全屏"), "[zbt]\r\n"s + Gbk("界面大小") + "=" + Gbk("全屏") + "\r\n"},
        {"binary bytes of other lines kept", "[s]\r\n" + binaryLine + "\r\na=1\r\n", "s", "a", "2",
         "[s]\r\n" + binaryLine + "\r\na=2\r\n"},
        {"lines without '=' kept", "[s]\r\njunk\r\na=1\r\nmore junk\r\n", "s", "b", "2",
         "[s]\r\njunk\r\na=1\r\nb=2\r\nmore junk\r\n"},
        {"quoted value replaced whole", "[s]\r\na=\"q\"\r\n", "s", "a", "\"r\"", "[s]\r\na=\"r\"\r\n"},
        {"lone CR line ends kept", "[s]\ra=1\rb=2\r", "s", "a", "9", "[s]\ra=9\r\nb=2\r"},
        {"empty value", "[s]\r\na=1\r\n", "s", "a", "", "[s]\r\na=\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetFile(File(), c.before);
        IniFile ini(File());
        EXPECT_TRUE(ini.WriteSetting(c.section, c.key, c.value));
        // Compares raw bytes rather than reading the key back, since a read would hide changed
        // line ends, blanks or comments.
        EXPECT_EQ(FileBytes(File()), c.after);
    }
}

// A name that would not read back as the same name makes the write return false with the file
// unchanged.
TEST_F(IniFileTest, NamesThatCannotBeStoredAreRefused) {
    const std::string before = "[s]\r\na=1\r\n";
    // Each pair would break the line format. Names of nothing but control bytes or blanks trim to
    // empty. Key "a=b" with value 2 would be stored as "a=b=2" and read as key a with value "b=2".
    // A leading ';' makes a comment, and a line break would start a new line. Section "s" plus
    // byte 81 would swallow its own bracket, because 81 5D is one GBK character and the header
    // would then have no ']'.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "a"},   {"s", ""},   {"\x01\x02", "a"}, {"s", " \t"},  {"s", "a=b"},
        {"s", ";a"}, {"s", "[a"}, {"s\r\n[t]", "a"}, {"s", "a\nb"}, {"s\x81", "a"},
    };
    for (const auto& [section, key] : refused) {
        SCOPED_TRACE(section + "/" + key);
        SetFile(File(), before);
        IniFile ini(File());
        EXPECT_FALSE(ini.WriteSetting(section, key, "2"));
        EXPECT_EQ(FileBytes(File()), before);
    }
}

// Values go through both the writing instance, which has its own cached state, and a second
// instance that has to load the file.
TEST_F(IniFileTest, WhatIsWrittenReadsBack) {
    IniFile writer(File());
    const std::vector<std::pair<std::string, std::string>> values = {
        {"plain", "12"}, {"blanks", "  padded\t "}, {"nul", "a\0b"s}, {"gbk", Gbk("某某公司现场抽奖仪式")},
        {"empty", ""},   {"high", "\xff\xfe"},
    };
    for (const auto& [key, value] : values) ASSERT_TRUE(writer.WriteSetting("zbt", key, value));
    IniFile reader(File());
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        // Padding does not survive the round trip, because a read trims blanks and tabs around an
        // unquoted value.
        const std::string expected = key == "blanks" ? "padded" : value;
        EXPECT_EQ(writer.ReadSetting("zbt", key, "d"), expected);
        EXPECT_EQ(reader.ReadSetting("zbt", key, "d"), expected);
    }
}

// The 10239-byte limit belongs to reading. Writing stores the value whole, and later writes must
// carry it along whole.
TEST_F(IniFileTest, HugeValueIsStoredWholeAndReadCut) {
    // 20 * 1024 * 1024 is 20971520 bytes, more than two thousand times what a read returns.
    const std::string huge(20 * 1024 * 1024, 'v');
    IniFile ini(File());
    ASSERT_TRUE(ini.WriteSetting("s", "before", "1"));
    ASSERT_TRUE(ini.WriteSetting("s", "huge", huge));
    // Written after the huge value on purpose: this edit starts from the file's content, so it
    // would shorten the huge line if the cut used for reads ever reached the stored bytes.
    ASSERT_TRUE(ini.WriteSetting("s", "after", "2"));
    EXPECT_EQ(ini.ReadSetting("s", "huge"), std::string(10239, 'v'));
    EXPECT_EQ(ini.ReadSetting("s", "after"), "2");
    EXPECT_EQ(FileBytes(File()), "[s]\r\nbefore=1\r\nhuge=" + huge + "\r\nafter=2\r\n");
}

TEST_F(IniFileTest, BinaryGarbageNeitherCrashesNorIsLost) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20240601);
    std::string garbage(1 << 20, '\0');
    const std::string specials = "[]=;\r\n\"' \t";
    for (char& c : garbage) {
        const unsigned r = random();
        // About a quarter of the bytes come from the ten characters that steer parsing, so
        // headers, comments and quotes turn up often. The index uses higher bits than the r % 4
        // test: with r itself, a multiple of 4 modulo 10 is even, and half of the ten could never
        // be chosen.
        c = (r % 4 == 0) ? specials[(r >> 8) % specials.size()] : static_cast<char>(r >> 16);
    }
    garbage += "\x81";  // ends inside a two-byte character
    SetFile(File(), garbage);
    IniFile ini(File());
    // Section names made of the format's own characters, and a lone lead byte, must simply find
    // nothing and give the default.
    for (const char* section : {"zbt", "[", "]", "=", "\x81"}) {
        EXPECT_EQ(ini.ReadSetting(section, "korvani_key", "d"), "d");
    }
    ASSERT_TRUE(ini.WriteSetting("korvani_section", "k", "v"));
    const std::string after = FileBytes(File());
    // The old content must be an untouched prefix of the new file. The appended part starts with
    // CR LF because the garbage has no line end, and the half character at its end must not
    // swallow that break.
    EXPECT_EQ(after.substr(0, garbage.size()), garbage);
    EXPECT_EQ(after.substr(garbage.size()), "\r\n[korvani_section]\r\nk=v\r\n");
    EXPECT_EQ(IniFile(File()).ReadSetting("korvani_section", "k"), "v");
}

// One instance lives through all the changes here, so each read has to notice that its cached copy
// is out of date.
TEST_F(IniFileTest, ReadSeesChangesMadeBehindItsBack) {
    SetFile(File(), "[s]\r\nk=1\r\n");
    IniFile ini(File());
    ASSERT_EQ(ini.ReadSetting("s", "k"), "1");

    // Replaced by another program (a new file under the same name).
    SetFile(File(), "[s]\r\nk=2\r\n");
    // Both versions are 10 bytes long, so the size alone could not reveal this change.
    EXPECT_EQ(ini.ReadSetting("s", "k"), "2");

    // Rewritten in place with a different size.
    { std::ofstream(File(), std::ios::binary | std::ios::trunc) << "[s]\r\nk=333\r\n"; }
    EXPECT_EQ(ini.ReadSetting("s", "k"), "333");

    // Rewritten in place with the same size; only the modification time tells.
    const auto before = std::filesystem::last_write_time(File());
    { std::ofstream(File(), std::ios::binary | std::ios::trunc) << "[s]\r\nk=444\r\n"; }
    std::filesystem::last_write_time(File(), before + std::chrono::seconds(5));
    EXPECT_EQ(ini.ReadSetting("s", "k"), "444");

    std::filesystem::remove(File());
    // A file that has vanished counts as missing, so the cached "444" must not be given.
    EXPECT_EQ(ini.ReadSetting("s", "k", "gone"), "gone");
    SetFile(File(), "[s]\r\nk=5\r\n");
    EXPECT_EQ(ini.ReadSetting("s", "k"), "5");
}

// Two instances on one path take turns. Each edit must be based on what the other left, or the
// second writer would undo the first.
TEST_F(IniFileTest, WriteStartsFromTheFileOnDisk) {
    IniFile first(File());
    IniFile second(File());
    ASSERT_TRUE(first.WriteSetting("s", "a", "1"));
    EXPECT_EQ(second.ReadSetting("s", "a"), "1");
    // The second instance has written nothing yet; key a has to survive in the file beside the new
    // b.
    ASSERT_TRUE(second.WriteSetting("s", "b", "2"));
    EXPECT_EQ(first.ReadSetting("s", "b"), "2");
    // Another program adds a key; a write through the cached instance must not drop it.
    SetFile(File(), FileBytes(File()) + "[t]\r\nx=9\r\n");
    ASSERT_TRUE(first.WriteSetting("s", "a", "3"));
    // Both b, from the other instance, and section t, from outside, are still there after the
    // write through first.
    EXPECT_EQ(FileBytes(File()), "[s]\r\na=3\r\nb=2\r\n[t]\r\nx=9\r\n");
    EXPECT_EQ(second.ReadSetting("s", "a"), "3");
}

// A repeated write that would give the same bytes is skipped but still reports true.
TEST_F(IniFileTest, WritingTheSameValueAgainLeavesTheFileAsItIs) {
#if defined(_WIN32)
    GTEST_SKIP() << "compares inodes, which POSIX stat gives";
#else
    IniFile ini(File());
    ASSERT_TRUE(ini.WriteSetting("weizhi", "w", "800"));
    // The inode number tells whether the file was replaced: an atomic replace renames a new file
    // over the old one, which brings a new inode even when the bytes are equal.
    const auto inode = [this] {
        struct stat st {};
        ::stat(File().c_str(), &st);
        return st.st_ino;
    };
    const auto firstInode = inode();
    ASSERT_TRUE(ini.WriteSetting("weizhi", "w", "800"));
    EXPECT_EQ(inode(), firstInode);
    // A line whose form differs from what a write produces is still rewritten.
    SetFile(File(), "[weizhi]\r\nw = 800\r\n");
    // The value is already 800, but the line is "w = 800" and a write makes "w=800". The
    // comparison is on the resulting bytes, so this one goes through.
    ASSERT_TRUE(ini.WriteSetting("weizhi", "w", "800"));
    EXPECT_EQ(FileBytes(File()), "[weizhi]\r\nw=800\r\n");
#endif
}

// Three paths that cannot be written: one taken by a folder, one under a folder that does not
// exist, and an empty one. None may end in a true result.
TEST_F(IniFileTest, FailedWritesReportFalseAndLoseNothing) {
    // A folder where the file should be: reads give the default, writes fail and leave it alone.
    std::filesystem::create_directories(File() / "inner");
    IniFile folder(File());
    EXPECT_EQ(folder.ReadSetting("s", "k", "d"), "d");
    EXPECT_FALSE(folder.WriteSetting("s", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(File() / "inner"));

    // The parent folder is not created on demand, so the write fails.
    IniFile nowhere(m_dir / "missing-folder" / "peizhi.a");
    EXPECT_FALSE(nowhere.WriteSetting("s", "k", "v"));
    EXPECT_EQ(nowhere.ReadSetting("s", "k", "d"), "d");

    // Braces are needed here: with parentheses the line would declare a function instead of an
    // object.
    IniFile unnamed{std::filesystem::path()};
    EXPECT_FALSE(unnamed.WriteSetting("s", "k", "v"));
    // With an empty path the result is empty even though a default is passed, unlike the two cases
    // above.
    EXPECT_EQ(unnamed.ReadSetting("s", "k", "d"), "");
}

// One row for EditedBytes: a starting file, the settings applied in order, and the full bytes
// expected.
struct EditCase {
    const char* name;
    std::optional<std::string> before;
    std::vector<IniFile::Setting> settings;
    std::string after;
};

// The bytes for a commit are exactly what the same writes one by one would leave, and producing
// them touches neither the file nor what a read gives.
TEST_F(IniFileTest, EditedBytesAreWhatTheWritesWouldLeaveWithoutWriting) {
    // Kept in named strings because a Setting views its text; a temporary made inside a row would
    // be gone once the table is built.
    const std::string count1 = Gbk("计数1");
    const std::string count2 = Gbk("计数2");
    const std::vector<EditCase> cases = {
        {"one count replaced",
         "[zbt]\r\nzbt=T\r\n[jindu]\r\n" + count1 + "=1\r\n",
         {{"jindu", count1, "2"}},
         "[zbt]\r\nzbt=T\r\n[jindu]\r\n" + count1 + "=2\r\n"},
        {"a second key after the first",
         "[jindu]\r\n" + count1 + "=1\r\n; note\r\n",
         {{"jindu", count1, "3"}, {"jindu", count2, "4"}},
         "[jindu]\r\n" + count1 + "=3\r\n" + count2 + "=4\r\n; note\r\n"},
        {"missing file",
         std::nullopt,
         {{"jindu", count1, "1"}, {"jindu", count2, "0"}},
         "[jindu]\r\n" + count1 + "=1\r\n" + count2 + "=0\r\n"},
        {"later write of the same key wins",
         "[s]\r\na=1\r\n",
         {{"s", "a", "2"}, {"s", "A", "3"}},
         "[s]\r\na=3\r\n"},
        {"value cut at its line break", "[s]\r\na=1\r\n", {{"s", "a", "x\r\n[evil]"}}, "[s]\r\na=x\r\n"},
        {"no settings", "[s]\r\na=1", {}, "[s]\r\na=1"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetFile(File(), c.before);
        IniFile ini(File());
        // Read before the edit, so that the same read afterwards shows whether the edited values
        // leaked into the cache. In the first row both must give "1" although the edited bytes
        // hold 2.
        const std::string readBefore = ini.ReadSetting("jindu", count1, "none");
        const std::optional<std::string> edited = ini.EditedBytes(c.settings);
        ASSERT_TRUE(edited.has_value());
        EXPECT_EQ(*edited, c.after);
        // FileBytes gives "<missing>" for a file that does not exist, so this also checks that the
        // missing-file row still has no file.
        EXPECT_EQ(FileBytes(File()), c.before.value_or("<missing>"));
        EXPECT_EQ(ini.ReadSetting("jindu", count1, "none"), readBefore);
        if (c.settings.empty()) continue;
        // The same instance now really writes, one setting at a time, and must arrive at the bytes
        // it predicted.
        for (const IniFile::Setting& setting : c.settings)
            ASSERT_TRUE(ini.WriteSetting(setting.section, setting.key, setting.value));
        EXPECT_EQ(FileBytes(File()), c.after);
    }
}

TEST_F(IniFileTest, EditedBytesRefuseWhatAWriteWouldRefuse) {
    SetFile(File(), "[s]\r\na=1\r\n");
    IniFile ini(File());
    // One refused name refuses the whole list: the valid first setting does not yield partly
    // edited bytes.
    EXPECT_FALSE(ini.EditedBytes({{"s", "a", "2"}, {"s", "b=c", "3"}}).has_value());
    EXPECT_FALSE(ini.EditedBytes({{"", "a", "2"}}).has_value());
    EXPECT_EQ(FileBytes(File()), "[s]\r\na=1\r\n");
    std::filesystem::remove(File());
    std::filesystem::create_directories(File() / "inner");
    IniFile folder(File());
    // A path that exists but cannot be read gives no bytes at all. That differs from a missing
    // file, which counts as empty and can be edited.
    EXPECT_FALSE(folder.EditedBytes({{"s", "a", "2"}}).has_value());
}

// After the bytes were committed by someone else, reads give the new values and the next write
// starts from them.
TEST_F(IniFileTest, ReplacedBytesAreWhatTheCacheHoldsNext) {
    SetFile(File(), "[s]\r\na=1\r\n");
    IniFile ini(File());
    EXPECT_EQ(ini.ReadSetting("s", "a"), "1");
    const std::optional<std::string> edited = ini.EditedBytes({{"s", "a", "2"}});
    ASSERT_TRUE(edited.has_value());
    // The test commits the bytes itself, in the place of the outside party, and only then tells
    // the instance. Replaced describes what is already on disk and writes nothing.
    ASSERT_TRUE(WriteFileAtomic(File(), *edited));
    ini.Replaced(*edited);
    EXPECT_EQ(ini.ReadSetting("s", "a"), "2");
    // Builds on a=2, so a cached copy from before the commit would show up as a=1 in the next
    // comparison.
    ASSERT_TRUE(ini.WriteSetting("s", "b", "3"));
    EXPECT_EQ(FileBytes(File()), "[s]\r\na=2\r\nb=3\r\n");
    // Bytes said to be in a file that is gone are not trusted: the next read looks again.
    std::filesystem::remove(File());
    ini.Replaced("[s]\r\na=9\r\n");
    EXPECT_EQ(ini.ReadSetting("s", "a", "d"), "d");
}

// The durable steps of one atomic replace: the temporary's fsync, the rename, the folder's fsync.
constexpr uint64_t kStepsPerReplace = 3;

using FailingDisk = FailingDiskForTesting;

// One row for WriteSettings; after must match both the batch and the same settings written singly.
struct BatchCase {
    const char* name;
    std::optional<std::string> before;
    std::vector<IniFile::Setting> settings;
    std::string after;
};

// A batch leaves the file as the same writes one by one would, with one replace instead of one
// per key.
TEST_F(IniFileTest, WriteSettingsLeavesWhatSingleWritesWouldInOneReplace) {
    const std::string binaryLine = "z=\0\xff\x80["s;
    // The settings view their texts: every one of them lives as long as the cases.
    const std::string binaryValue = "\xff\0\x81"s;
    // One zero byte; without the suffix this would be an empty string.
    const std::string nul = "\0"s;
    const std::string quota = Gbk("特等奖人数");
    // These bytes are the beginning of quota, so a match on a prefix instead of the whole name
    // would change the wrong line.
    const std::string name = Gbk("特等奖");
    // Settings take effect in order, and later ones see what earlier ones added: ZBT finds the zbt
    // section created two settings before, and key B rewrites the b that the batch itself added,
    // keeping that spelling. In the row that goes from 1 to 2 and back to 1 the final bytes equal
    // the first, so no replace is expected.
    const std::vector<BatchCase> cases = {
        {"missing file, new sections in first-use order",
         std::nullopt,
         {{"zbt", "a", "1"}, {"weizhi", "w", "800"}, {"ZBT", "b", "2"}},
         "[zbt]\r\na=1\r\nb=2\r\n[weizhi]\r\nw=800\r\n"},
        {"existing keys replaced, new keys after the last key line",
         "[zbt]\r\na=1\r\n; note\r\n\r\n[t]\r\nx=1\r\n",
         {{"zbt", "a", "9"}, {"zbt", "b", "2"}, {"t", "x", "7"}, {"t", "y", "8"}},
         "[zbt]\r\na=9\r\nb=2\r\n; note\r\n\r\n[t]\r\nx=7\r\ny=8\r\n"},
        {"repeated key: the last value wins, the file's spelling stays",
         "[s]\r\nKey=0\r\n",
         {{"s", "key", "1"}, {"S", "KEY", "2"}, {"s", "Key", "3"}},
         "[s]\r\nKey=3\r\n"},
        {"a key added then rewritten in the same batch",
         "[s]\r\na=1\r\n",
         {{"s", "b", "1"}, {"s", "a", "2"}, {"s", "B", "3"}},
         "[s]\r\na=2\r\nb=3\r\n"},
        {"a batch that ends where it began",
         "[s]\r\na=1\r\n",
         {{"s", "a", "2"}, {"s", "a", "1"}},
         "[s]\r\na=1\r\n"},
        {"first of two equal sections and keys",
         "[s]\r\na=1\r\na=2\r\n[s]\r\nb=2\r\n",
         {{"s", "a", "3"}, {"s", "b", "4"}},
         "[s]\r\na=3\r\na=2\r\nb=4\r\n[s]\r\nb=2\r\n"},
        {"LF and lone CR lines keep their ends",
         "[s]\na=1\n[t]\rc=3\r",
         {{"s", "a", "9"}, {"t", "d", "4"}},
         "[s]\na=9\r\n[t]\rc=3\rd=4\r\n"},
        {"unended last line, new section",
         "[s]\r\na=1",
         {{"s", "b", "2"}, {"u", "x", "5"}},
         "[s]\r\na=1\r\nb=2\r\n[u]\r\nx=5\r\n"},
        {"binary bytes of other lines kept, NUL and high bytes in values",
         "[s]\r\n" + binaryLine + "\r\na=1\r\n",
         {{"s", "a", binaryValue}, {"s", "n", nul}},
         "[s]\r\n" + binaryLine + "\r\na=\xff\0\x81\r\nn=\0\r\n"s},
        {"values cut at their line breaks",
         "[s]\r\na=1\r\n",
         {{"s", "a", "x\r\n[evil]\r\ny=1"}, {"s", "b", "z\rq"}},
         "[s]\r\na=x\r\nb=z\r\n"},
        {"names lose leading control bytes and trailing blanks",
         "[s]\r\na=1\r\n",
         {{"\x01 s", "\ta ", "2"}, {"s\t", " b", "3"}},
         "[s]\r\na=2\r\nb=3\r\n"},
        {"GBK names whose trail bytes look like letters",
         "[zbt]\r\n" + name + "=x\r\n\x81\x41=1\r\n",
         {{"zbt", quota, "30"}, {"zbt", name, Gbk("头奖")}, {"zbt", "\x81\x61", "2"}},
         "[zbt]\r\n" + name + "=" + Gbk("头奖") + "\r\n\x81\x41=1\r\n" + quota + "=30\r\n\x81\x61=2\r\n"},
        {"'[zbt' without ']' is no section",
         "[zbt\r\nk=1\r\n",
         {{"zbt", "k", "2"}, {"zbt", "j", "3"}},
         "[zbt\r\nk=1\r\n[zbt]\r\nk=2\r\nj=3\r\n"},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One by one, on a file of its own.
        const std::filesystem::path single = m_dir / "single.a";
        SetFile(single, c.before);
        IniFile singleIni(single);
        for (const IniFile::Setting& setting : c.settings)
            ASSERT_TRUE(singleIni.WriteSetting(setting.section, setting.key, setting.value));

        SetFile(File(), c.before);
        IniFile ini(File());
        // The single writes above went through durable steps too. Starting the count again here
        // makes the number read below belong to the batch alone.
        CrashAtDurableStepForTesting(0);
        ASSERT_TRUE(ini.WriteSettings(c.settings));
        const uint64_t steps = DurableStepsForTesting();
        EXPECT_EQ(FileBytes(File()), c.after);
        EXPECT_EQ(FileBytes(File()), FileBytes(single));
        // A batch that leaves the bytes as they were is no write at all.
        EXPECT_EQ(steps, c.after == c.before.value_or("<missing>") ? 0 : kStepsPerReplace);
        // What the batch wrote reads back, from this instance and from a fresh one.
        IniFile reader(File());
        // Compared with the single-write instance and not with setting.value, because an earlier
        // value may have been overwritten or cut: in the repeated-key row all three settings read
        // back as "3".
        for (const IniFile::Setting& setting : c.settings) {
            EXPECT_EQ(ini.ReadSetting(setting.section, setting.key, "d"),
                      singleIni.ReadSetting(setting.section, setting.key, "d"));
            EXPECT_EQ(reader.ReadSetting(setting.section, setting.key, "d"),
                      singleIni.ReadSetting(setting.section, setting.key, "d"));
        }
    }
}

// With nothing to store the batch succeeds and does not even create the file.
TEST_F(IniFileTest, AnEmptyBatchWritesNothing) {
    IniFile ini(File());
    EXPECT_TRUE(ini.WriteSettings({}));
    EXPECT_FALSE(PathExists(File()));
}

// Whichever step of the replace fails, the batch reports it with its cause, the file keeps its
// bytes, no temporary is left behind, and reads and the next write start from the file as it is.
TEST_F(IniFileTest, AFailedBatchLeavesTheFileAndWhatReadsGiveAsTheyWere) {
    const std::string before = "[s]\r\na=1\r\n; keep\r\n[t]\r\nx=1\r\n";
    // Each row names the first failing step, the cause to report, and whether the batch still
    // counts as written. Once the rename is done the new bytes are in place, so a failure at step
    // 3 still gives true.
    const struct {
        uint64_t failFrom;
        FileError error;
        bool written;
    } rows[] = {
        {1, FileError::DiskFull, false},  // the temporary's fsync
        {2, FileError::NoAccess, false},  // the rename
        {3, FileError::DiskFull, true},   // the folder's fsync, after the rename: the file is new
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("failing from step " + std::to_string(row.failFrom));
        SetFile(File(), before);
        IniFile ini(File());
        // Loads the cache before the failure, so the reads below can show that a failed batch did
        // not leave its values in it.
        ASSERT_EQ(ini.ReadSetting("s", "a"), "1");
        bool written = false;
        {
            FailingDisk disk(row.failFrom, row.error);
            written = ini.WriteSettings({{"s", "a", "2"}, {"s", "b", "3"}, {"u", "y", "4"}});
        }
        EXPECT_EQ(written, row.written);
        if (!written) {
            EXPECT_EQ(LastFileError(), row.error);
            EXPECT_EQ(FileBytes(File()), before);
            EXPECT_EQ(ini.ReadSetting("s", "a"), "1");
            EXPECT_EQ(ini.ReadSetting("s", "b", "none"), "none");
            EXPECT_EQ(ini.ReadSetting("u", "y", "none"), "none");
        } else {
            EXPECT_EQ(FileBytes(File()), "[s]\r\na=2\r\nb=3\r\n; keep\r\n[t]\r\nx=1\r\n[u]\r\ny=4\r\n");
            EXPECT_EQ(ini.ReadSetting("u", "y"), "4");
        }
        // The folder should hold the settings file and nothing else, so any second entry is a
        // leftover.
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir)) ++entries;
        EXPECT_EQ(entries, 1) << "a temporary was left behind";
        // The disk works again: the next batch starts from the file on disk.
        ASSERT_TRUE(ini.WriteSettings({{"t", "x", "5"}}));
        EXPECT_EQ(ini.ReadSetting("t", "x"), "5");
        // This batch touched only x, so a tells what it started from: "1" if the failed batch left
        // no trace, "2" if the earlier one reached the disk.
        EXPECT_EQ(ini.ReadSetting("s", "a"), written ? "2" : "1");
    }
}

TEST_F(IniFileTest, ABatchWithARefusedNameWritesNothing) {
    const std::string before = "[s]\r\na=1\r\n";
    // The bad name comes last, in the middle or alone, so a batch that wrote settings as it went
    // would already have changed a to 2 in three of the rows.
    const std::vector<std::vector<IniFile::Setting>> batches = {
        {{"s", "a", "2"}, {"s", "b=c", "3"}},
        {{"s", "a", "2"}, {"", "b", "3"}},
        {{"s\r\n[t]", "a", "2"}},
        {{"s", "a", "2"}, {"s", ";b", "3"}, {"s", "c", "4"}},
    };
    for (size_t i = 0; i < batches.size(); ++i) {
        SCOPED_TRACE(i);
        SetFile(File(), before);
        IniFile ini(File());
        NoteFileError(FileError::DiskFull);  // left over from an earlier failure
        EXPECT_FALSE(ini.WriteSettings(batches[i]));
        // A refusal has to record its own cause; otherwise the caller would be told of the stale
        // full disk.
        EXPECT_EQ(LastFileError(), FileError::Other);
        EXPECT_EQ(FileBytes(File()), before);
        EXPECT_EQ(ini.ReadSetting("s", "a"), "1");
    }
    // Nor is anything put where a file cannot be read.
    std::filesystem::remove(File());
    std::filesystem::create_directories(File() / "inner");
    IniFile folder(File());
    EXPECT_FALSE(folder.WriteSettings({{"s", "a", "2"}}));
    EXPECT_TRUE(std::filesystem::is_directory(File() / "inner"));
}

}  // namespace
}  // namespace korvani
