#include "draw/Sha256.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/FileIo.h"

namespace korvani {
namespace {

class FileSha256Test : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_sha_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(FileSha256Test, AFileHashesAsItsBytesDoAcrossSlices) {
    // Longer than one slice of the reading, and not a multiple of it.
    std::string bytes(3 * (1 << 20) + 17, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 12));
    const auto file = m_dir / u8"抽奖号码库.txt";
    ASSERT_TRUE(WriteFileAtomic(file, bytes));
    EXPECT_EQ(FileSha256Hex(file), Sha256Hex(bytes));
    ASSERT_TRUE(WriteFileAtomic(file, ""));
    EXPECT_EQ(FileSha256Hex(file), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(FileSha256Test, NothingForWhatIsNoReadableFileOrWhenCancelled) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    const auto fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(FileSha256Hex(m_dir / "missing"));
    EXPECT_FALSE(FileSha256Hex(m_dir));
    EXPECT_FALSE(FileSha256Hex(fifo)) << "a FIFO is refused without waiting";

    const auto file = m_dir / "list";
    ASSERT_TRUE(WriteFileAtomic(file, "A\r\nB\r\n"));
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(FileSha256Hex(file, &cancel));
    cancel = false;
    EXPECT_EQ(FileSha256Hex(file, &cancel), Sha256Hex("A\r\nB\r\n"));
#endif
}

}  // namespace
}  // namespace korvani
