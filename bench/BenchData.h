#pragma once

// Data shared by the benchmarks: a scratch folder and a generated participant list.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace korvani::bench {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name,
                        const std::filesystem::path& base = std::filesystem::temp_directory_path())
        : m_path(base / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Writes a participant list of `count` eleven-digit numbers (a leading 1 and ten random digits),
// one per line with CR LF line ends, as an office editor saves a list of phone numbers. The same
// seed gives the same file. Returns the file's size in bytes.
inline size_t GenerateNumbersFile(const std::filesystem::path& path, size_t count, uint64_t seed) {
    constexpr size_t kLineBytes = 13;
    std::string bytes(count * kLineBytes, '\0');
    std::mt19937_64 random(seed);
    char* out = bytes.data();
    for (size_t i = 0; i < count; ++i) {
        uint64_t rest = random() % 10'000'000'000ULL;
        out[0] = '1';
        for (int digit = 10; digit >= 1; --digit) {
            out[digit] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        out[11] = '\r';
        out[12] = '\n';
        out += kLineBytes;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes.size();
}

}  // namespace korvani::bench
