/*
 * Pins down what the file helpers promise their callers, on real files in a scratch folder made
 * afresh for each test. Writes must replace a file whole and keep its mode, reads must tell a
 * missing file from an empty one, and stamps must change whenever the file does. Tests that need
 * FIFOs or POSIX permission bits skip themselves on Windows, and the last one also stops early for
 * root.
 */
#include "platform/FileIo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
    const auto file = m_dir / u8"抽奖结果.txt";
    // The long content goes first, so that a write which failed to drop the old tail would show in
    // the five bytes compared below.
    ASSERT_TRUE(WriteFileAtomic(file, std::string(100000, 'x')));
    // The explicit length is needed: without it the string would end at the NUL and hold just "a".
    // The CR and LF must also come back untranslated.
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
    // The missing parent folder is not created on the way; the write fails instead.
    EXPECT_FALSE(WriteFileAtomic(m_dir / "missing-folder" / "f", "new"));
    EXPECT_EQ(ReadWholeFile(file), "old");
}

TEST_F(FileIoTest, ReadGivesNothingForMissingFilesAndFolders) {
    EXPECT_FALSE(ReadWholeFile(m_dir / "none").has_value());
    EXPECT_FALSE(ReadWholeFile(m_dir).has_value());
    EXPECT_FALSE(IsRegularFile(m_dir));
    EXPECT_TRUE(PathExists(m_dir));
    ASSERT_TRUE(WriteFileAtomic(m_dir / "empty", ""));
    // An empty file gives a value holding an empty string, unlike the missing file above, which
    // gives no value at all.
    EXPECT_EQ(ReadWholeFile(m_dir / "empty"), "");
}

TEST_F(FileIoTest, AtomicWriteKeepsTheFileMode) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX permission bits; Windows has ACLs instead";
#else
    const auto file = m_dir / "f";
    ASSERT_TRUE(WriteFileAtomic(file, "1"));
    // The second write puts a new file in this one's place, so the narrowed mode survives only if
    // the write carries it over.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomic(file, "2"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode holds beside the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

// Nothing read at start-up may wait on a FIFO put in a file's place: it reads as no file.
TEST_F(FileIoTest, AFifoReadsAsNothingWithoutWaiting) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    const auto fifo = m_dir / u8"底图.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Nobody has the FIFO open for writing, so a plain blocking open would hang the test here
    // rather than fail it.
    EXPECT_FALSE(ReadWholeFile(fifo).has_value());
    EXPECT_FALSE(IsRegularFile(fifo));
#endif
}

// A stamp tells a replaced or edited file from the one seen before, and a missing file from one
// that cannot be looked at.
TEST_F(FileIoTest, AStampChangesWithEveryNewVersionOfTheFile) {
    const auto file = m_dir / "peizhi.a";
    FileStamp stamp;
    EXPECT_EQ(TakeFileStamp(file, stamp), StampResult::Missing);
    EXPECT_EQ(TakeFileStamp(m_dir / "no-folder" / "f", stamp), StampResult::Missing);
    // Neither failed look wrote anything into the stamp, and a missing parent folder counts as
    // Missing just like a missing file.
    EXPECT_EQ(stamp, FileStamp{});

    ASSERT_TRUE(WriteFileAtomic(file, "12345"));
    FileStamp first;
    ASSERT_EQ(TakeFileStamp(file, first), StampResult::Present);
    EXPECT_EQ(first.size, 5);
    FileStamp again;
    ASSERT_EQ(TakeFileStamp(file, again), StampResult::Present);
    // Two looks at an untouched file must agree, or callers would see a change each time.
    EXPECT_EQ(again, first);

    // Replaced with bytes of the same size: a new inode.
    ASSERT_TRUE(WriteFileAtomic(file, "54321"));
    FileStamp replaced;
    ASSERT_EQ(TakeFileStamp(file, replaced), StampResult::Present);
    // The old file still exists while its replacement is being written beside it, so the two
    // cannot share an inode number.
    EXPECT_NE(replaced.inode, first.inode);
    EXPECT_NE(replaced, first);

    // Touched in place: only the times tell.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(7));
    FileStamp touched;
    ASSERT_EQ(TakeFileStamp(file, touched), StampResult::Present);
    EXPECT_EQ(touched.inode, replaced.inode);
    // Inode and size are unchanged, so the difference can come only from the times.
    EXPECT_NE(touched, replaced);
}

TEST_F(FileIoTest, ReadAndWriteAccessIsAskedOfTheFileItself) {
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX permission bits; Windows has ACLs instead";
#else
    const auto file = m_dir / "cjini.txt";
    EXPECT_FALSE(CanReadAndWrite(file));
    ASSERT_TRUE(WriteFileAtomic(file, "title"));
    EXPECT_TRUE(CanReadAndWrite(file));
    // Root may write even a file of mode 0444, so the last expectation would fail; the checks
    // above have already run by then.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    // The owner can still read the file but no longer write it, and that alone must turn the
    // answer to false.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(CanReadAndWrite(file));
#endif
}

}  // namespace
}  // namespace korvani
