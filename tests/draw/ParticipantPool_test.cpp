/*
 * Checks the pool that holds the participants: loading from bytes or a file, in one go or in
 * steps, and removing, taking, appending and restoring entries. Two simple models give expected
 * results: a byte-by-byte splitter for the loader and a plain vector of strings for the pool. A
 * position means a place among the entries still in the pool, so a removal moves the later ones
 * up. Some tests change limits that are static to the class and set them back to 0 for the tests
 * after them.
 */
#include "draw/ParticipantPool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {
namespace {

using Entries = std::vector<std::string>;
using namespace std::string_literals;

Entries AllEntries(const ParticipantPool& pool) {
    Entries entries;
    for (size_t p = 0; p < pool.Count(); ++p) entries.emplace_back(pool.EntryAt(p));
    return entries;
}

Entries Load(std::string bytes, std::vector<std::string> excluded = {}) {
    ParticipantPool pool;
    LoadPoolFromBytes(pool, std::move(bytes), std::move(excluded));
    return AllEntries(pool);
}

// The line rules read one byte at a time, as plainly as they are stated; the loader's fast paths
// must agree with it on any input.
Entries ReferenceSplit(std::string_view bytes) {
    Entries entries;
    std::string line;
    size_t afterLastPair = 0;  // a CR before this is a trail byte and stays
    // Takes CRs off the end only back to the last byte pair. For B0 0D 0D 0D 0A the first CR
    // belongs to the pair, the next two go, and the entry is B0 0D. A line with nothing left is
    // not an entry.
    auto endLine = [&] {
        while (line.size() > afterLastPair && line.back() == '\r') line.pop_back();
        if (!line.empty()) entries.push_back(line);
        line.clear();
        afterLastPair = 0;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // A byte from 0x80 up takes the next one with it whatever that is, so a line end, NUL or
        // 0x1A behind it is data. "ab", 0x81, LF, "cd" is thus one entry.
        if (byte >= 0x80) {
            line += bytes[i];
            // A lead byte at the very end has no partner and is kept alone.
            if (i + 1 < bytes.size()) line += bytes[++i];
            afterLastPair = line.size();
        } else if (byte == '\n' || byte == 0x00 || byte == 0x1A) {
            endLine();
        } else {
            line += bytes[i];
        }
    }
    // The last line counts even without a line end.
    endLine();
    return entries;
}

// The name also becomes part of the test's name, so it must be unique and may hold no blanks or
// punctuation.
struct LineCase {
    const char* name;
    std::string bytes;
    Entries expected;
};

// GBK: 张 D5C5, 三 C8FD, 李 C0EE, 四 CBC4.
const std::vector<LineCase> kLineCases = {
    {"CrLfWithLastLineUnended",
     "13800000001\r\n13800000002\r\nWang Wu",
     {"13800000001", "13800000002", "Wang Wu"}},
    {"LfOnlyGivesTheSamePool",
     "13800000001\n13800000002\nWang Wu",
     {"13800000001", "13800000002", "Wang Wu"}},
    {"LineEndAtEndGivesNoExtraLine", "a\r\nb\r\n", {"a", "b"}},
    {"LoneCrInsideBelongsToEntry", "a\rb\r\nc", {"a\rb", "c"}},
    {"CrAtEndOfFileIsDropped", "a\r\nb\r", {"a", "b"}},
    {"EveryCrThatEndsALineIsDropped", "a\r\r\n\rb\n", {"a", "\rb"}},
    {"LinesOfOnlyCrsAreEmpty", "\r\n\r\r\n\r", {}},
    {"CrOnlyLinesAfterAnEntryGiveNoWinnerOfCrs", "P0001\r\r\n\r\r\n", {"P0001"}},
    {"CrsRunningToTheEndOfTheFileAreDropped", "a\nb\r\r\r", {"a", "b"}},
    {"CrsBeforeNulAreDropped", "a\r\r\0b"s, {"a", "b"}},
    {"TrailCrStaysAndTheCrsAfterItGo", "\xb0\r\r\r\nx\xb0\r\r", {"\xb0\r", "x\xb0\r"}},
    {"NulEndsTheLineAndReadingGoesOn", "ab\0cd\r\nef"s, {"ab", "cd", "ef"}},
    {"SubstituteEndsTheLineAndReadingGoesOn",
     "ab\x1a\x1a"
     "cd\x1a",
     {"ab", "cd"}},
    {"CrBeforeNulIsALinesLastByte", "ab\r\0cd\r\x1a"s, {"ab", "cd"}},
    {"LeadByteBeforeLfJoinsTwoLines", "ab\x81\ncd\r\nef", {"ab\x81\ncd", "ef"}},
    {"TrailCrIsKeptBeforeLf", "\xb0\r\nx", {"\xb0\r", "x"}},
    {"TrailCrIsKeptAtEndOfFile", "x\n\xb0\r", {"x", "\xb0\r"}},
    {"LeadByteTakesNulAndSubstitute", "\xb0\0x\n\xb0\x1ay"s, {"\xb0\0x"s, "\xb0\x1ay"}},
    {"LeadByteAsLastByteIsKept", "ab\n\xb0", {"ab", "\xb0"}},
    {"ValidGbk", "\xd5\xc5\xc8\xfd\r\n\xc0\xee\xcb\xc4", {"\xd5\xc5\xc8\xfd", "\xc0\xee\xcb\xc4"}},
    {"InvalidGbkIsKeptAsItStands", "\xff\xff\r\n\x80\x30\x80", {"\xff\xff", "\x80\x30\x80"}},
    {"OnlyEmptyLines", "\r\n\n\r\n\n\n", {}},
    {"NoBytes", "", {}},
    {"EmptyLinesAnywhereAreSkipped", "\n\na\r\n\r\n\nb\n\n", {"a", "b"}},
    {"BlanksOnlyLineIsAnEntry", "  \r\n\t\r\n", {"  ", "\t"}},
    {"NothingIsTrimmed", " a \r\nb\t\r\n", {" a ", "b\t"}},
    {"DuplicatesEachKept", "7\r\n7\r\n7", {"7", "7", "7"}},
    {"PlainLinesBeforeAnOddByteInOneBlock", "a\nb\nc\xb0\nd\ne\nf", {"a", "b", "c\xb0\nd", "e", "f"}},
    {"LongLineWithOddByteAtItsEnd",
     std::string(40, 'x') + "\x81\ny\r\nz",
     {std::string(40, 'x') + "\x81\ny", "z"}},
};

class LineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRules, SplitAsTheRulesSay) {
    const LineCase& c = GetParam();
    EXPECT_EQ(Load(c.bytes), c.expected);
    // The reference is held to the same table, so the random test below compares the loader with a
    // splitter that is itself checked.
    EXPECT_EQ(ReferenceSplit(c.bytes), c.expected);
}

// Plain lines in front move the case across every alignment of the block-wise reader.
TEST_P(LineRules, SameEntriesBehindPlainLinesOfEveryLength) {
    const LineCase& c = GetParam();
    // The lines in front take pad + 4 bytes, so the case starts at offsets 5 to 37, which covers
    // each remainder for blocks of up to 32 bytes.
    for (size_t pad = 1; pad <= 33; ++pad) {
        const std::string lead = std::string(pad, 'p') + "\r\n" + "q\n";
        Entries expected = {std::string(pad, 'p'), "q"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Load(lead + c.bytes), expected) << "pad " << pad;
    }
}

INSTANTIATE_TEST_SUITE_P(ParticipantPool, LineRules, ::testing::ValuesIn(kLineCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ParticipantPoolLoad, RandomBytesSplitLikeTheReference) {
    // Mostly plain text with every byte the rules treat specially mixed in.
    const std::string alphabet = "0123456789ab  \r\r\n\n\n\n\0\x1a\x81\xb0\xff"s;
    // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 120, ' ');
        // CR, LF and the blank stand in the alphabet more than once, which makes short lines and
        // runs of CRs likely.
        for (char& byte : bytes) byte = alphabet[random() % alphabet.size()];
        ASSERT_EQ(Load(bytes), ReferenceSplit(bytes)) << "round " << round;
    }
}

TEST(ParticipantPoolLoad, TenMegabyteLines) {
    const std::string big(10 * 1024 * 1024, 'x');
    EXPECT_EQ(Load(big + "\r\ny"), (Entries{big, "y"}));
    EXPECT_EQ(Load("y\n" + big), (Entries{"y", big}));
    // An odd byte at the end of a long line, and a long last line ending in CR.
    EXPECT_EQ(Load(big + "\xb0\nz\r\n" + big + "\r"), (Entries{big + "\xb0\nz", big}));
}

TEST(ParticipantPoolLoad, ExcludedTextsAreNotAdmitted) {
    const std::string longText(100, 'L');
    const std::string otherLong(70, 'L');
    // Exclusion compares whole entries and takes out each equal one: both "b" lines go, " b" with
    // its blank stays, and the 70 L's stay although the 100 L's are excluded.
    const std::string file = "a\r\nb\r\n b\r\nc\r\nb\r\n" + longText + "\r\n" + otherLong + "\r\n";
    EXPECT_EQ(Load(file, {"b", "", longText, "zzz"}), (Entries{"a", " b", "c", otherLong}));
    // Empty excluded texts change nothing.
    EXPECT_EQ(Load("a\r\n\r\nb", {"", ""}), (Entries{"a", "b"}));
}

TEST(ParticipantPoolLoad, StepsOfAnySizeGiveTheSamePool) {
    std::string file;
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        file += std::to_string(13800000000ULL + random() % 1000000);
        file += (i % 97 == 0) ? "\xb0\xa1" : "";
        file += (i % 5 == 0) ? "\n" : "\r\n";
        if (i % 333 == 0) file += "\r\n\0"s;
    }
    const Entries whole = Load(file);
    ASSERT_GT(whole.size(), 1900u);
    // A slice of 0 must still get on, or the loop below would not end.
    for (size_t slice : {size_t{0}, size_t{1}, size_t{7}, size_t{16}, size_t{1000}}) {
        ParticipantPool pool;
        PoolLoader loader(pool, file);
        size_t steps = 0;
        size_t lastCount = 0;
        while (loader.Step(slice)) {
            ++steps;
            ASSERT_GE(pool.Count(), lastCount);
            lastCount = pool.Count();
            // What is loaded so far is already readable.
            if (lastCount > 0) {
                // Entries come in file order, so the last one loaded so far must equal the one at
                // the same position of the whole load.
                ASSERT_EQ(pool.EntryAt(lastCount - 1), whole[lastCount - 1]);
            }
        }
        EXPECT_TRUE(loader.Done());
        // Each step reads about its slice, not the whole file.
        EXPECT_GT(steps, file.size() / (2 * std::max<size_t>(slice, 1) + 64)) << "slice " << slice;
        EXPECT_EQ(AllEntries(pool), whole) << "slice " << slice;
    }
}

TEST(ParticipantPoolLoad, LoaderClearsThePoolFirst) {
    ParticipantPool pool;
    pool.Append("old");
    LoadPoolFromBytes(pool, "new\r\n");
    EXPECT_EQ(AllEntries(pool), (Entries{"new"}));
}

TEST(ParticipantPoolLoad, PoolChangedWhileLoading) {
    const std::string file = std::string("a\r\nbb\r\nccc\r\ndddd\r\n").append(200, 'e').append("\r\nf");
    {
        // An append lands after what has been read so far, even when it is longer than the gap.
        ParticipantPool pool;
        PoolLoader loader(pool, file);
        loader.Step(1);
        // Only "a" has been read at this point, so the 300 X's become entry 1, ahead of "bb".
        // Removing entry 0 then drops "a", and the loader must carry on behind both changes.
        pool.Append(std::string(300, 'X'));
        pool.RemoveAt(0);
        loader.Finish();
        EXPECT_EQ(AllEntries(pool),
                  (Entries{std::string(300, 'X'), "bb", "ccc", "dddd", std::string(200, 'e'), "f"}));
    }
    {
        // Clearing ends the load.
        ParticipantPool pool;
        PoolLoader loader(pool, file);
        loader.Step(1);
        pool.Clear();
        // The text still unread is given up: false says that there is nothing more to do, and no
        // later line reaches the cleared pool.
        EXPECT_FALSE(loader.Step(1000));
        EXPECT_TRUE(loader.Done());
        EXPECT_EQ(pool.Count(), 0u);
    }
    {
        // A pool that goes away before its loader leaves a loader that is done.
        auto pool = std::make_unique<ParticipantPool>();
        PoolLoader loader(*pool, file);
        loader.Step(1);
        // The loader outlives the pool here, so it has to learn of the pool's end and must not
        // write to it any more.
        pool.reset();
        EXPECT_FALSE(loader.Step(1000));
    }
    {
        // A loader dropped half way leaves the entries read so far; a moved pool keeps loading.
        ParticipantPool moved;
        {
            ParticipantPool pool;
            PoolLoader loader(pool, file);
            loader.Step(1);
            moved = std::move(pool);
            // The loader has to go on into `moved`, which now holds the entries, and not into the
            // `pool` it was built with.
            loader.Step(5);
        }
        EXPECT_EQ(AllEntries(moved), (Entries{"a", "bb", "ccc"}));
        // With its loader gone the pool takes appends at its end, right behind "ccc".
        moved.Append("g");
        EXPECT_EQ(moved.EntryAt(3), "g");
    }
}

TEST(ParticipantPoolLoad, MemoryStaysWithinFileSizePlusTwelveBytesPerEntry) {
    std::string file;
    for (int i = 0; i < 100000; ++i) file += std::to_string(13000000000LL + i * 7919LL) + "\r\n";
    const size_t fileSize = file.size();
    ParticipantPool pool;
    LoadPoolFromBytes(pool, std::move(file));
    ASSERT_EQ(pool.Count(), 100000u);
    // The text may take no more room than the file did, and the index 12 bytes for each entry. The
    // check after RemoveAt still allows for all 100000 entries, so a removal is not required to
    // give memory back.
    EXPECT_LE(pool.MemoryBytes(), fileSize + 12 * pool.Count());
    pool.RemoveAt(500);
    EXPECT_LE(pool.MemoryBytes(), fileSize + 12 * 100000);
    // A file of mostly empty lines does not keep its whole buffer.
    ParticipantPool sparse;
    LoadPoolFromBytes(sparse, std::string(1000000, '\n') + "x");
    EXPECT_LT(sparse.MemoryBytes(), 100000u);
}

class PoolFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs side by side apart, and remove_all clears what an
        // earlier run under the same name may have left.
        m_dir = std::filesystem::temp_directory_path() /
                (std::string("korvani_pool_").append(std::to_string(::getpid())) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path Write(const std::string& bytes) {
        const auto path = m_dir / u8"抽奖号码库.txt";
        // Binary mode keeps CR and LF as given. The stream is a temporary, so the file is closed
        // by the end of this statement and complete when the path is used.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path m_dir;
};

TEST_F(PoolFileTest, ReadsTheFileByTheSameRules) {
    // Small files, and one of several megabytes whose buffers are mapped on their own.
    std::string large;
    for (int i = 0; i < 400000; ++i)
        large += std::to_string(13900000000LL + i * 31LL) + (i % 9 ? "\r\n" : "\n");
    // Here 0xB0 takes the LF and 0xA1 takes the "t", so all this is one last entry, and its
    // closing CR is dropped.
    large += "\xb0\n\xa1tail\r";
    for (const std::string& bytes :
         {std::string("a\r\nb\r\n"), std::string("ab\x81\ncd\r\n\0ef\r", 12), std::string(), large}) {
        ParticipantPool pool;
        // The excluded text is the entry for i = 1, which only the large file holds.
        ASSERT_TRUE(LoadPoolFromFile(pool, Write(bytes), {"13900000031"}));
        EXPECT_EQ(AllEntries(pool), Load(bytes, {"13900000031"}));
        EXPECT_LE(pool.MemoryBytes(), bytes.size() + 12 * pool.Count() + 4096);
    }
}

TEST_F(PoolFileTest, UnreadableFileLeavesAnEmptyPool) {
    ParticipantPool pool;
    // The old entry shows that a failed read still clears the pool.
    pool.Append("old");
    EXPECT_FALSE(LoadPoolFromFile(pool, m_dir / "missing.txt"));
    EXPECT_EQ(pool.Count(), 0u);
    pool.Append("old");
    PoolLoader loader(pool, m_dir);  // a folder
    EXPECT_FALSE(loader.FileRead());
    EXPECT_TRUE(loader.Done());
    EXPECT_EQ(pool.Count(), 0u);
}

// A FIFO in the list's place would hold start-up in open() for ever; it loads as an empty pool at
// once, as a folder does. (A hang here shows as the test's timeout.)
TEST_F(PoolFileTest, AFifoIsAnEmptyPoolWithoutWaiting) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    const std::filesystem::path fifo = m_dir / u8"抽奖号码库.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ParticipantPool pool;
    pool.Append("old");
    EXPECT_FALSE(LoadPoolFromFile(pool, fifo));
    EXPECT_EQ(pool.Count(), 0u);
#endif
}

TEST_F(PoolFileTest, FileLongerThanItsStatedSizeIsReadToItsEnd) {
    // Files under /proc state a size of 0 and still hold text.
    ParticipantPool pool;
    ASSERT_TRUE(LoadPoolFromFile(pool, "/proc/self/status"));
    ASSERT_GT(pool.Count(), 5u);
    EXPECT_EQ(pool.EntryAt(0).substr(0, 5), "Name:");
}

TEST(ParticipantPoolAppend, LongPoolBuiltByAppends) {
    // Enough bytes and entries for every array to outgrow the small-allocation path.
    ParticipantPool pool;
    for (int i = 0; i < 700000; ++i) pool.Append(std::to_string(10000000 + i));
    // Removing the first entry leaves 699999, so 699998 is then the last position, holding
    // 10699999.
    pool.RemoveAt(0);
    pool.RemoveAt(699998);
    ASSERT_EQ(pool.Count(), 699998u);
    EXPECT_EQ(pool.EntryAt(0), "10000001");
    EXPECT_EQ(pool.EntryAt(699997), "10699998");
    // One of the three lines finds an entry: the second 10350000 has no equal left, and 10000000
    // went with the first RemoveAt. The entry sat at 349999, a position its successor now takes.
    EXPECT_EQ(pool.RemoveOnePerLine({"10350000", "10350000", "10000000"}), 1u);
    EXPECT_EQ(pool.EntryAt(349998), "10349999");
    EXPECT_EQ(pool.EntryAt(349999), "10350001");
}

// --- removal ---

ParticipantPool PoolOf(const Entries& entries) {
    ParticipantPool pool;
    for (const auto& e : entries) pool.Append(e);
    return pool;
}

TEST(ParticipantPoolRemove, LaterEntriesMoveUp) {
    struct Case {
        std::vector<size_t> removals;
        Entries expected;
    };
    // Positions apply one after the other to the list as it then is: 1, 1, 1 takes b, c and d.
    // Positions past the end change nothing, even once the pool is empty.
    const std::vector<Case> cases = {
        {{2}, {"a", "b", "d", "e"}},
        {{0}, {"b", "c", "d", "e"}},
        {{4}, {"a", "b", "c", "d"}},
        {{1, 1, 1}, {"a", "e"}},
        {{5, 99, static_cast<size_t>(-1)}, {"a", "b", "c", "d", "e"}},
        {{4, 4}, {"a", "b", "c", "d"}},
        {{0, 0, 0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        ParticipantPool pool = PoolOf({"a", "b", "c", "d", "e"});
        for (size_t p : c.removals) pool.RemoveAt(p);
        EXPECT_EQ(AllEntries(pool), c.expected);
        EXPECT_EQ(pool.Count(), c.expected.size());
        // Reading past the end gives empty text rather than an error, right behind the last entry
        // as well as at the largest size_t.
        EXPECT_EQ(pool.EntryAt(pool.Count()), "");
        EXPECT_EQ(pool.EntryAt(static_cast<size_t>(-1)), "");
    }
}

TEST(ParticipantPoolRemove, OneWinRemovesOneOfEqualEntries) {
    ParticipantPool pool;
    LoadPoolFromBytes(pool, "7\r\n8\r\n7\r\n");
    pool.RemoveAt(2);
    EXPECT_EQ(AllEntries(pool), (Entries{"7", "8"}));
}

TEST(ParticipantPoolRemove, EmptyPoolAndEmptyAppend) {
    ParticipantPool pool;
    pool.RemoveAt(0);
    // Empty text does not become an entry, in line with the loader, which skips empty lines.
    pool.Append("");
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_EQ(pool.EntryAt(0), "");
    EXPECT_EQ(pool.RemoveOnePerLine({"x"}), 0u);
}

// Random removals, appends, takes of several positions, batch removals and restores against a
// plain vector, with 32-bit and with 64-bit offsets in the index.
class PoolModel : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A limit of 100 bytes is far below the size of the loaded text, so the pool works with
        // 64-bit offsets.
        if (GetParam()) ParticipantPool::SetNarrowOffsetLimitForTesting(100);
    }
    // The limit belongs to the class, so it would carry over into later tests.
    void TearDown() override { ParticipantPool::SetNarrowOffsetLimitForTesting(0); }
};

TEST_P(PoolModel, AgreesWithAVectorOfStrings) {
    std::mt19937 random(12345);
    // 4000 draws from 1500 texts give many equal entries, so taking the wrong one of several can
    // show in the order.
    auto randomEntry = [&] {
        return std::string("n").append(std::to_string(random() % 1500));
    };  // duplicates on purpose
    Entries model;
    std::string file;
    for (int i = 0; i < 4000; ++i) {
        model.push_back(randomEntry());
        file += model.back() + "\r\n";
    }
    ParticipantPool pool;
    LoadPoolFromBytes(pool, file);
    ASSERT_EQ(AllEntries(pool), model);
    Entries stored = model;  // everything ever put in, in order: what a restore brings back

    for (int step = 0; step < 5000; ++step) {
        const unsigned kind = random() % 100;
        if (kind < 60) {
            // An empty model has no size to divide by; the removal at 0 must then do nothing.
            const size_t p = model.empty() ? 0 : random() % model.size();
            pool.RemoveAt(p);
            if (!model.empty()) model.erase(model.begin() + static_cast<std::ptrdiff_t>(p));
        } else if (kind < 75) {
            // Some positions past the end, which take nothing.
            std::vector<size_t> positions(1 + random() % 30);
            Entries expected;
            for (size_t& p : positions) {
                // Each position is drawn after the earlier ones have been taken out of the model,
                // which sets the rule for TakeAt: a position counts on the list as those before it
                // left it. A position past the end yields empty text, so the results stay matched
                // to the positions.
                p = random() % (model.size() + 3);
                if (p < model.size()) {
                    expected.push_back(model[p]);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(p));
                } else {
                    expected.emplace_back();
                }
            }
            std::vector<std::string_view> taken;
            pool.TakeAt(positions, taken);
            ASSERT_EQ(Entries(taken.begin(), taken.end()), expected) << "step " << step;
        } else if (kind < 88) {
            model.push_back(randomEntry());
            stored.push_back(model.back());
            pool.Append(model.back());
        } else if (kind < 92) {
            pool.RemoveAt(model.size() + random() % 3);
        } else if (kind < 93) {
            pool.RestoreAll();
            // `stored` has grown with the appends and not shrunk with the removals, so a restore
            // brings back loaded and appended entries alike, in the order they were put in.
            model = stored;
        } else {
            // Past one block of the pass over the pool at times, with texts repeated.
            std::vector<std::string> texts(random() % 4 == 0 ? 150 : 6);
            for (std::string& text : texts) text = randomEntry();
            std::vector<std::string_view> lines(texts.begin(), texts.end());
            size_t removed = 0;
            // The rule in its plainest form: each text in turn takes out the first entry equal to
            // it, or none.
            for (const auto& text : texts) {
                auto found = std::find(model.begin(), model.end(), text);
                if (found != model.end()) {
                    model.erase(found);
                    ++removed;
                }
            }
            ASSERT_EQ(pool.RemoveOnePerLine(lines), removed);
        }
        ASSERT_EQ(pool.Count(), model.size());
        // Comparing everything on each of the 5000 steps would be slow, so one random entry is
        // checked each time and the whole pool on every 500th step.
        if (!model.empty()) {
            const size_t p = random() % model.size();
            ASSERT_EQ(pool.EntryAt(p), model[p]) << "step " << step;
        }
        if (step % 500 == 0) {
            ASSERT_EQ(AllEntries(pool), model) << "step " << step;
        }
    }
    EXPECT_EQ(AllEntries(pool), model);
}

INSTANTIATE_TEST_SUITE_P(ParticipantPool, PoolModel, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "WideOffsets" : "NarrowOffsets"; });

TEST(ParticipantPoolWide, DataPastTheLimitGetsA64BitIndex) {
    std::string file;
    for (int i = 0; i < 1000; ++i) file.append("entry").append(std::to_string(i)).append("\r\n");
    ParticipantPool narrow;
    LoadPoolFromBytes(narrow, file);
    // One byte less than the file is enough to put the second load over the limit.
    ParticipantPool::SetNarrowOffsetLimitForTesting(file.size() - 1);
    ParticipantPool wide;
    LoadPoolFromBytes(wide, file);
    // The limit matters only while `wide` is loading, so it goes back before the checks.
    ParticipantPool::SetNarrowOffsetLimitForTesting(0);
    EXPECT_EQ(AllEntries(wide), AllEntries(narrow));
    // Four more bytes per entry show the 64-bit offsets.
    EXPECT_GE(wide.MemoryBytes(), narrow.MemoryBytes() + 4 * 1000);
}

TEST(ParticipantPoolWide, AppendPastTheLimitSwitchesTheIndex) {
    ParticipantPool narrow = PoolOf({"abcd", "efgh", "ijkl", "mnop"});
    // The four entries hold 16 bytes, so the limit of 10 is passed part way, and the offsets
    // stored until then have to carry over into the wide index.
    ParticipantPool::SetNarrowOffsetLimitForTesting(10);
    ParticipantPool wide = PoolOf({"abcd", "efgh", "ijkl", "mnop"});
    ParticipantPool::SetNarrowOffsetLimitForTesting(0);
    narrow.RemoveAt(1);
    wide.RemoveAt(1);
    EXPECT_EQ(AllEntries(wide), (Entries{"abcd", "ijkl", "mnop"}));
    EXPECT_GT(wide.MemoryBytes(), narrow.MemoryBytes());
}

TEST(ParticipantPoolRemoveOnePerLine, OneEntryPerLine) {
    struct Case {
        const char* name;
        std::vector<std::string_view> lines;
        Entries expected;
    };
    const Entries pool = {"x", "y", "x", "z", "x", " x"};
    // Each line takes the first equal entry still there, so {"x", "x"} takes positions 0 and 2.
    // Bytes must match exactly: "x " finds nothing, and " x" takes only the entry with the blank.
    const std::vector<Case> cases = {
        {"EachLineTakesTheFirstEqualEntry", {"x", "z"}, {"y", "x", "x", " x"}},
        {"RepeatedLineTakesOneEach", {"x", "x"}, {"y", "z", "x", " x"}},
        {"MoreLinesThanEntries", {"y", "y", "y"}, {"x", "x", "z", "x", " x"}},
        {"MissingAndEmptyLinesTakeNothing", {"", "missing", "x "}, pool},
        {"NoLines", {}, pool},
        {"ExactBytesOnly", {" x"}, {"x", "y", "x", "z", "x"}},
        {"EverythingGoes", {"x", "y", "x", "z", "x", " x", "x"}, {}},
    };
    for (const auto& c : cases) {
        ParticipantPool p = PoolOf(pool);
        const size_t removed = p.RemoveOnePerLine(c.lines);
        EXPECT_EQ(AllEntries(p), c.expected) << c.name;
        // The result counts entries taken, not lines given: three lines "y" give 1.
        EXPECT_EQ(removed, pool.size() - c.expected.size()) << c.name;
        EXPECT_EQ(p.Count(), c.expected.size()) << c.name;
    }
}

// Lines beyond what one pass takes go a part at a time and take out the same entries.
TEST(ParticipantPoolRemoveOnePerLine, InPartsAsAtOnce) {
    std::mt19937 random(99);
    Entries entries;
    for (int i = 0; i < 500; ++i) entries.push_back("e" + std::to_string(random() % 60));
    std::vector<std::string> texts;
    // Lines are drawn from e0 to e69 while the entries stop at e59, so a line may find nothing,
    // and every 17th is empty.
    for (int i = 0; i < 300; ++i) texts.push_back(i % 17 == 0 ? "" : "e" + std::to_string(random() % 70));
    const std::vector<std::string_view> lines(texts.begin(), texts.end());
    ParticipantPool whole = PoolOf(entries);
    // The removed entry must stay out of the search in each part as well.
    whole.RemoveAt(5);
    const size_t removed = whole.RemoveOnePerLine(lines);
    ASSERT_GT(removed, 100u);
    // 299 leaves a last part of one line, and 300 takes all lines at once.
    for (const size_t part : {1, 2, 7, 64, 299, 300}) {
        SCOPED_TRACE(part);
        ParticipantPool::SetLinesAtOnceForTesting(part);
        ParticipantPool parts = PoolOf(entries);
        parts.RemoveAt(5);
        EXPECT_EQ(parts.RemoveOnePerLine(lines), removed);
        EXPECT_EQ(AllEntries(parts), AllEntries(whole));
    }
    ParticipantPool::SetLinesAtOnceForTesting(0);
}

TEST(ParticipantPoolRemoveOnePerLine, SkipsEntriesAlreadyRemovedAndKeepsPositionsRight) {
    ParticipantPool pool = PoolOf({"a", "b", "a", "c", "a", "d"});
    pool.RemoveAt(0);  // the first "a"
    // With the first "a" gone, the line takes the one that stood third, and "d" goes too, which
    // leaves b, c, a. The removal and append below then check that positions count only what is
    // left.
    EXPECT_EQ(pool.RemoveOnePerLine({"a", "d"}), 2u);
    EXPECT_EQ(AllEntries(pool), (Entries{"b", "c", "a"}));
    pool.RemoveAt(1);
    EXPECT_EQ(AllEntries(pool), (Entries{"b", "a"}));
    pool.Append("e");
    EXPECT_EQ(AllEntries(pool), (Entries{"b", "a", "e"}));
}

}  // namespace
}  // namespace korvani
