#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileReader.h"

namespace korvani {

// A line of the record longer than this is reported, never parsed: the program writes lines of a
// few KiB.
inline constexpr size_t kMaxRecordLineBytes = size_t{16} << 20;

// One line of the audit record: its bytes (up to the cap), the SHA-256 of all of them, and how it
// ended.
struct RecordLine {
    std::string bytes;
    std::string sha256;
    bool tooLong = false;    // longer than the cap: `bytes` is then empty
    bool terminated = true;  // ended by an LF; only the file's last line may lack one
};

// Reads the audit record a line at a time through a fixed buffer, so a record of any size costs
// one line of memory. Everything that reads the record reads it through this.
class AuditRecordReader {
public:
    explicit AuditRecordReader(size_t maxLineBytes = kMaxRecordLineBytes);

    // False when the record is missing or is no readable regular file (a FIFO is not waited on).
    bool Open(const std::filesystem::path& record);
    // The next line; false at the end of the file or when reading failed.
    bool Next(RecordLine& line);
    // True when reading stopped before the end of the file.
    bool Failed() const { return m_failed; }

private:
    void Keep(RecordLine& line, std::string_view part) const;
    bool Fill();

    FileReader m_file;
    size_t m_max;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_failed = false;
};

}  // namespace korvani
