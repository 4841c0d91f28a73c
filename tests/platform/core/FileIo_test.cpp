#include "platform/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace korvani {
namespace {

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_fileio_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(FileIoTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
    const auto file = m_dir / "抽奖结果.txt";
    ASSERT_TRUE(WriteFileAtomic(file, std::string(100000, 'x')));
    ASSERT_TRUE(WriteFileAtomic(file, std::string("a\0b\r\n", 5)));
    EXPECT_EQ(ReadWholeFile(file), std::string("a\0b\r\n", 5));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(FileIoTest, FailedWriteKeepsTheOldFile) {
    const auto file = m_dir / "peizhi.a";
    ASSERT_TRUE(WriteFileAtomic(file, "old"));
    // A folder in the way of the target's name makes the rename fail.
    const auto blocked = m_dir / "sub";
    std::filesystem::create_directories(blocked / "x");
    EXPECT_FALSE(WriteFileAtomic(blocked, "new"));
    EXPECT_FALSE(WriteFileAtomic(m_dir / "missing-folder" / "f", "new"));
    EXPECT_EQ(ReadWholeFile(file), "old");
}

TEST_F(FileIoTest, ReadGivesNothingForMissingFilesAndFolders) {
    EXPECT_FALSE(ReadWholeFile(m_dir / "none").has_value());
    EXPECT_FALSE(ReadWholeFile(m_dir).has_value());
    EXPECT_FALSE(IsRegularFile(m_dir));
    EXPECT_TRUE(PathExists(m_dir));
    ASSERT_TRUE(WriteFileAtomic(m_dir / "empty", ""));
    EXPECT_EQ(ReadWholeFile(m_dir / "empty"), "");
}

TEST_F(FileIoTest, AtomicWriteKeepsTheFileMode) {
    const auto file = m_dir / "f";
    ASSERT_TRUE(WriteFileAtomic(file, "1"));
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomic(file, "2"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Nothing read at start-up may wait on a FIFO put in a file's place: it reads as no file.
TEST_F(FileIoTest, AFifoReadsAsNothingWithoutWaiting) {
    const auto fifo = m_dir / "底图.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(ReadWholeFile(fifo).has_value());
    EXPECT_FALSE(IsRegularFile(fifo));
}

}  // namespace
}  // namespace korvani
