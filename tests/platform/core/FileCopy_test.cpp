/*
 * Exercises CopyFileAtomic on real files in a scratch folder under the system's temporary
 * directory. Each test plants its files with WriteFileAtomic, copies, and reads the target back
 * with ReadWholeFile, so it relies on both of those working. Besides the bytes, some tests count
 * the folder's entries, because a copy that leaves a temporary behind shows only there.
 */
#include "platform/FileCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/FileIo.h"

namespace korvani {
namespace {

class FileCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_copy_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown; its leftovers under a reused process id
        // would upset FileCount.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // The marker keeps an unreadable file apart from an empty one, which gives "".
    std::string Bytes(const std::filesystem::path& file) { return ReadWholeFile(file).value_or("<missing>"); }
    // Counts direct entries, subfolders included.
    size_t FileCount() {
        size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    std::filesystem::path m_dir;
};

TEST_F(FileCopyTest, ReplacesTheTargetWithEveryByteAndLeavesNoTemporaryFile) {
    std::string big(300000, '\0');
    // The cast keeps the low eight bits, so 37 * 7 = 259 is stored as 3. As 7 is odd, every 256
    // bytes run through all byte values, NUL, CR and LF among them.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(WriteFileAtomic(m_dir / "from.bin", big));
    ASSERT_TRUE(WriteFileAtomic(m_dir / "to.bin", "old"));
    EXPECT_TRUE(CopyFileAtomic(m_dir / "from.bin", m_dir / "to.bin"));
    EXPECT_EQ(Bytes(m_dir / "to.bin"), big);
    EXPECT_EQ(FileCount(), 2u);
}

TEST_F(FileCopyTest, AnEmptyFileCopiesAsEmpty) {
    ASSERT_TRUE(WriteFileAtomic(m_dir / "from.bin", ""));
    EXPECT_TRUE(CopyFileAtomic(m_dir / "from.bin", m_dir / "to.bin"));
    EXPECT_EQ(Bytes(m_dir / "to.bin"), "");
}

TEST_F(FileCopyTest, AMissingSourceOrAFolderLeavesTheTargetAlone) {
    ASSERT_TRUE(WriteFileAtomic(m_dir / "to.bin", "old"));
    EXPECT_FALSE(CopyFileAtomic(m_dir / "missing.bin", m_dir / "to.bin"));
    std::filesystem::create_directories(m_dir / "folder");
    EXPECT_FALSE(CopyFileAtomic(m_dir / "folder", m_dir / "to.bin"));
    EXPECT_EQ(Bytes(m_dir / "to.bin"), "old");
    // The target and the subfolder made above; a temporary left by either refused copy would be a
    // third entry.
    EXPECT_EQ(FileCount(), 2u);
}

// The archive copies the results file at start-up and at the end: a FIFO in its place is no file
// and never holds the program up.
TEST_F(FileCopyTest, AFifoSourceIsRefusedWithoutWaiting) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    ASSERT_TRUE(WriteFileAtomic(m_dir / "to.bin", "old"));
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0644), 0);
    EXPECT_FALSE(CopyFileAtomic(m_dir / "fifo", m_dir / "to.bin"));
    EXPECT_EQ(Bytes(m_dir / "to.bin"), "old");
#endif
}

TEST_F(FileCopyTest, AFileCopiedOntoItselfKeepsItsBytes) {
    ASSERT_TRUE(WriteFileAtomic(m_dir / "same.jpg", "picture"));
    // A copy that emptied its target before reading the source would lose the picture here.
    EXPECT_TRUE(CopyFileAtomic(m_dir / "same.jpg", m_dir / "same.jpg"));
    EXPECT_EQ(Bytes(m_dir / "same.jpg"), "picture");
}

TEST_F(FileCopyTest, AMissingTargetFolderFailsCleanly) {
    ASSERT_TRUE(WriteFileAtomic(m_dir / "from.bin", "x"));
    EXPECT_FALSE(CopyFileAtomic(m_dir / "from.bin", m_dir / "nowhere" / "to.bin"));
}

}  // namespace
}  // namespace korvani
