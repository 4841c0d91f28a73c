#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace korvani {

// Reads one file in slices: from its start onwards, or at given offsets. Only a regular file (or
// a link to one) is opened; anything else in its place (a FIFO, a device, a folder) is refused at
// once and never waited on.
class FileReader {
public:
    enum class OpenResult {
        Opened,
        Missing,  // nothing at that path
        Refused,  // not a regular file, or it may not be opened
    };

    FileReader() = default;
    ~FileReader();
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens `path`, closing whatever was open before.
    OpenResult Open(const std::filesystem::path& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // The file's size when it was opened (a file under /proc states 0 and still holds bytes).
    uint64_t Size() const { return m_size; }

    // Reads the next bytes, at most `size`, into `into`: how many were read, 0 at the end of the
    // file, nothing when reading failed.
    std::optional<size_t> ReadSome(char* into, size_t size);

    // Reads exactly `size` bytes at `offset` into `into`, apart from the sequential position: false
    // when reading fails or the file ends first.
    bool ReadAt(uint64_t offset, char* into, size_t size);

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

}  // namespace korvani
