/*
 * Reads a regular file in slices over one descriptor that the reader owns and closes. Open must
 * succeed before ReadSome or ReadAt gives bytes. ReadSome moves along with the descriptor's own
 * position, while ReadAt uses pread and leaves that position alone, so the two can be mixed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/FileReader.h"

namespace korvani {

FileReader::~FileReader() {
    Close();
}

// The source is left closed, so its destructor cannot close the descriptor that now belongs here.
FileReader::FileReader(FileReader&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, 0)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

FileReader::OpenResult FileReader::Open(const std::filesystem::path& path) {
    Close();
    // Non-blocking, so a FIFO of that name cannot hold the caller in open(); it is then refused as
    // anything but a regular file is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? OpenResult::Missing : OpenResult::Refused;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenResult::Refused;
    }
    m_fd = fd;
    m_size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return OpenResult::Opened;
}

void FileReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

std::optional<size_t> FileReader::ReadSome(char* into, size_t size) {
    if (m_fd < 0) return std::nullopt;
    for (;;) {
        const ssize_t got = ::read(m_fd, into, size);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) return std::nullopt;
    }
}

bool FileReader::ReadAt(uint64_t offset, char* into, size_t size) {
    if (m_fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const uint64_t at = offset + done;
        // An offset past the largest off_t cannot be passed to pread, so the read fails before the
        // cast.
        if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
        const ssize_t got = ::pread(m_fd, into + done, size - done, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file ended early: asking for 10 bytes at offset 95 of 100 gets 5, then 0,
        // and fails with 5 bytes already in the buffer.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace korvani
