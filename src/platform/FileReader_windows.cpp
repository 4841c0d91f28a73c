/*
 * Reads a regular file in slices with ReadFile on the handle behind one owned descriptor. Open
 * settles the kind of file and its size before anything is kept. ReadSome then advances the
 * handle's file pointer, and ReadAt puts it back, so reads at an offset do not disturb a
 * sequential one. Both fail while nothing is open.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <utility>

#include "platform/FileReader.h"

// A C runtime descriptor over a Win32 handle: the handle does the reading, the descriptor is what
// the class holds.

namespace korvani {

namespace {

// The handle still belongs to the descriptor: _close releases both, so it is not closed by itself.
HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

}  // namespace

FileReader::~FileReader() {
    Close();
}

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
    // A folder fails here (no backup semantics asked for); devices and pipes are refused below.
    HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? OpenResult::Missing
                                                                              : OpenResult::Refused;
    }
    LARGE_INTEGER size{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
        ::CloseHandle(handle);
        return OpenResult::Refused;
    }
    // Once this succeeds the descriptor owns the handle, which is why only a failure closes the
    // handle directly.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return OpenResult::Refused;
    }
    m_fd = fd;
    m_size = size.QuadPart > 0 ? static_cast<uint64_t>(size.QuadPart) : 0;
    return OpenResult::Opened;
}

void FileReader::Close() {
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = -1;
    m_size = 0;
}

std::optional<size_t> FileReader::ReadSome(char* into, size_t size) {
    if (m_fd < 0) return std::nullopt;
    DWORD got = 0;
    // ReadFile takes a 32-bit count. A larger request is cut to 1 GiB and the caller gets a short
    // read, which ReadSome's contract allows.
    const DWORD ask = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::ReadFile(HandleOf(m_fd), into, ask, &got, nullptr)) return std::nullopt;
    return static_cast<size_t>(got);
}

bool FileReader::ReadAt(uint64_t offset, char* into, size_t size) {
    if (m_fd < 0) return false;
    HANDLE handle = HandleOf(m_fd);
    // A read at an offset moves the file pointer of a synchronous handle: put it back afterwards.
    LARGE_INTEGER position{};
    // Moving by 0 from the current place only reads the pointer.
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < size) {
        const uint64_t at = offset + done;
        // The 64-bit offset goes in as two 32-bit halves: 0x100000005 gives OffsetHigh 1 and
        // Offset 5.
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const size_t left = size - done;
        const DWORD ask = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD got = 0;
        // No bytes means the file ended first. A failure ends the loop rather than returning, so
        // the pointer is still put back.
        ok = ::ReadFile(handle, into + done, ask, &got, &where) && got > 0;
        done += got;
    }
    ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    return ok;
}

}  // namespace korvani
