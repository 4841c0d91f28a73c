/*
 * Exercises the reading of real files, in sequence and at given offsets, and the allocation of
 * large memory blocks. The file tests share a fixture that gives each a folder of its own; they
 * open what they put there with a FileReader and check the result or the refusal. ReadSome moves
 * the reader's position and ReadAt leaves it alone, so one test mixes the two. The memory test
 * compares the size held with the size asked for, then writes to the block and frees it.
 */
#include "platform/FileReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/FileIo.h"
#include "platform/LargeMemory.h"

namespace korvani {
namespace {

class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_reader_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by a run that died is cleared first.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Bytes that differ at every offset a slice might wrongly start at.
    static std::string Pattern(size_t size) {
        std::string bytes(size, '\0');
        // 131 is odd, so the low byte of i * 131 takes 256 different values before it repeats; the
        // xor with i >> 8 tells those runs apart. Offsets 0 and 256 give 0 and 1.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 8));
        return bytes;
    }

    std::filesystem::path m_dir;
};

TEST_F(FileReaderTest, ReadsTheWholeFileInSlicesOfAnySize) {
    const std::string bytes = Pattern(70'001);
    const auto file = m_dir / u8"抽奖号码库.txt";
    ASSERT_TRUE(WriteFileAtomic(file, bytes));
    // One slice is larger than the file and the other two do not divide it: 70,001 bytes are 17
    // slices of 4096 and 369 bytes over, or 10,000 slices of 7 and one byte over.
    for (const size_t slice : {size_t{1} << 20, size_t{4096}, size_t{7}}) {
        FileReader reader;
        ASSERT_EQ(reader.Open(file), FileReader::OpenResult::Opened);
        EXPECT_EQ(reader.Size(), bytes.size());
        std::string read;
        std::string buffer(slice, '\0');
        for (;;) {
            const std::optional<size_t> got = reader.ReadSome(buffer.data(), buffer.size());
            ASSERT_TRUE(got.has_value());
            // Zero is the end of the file; a failed read is an empty optional and has stopped the
            // test above.
            if (*got == 0) break;
            read.append(buffer, 0, *got);
        }
        EXPECT_EQ(read, bytes) << "slices of " << slice;
    }
}

TEST_F(FileReaderTest, ReadsAtOffsetsApartFromTheSequentialPosition) {
    const std::string bytes = Pattern(100'000);
    const auto file = m_dir / "record";
    ASSERT_TRUE(WriteFileAtomic(file, bytes));
    FileReader reader;
    ASSERT_EQ(reader.Open(file), FileReader::OpenResult::Opened);
    char first[10];
    // Moves the sequential position to 10, which the reads at offsets below must not change.
    ASSERT_EQ(reader.ReadSome(first, sizeof first), sizeof first);

    std::string range(5'000, '\0');
    ASSERT_TRUE(reader.ReadAt(65'530, range.data(), range.size()));
    EXPECT_EQ(range, bytes.substr(65'530, 5'000));
    char last = 0;
    ASSERT_TRUE(reader.ReadAt(bytes.size() - 1, &last, 1));
    EXPECT_EQ(last, bytes.back());
    // A range that runs past the end is not read.
    EXPECT_FALSE(reader.ReadAt(bytes.size() - 2, range.data(), 3));
    EXPECT_FALSE(reader.ReadAt(bytes.size() + 10, range.data(), 1));

    // The sequential reading goes on where it stood.
    char next[10];
    ASSERT_EQ(reader.ReadSome(next, sizeof next), sizeof next);
    EXPECT_EQ(std::string(next, sizeof next), bytes.substr(10, 10));
}

TEST_F(FileReaderTest, TellsAMissingFileFromOneThatIsNoRegularFile) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    const auto fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto locked = m_dir / "locked";
    ASSERT_TRUE(WriteFileAtomic(locked, "x"));
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    // Root may open a file whatever its mode bits say, so the check of the locked file holds only
    // for other users.
    const bool root = ::geteuid() == 0;

    FileReader reader;
    EXPECT_EQ(reader.Open(m_dir / "none"), FileReader::OpenResult::Missing);
    EXPECT_EQ(reader.Open(m_dir / "none" / "deeper"), FileReader::OpenResult::Missing);
    EXPECT_EQ(reader.Open(m_dir), FileReader::OpenResult::Refused);
    // A FIFO is refused at once, though no one writes to it. (A hang shows as the test's timeout.)
    EXPECT_EQ(reader.Open(fifo), FileReader::OpenResult::Refused);
    EXPECT_FALSE(reader.IsOpen());
    if (!root) {
        EXPECT_EQ(reader.Open(locked), FileReader::OpenResult::Refused);
    }
    char byte = 0;
    // With nothing open, reading gives an empty optional, not the 0 that stands for the end of a
    // file.
    EXPECT_FALSE(reader.ReadSome(&byte, 1).has_value());
    EXPECT_FALSE(reader.ReadAt(0, &byte, 1));
#endif
}

TEST_F(FileReaderTest, AnEmptyFileEndsAtOnce) {
    const auto file = m_dir / "empty";
    ASSERT_TRUE(WriteFileAtomic(file, ""));
    FileReader reader;
    ASSERT_EQ(reader.Open(file), FileReader::OpenResult::Opened);
    EXPECT_EQ(reader.Size(), 0u);
    char byte = 0;
    EXPECT_EQ(reader.ReadSome(&byte, 1), size_t{0});
}

TEST(LargeMemoryTest, LargeBlocksAreWholePagesAlignedToHugePagesAndSmallOnesAsAsked) {
#if defined(_WIN32)
    GTEST_SKIP() << "the page-size mapping of large blocks is Linux only";
#else
    constexpr size_t kHugePage = size_t{2} << 20;
    struct Case {
        size_t bytes;
        bool mapped;
    };
    // The sizes sit on both sides of the 2 MiB limit. With pages of 4096 bytes the last one,
    // 6,303,801 bytes, is held as 1540 pages or 6,307,840 bytes, 4,039 more than asked.
    for (const Case c : {Case{100, false}, Case{kHugePage - 1, false}, Case{kHugePage, true},
                         Case{3 * kHugePage + 12'345, true}}) {
        SCOPED_TRACE(c.bytes);
        const size_t held = LargeBlockHeldBytes(c.bytes);
        if (c.mapped) {
            EXPECT_EQ(held % static_cast<size_t>(::sysconf(_SC_PAGESIZE)), 0u);
            EXPECT_GE(held, c.bytes);
            EXPECT_LT(held - c.bytes, static_cast<size_t>(::sysconf(_SC_PAGESIZE)));
        } else {
            EXPECT_EQ(held, c.bytes);
        }
        auto* block = static_cast<unsigned char*>(AllocateLargeBlock(c.bytes));
        if (c.mapped) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u);
        }
        // Every byte of the block is usable.
        for (size_t i = 0; i < c.bytes; i += 4096) block[i] = static_cast<unsigned char>(i);
        // The steps of 4096 can miss the last byte: of 100 bytes they touch only the first.
        block[c.bytes - 1] = 0xA5;
        EXPECT_EQ(block[c.bytes - 1], 0xA5);
        FreeLargeBlock(block, c.bytes);
    }
#endif
}

}  // namespace
}  // namespace korvani
