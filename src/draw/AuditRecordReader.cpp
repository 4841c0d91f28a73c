/*
 * Splits the record into lines while reading it in blocks of up to one mebibyte. Next passes each
 * stretch between line feeds to a running hash and to Keep, and calls Fill when the buffer is used
 * up, so a line may span several blocks.
 */
#include "draw/AuditRecordReader.h"

#include <cstring>

#include "draw/Sha256.h"

namespace korvani {

AuditRecordReader::AuditRecordReader(size_t maxLineBytes) : m_max(maxLineBytes) {}

bool AuditRecordReader::Open(const std::filesystem::path& record) {
    m_pos = 0;
    m_end = 0;
    m_failed = false;
    if (m_file.Open(record) != FileReader::OpenResult::Opened) return false;
    if (m_buffer.empty()) m_buffer.resize(size_t{1} << 20);
    return true;
}

bool AuditRecordReader::Next(RecordLine& line) {
    line = RecordLine();
    Sha256 hash;
    bool any = false;
    for (;;) {
        if (m_pos == m_end && !Fill()) {
            if (!any) return false;
            // Bytes came in but no LF followed: this is the file's last line, or what was read of
            // a line before an error, which Failed tells apart.
            line.terminated = false;
            line.sha256 = hash.FinishHex();
            return true;
        }
        any = true;
        const char* start = m_buffer.data() + m_pos;
        const size_t avail = m_end - m_pos;
        const void* lf = std::memchr(start, '\n', avail);
        const size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : avail;
        hash.Update({start, take});
        Keep(line, {start, take});
        m_pos += take;
        if (lf) {
            ++m_pos;
            line.sha256 = hash.FinishHex();
            return true;
        }
    }
}

void AuditRecordReader::Keep(RecordLine& line, std::string_view part) const {
    if (line.tooLong) return;
    // Only the stored bytes are given up here. Next goes on hashing the rest, so the SHA-256
    // covers the whole line whatever the cap.
    if (line.bytes.size() + part.size() > m_max) {
        line.tooLong = true;
        line.bytes.clear();
        line.bytes.shrink_to_fit();
        return;
    }
    line.bytes.append(part);
}

bool AuditRecordReader::Fill() {
    if (!m_file.IsOpen()) return false;
    const std::optional<size_t> got = m_file.ReadSome(m_buffer.data(), m_buffer.size());
    if (!got) m_failed = true;
    if (!got || *got == 0) return false;
    m_pos = 0;
    m_end = *got;
    return true;
}

}  // namespace korvani
