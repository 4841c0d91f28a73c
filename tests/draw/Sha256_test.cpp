/*
 * Checks the program's SHA-256 against fixed digests and against libsodium as an independent
 * reference, then checks the file reader against the in-memory hash. Each layer rests on the one
 * before: once Sha256Hex is known to be right, it supplies the expected value for FileSha256Hex.
 * The file tests work in a temporary folder of their own.
 */
#include "draw/Sha256.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "platform/FileIo.h"

namespace korvani {
namespace {

std::string SodiumSha256Hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    // The high half of each byte comes first, so 0xBA becomes "ba".
    for (const unsigned char byte : digest) hex.append({kHex[byte >> 4], kHex[byte & 0x0F]});
    return hex;
}

TEST(Sha256Test, PublishedDigests) {
    struct Case {
        std::string bytes;
        const char* digest;
    };
    // The lengths matter as well as the digests. The 56-byte text leaves 8 bytes in its 64-byte
    // block, too few for the 9 that padding needs at least, so a second block follows. A million
    // bytes fill 15625 blocks exactly, and the padding gets a block to itself.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.bytes), c.digest) << c.bytes.size() << " bytes";
}

// Whichever way this processor hashes, it gives libsodium's digest for every length around the
// block and padding edges and for any way of handing the bytes over in parts.
TEST(Sha256Test, AgreesWithLibsodiumOverLengthsAndParts) {
    // The fixed seed gives the same bytes and the same splits in each run, so a failure can be
    // repeated.
    std::mt19937_64 random(20240601);
    std::string bytes(5000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (size_t length = 0; length <= 300; ++length) {
        const std::string_view text = std::string_view(bytes).substr(0, length);
        const std::string expected = SodiumSha256Hex(text);
        ASSERT_EQ(Sha256Hex(text), expected) << length << " bytes in one part";
        Sha256 parts;
        for (size_t at = 0; at < length;) {
            // Takes 0 to 129 bytes, which covers empty parts as well as parts longer than two
            // blocks. A take of 0 leaves the position alone and the loop simply draws again.
            const size_t take = std::min<size_t>(length - at, random() % 130);
            parts.Update(text.substr(at, take));
            at += take;
        }
        ASSERT_EQ(parts.FinishHex(), expected) << length << " bytes in parts";
    }
    // A copy taken part way goes on by itself, as the expected results file's hash is read.
    Sha256 first;
    // 1000 bytes are 15 full blocks and 40 bytes over, so the copy must carry its own partly
    // filled block; sharing it would let the next Update spoil the copy's digest.
    first.Update(std::string_view(bytes).substr(0, 1000));
    Sha256 copy = first;
    first.Update(std::string_view(bytes).substr(1000));
    EXPECT_EQ(copy.FinishHex(), SodiumSha256Hex(std::string_view(bytes).substr(0, 1000)));
    EXPECT_EQ(first.FinishHex(), SodiumSha256Hex(bytes));
}

class FileSha256Test : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("korvani_sha_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by a killed run may have the same name.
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
    // An empty file still has a digest, unlike a missing one, which gives no value.
    EXPECT_EQ(FileSha256Hex(file), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(FileSha256Test, NothingForWhatIsNoReadableFileOrWhenCancelled) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no FIFOs in the file system";
#else
    const auto fifo = m_dir / "fifo";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
    // reader that did not refuse it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(FileSha256Hex(m_dir / "missing"));
    EXPECT_FALSE(FileSha256Hex(m_dir));
    EXPECT_FALSE(FileSha256Hex(fifo)) << "a FIFO is refused without waiting";

    const auto file = m_dir / "list";
    ASSERT_TRUE(WriteFileAtomic(file, "A\r\nB\r\n"));
    std::atomic<bool> cancel{true};
    // The flag is already set when the call starts, so even a file this small must give nothing;
    // cleared again, it does not affect the digest.
    EXPECT_FALSE(FileSha256Hex(file, &cancel));
    cancel = false;
    EXPECT_EQ(FileSha256Hex(file, &cancel), Sha256Hex("A\r\nB\r\n"));
#endif
}

}  // namespace
}  // namespace korvani
