/*
 * Reads, appends, extends, renames and stamps files on Win32 handles. DescriptorOf wraps a handle
 * in a C runtime descriptor, FileDescriptor owns that for the length of a function, and HandleOf
 * gets the handle back for the actual reading, writing and flushing. NoteWindowsError sorts Win32
 * error codes into the FileError kept for the caller. SyncDescriptor, SyncFolder, RenamePath and
 * WriteTailAt first ask host::CountDurableStep, which can make them fail before they touch the
 * disk.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/FileIo.h"
#include "platform/HostFiles.h"

// Files through wide-character Win32 calls. Descriptors are C runtime descriptors over Win32
// handles, so the callers hold the same int on every host.

namespace korvani {

namespace {

// The descriptor keeps owning the handle; _close releases both, so the result must not be passed
// to CloseHandle.
HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Win32 codes need a table of their own, as their numbers clash with errno: 5 is
// ERROR_ACCESS_DENIED here but EIO there. A sharing or lock violation, which means the file is
// held elsewhere, counts as NoAccess.
void NoteWindowsError(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_NOT_ENOUGH_QUOTA:
            NoteFileError(FileError::DiskFull);
            return;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            NoteFileError(FileError::NoAccess);
            return;
        default:
            NoteFileError(FileError::Other);
    }
}

// Lets other programs read, write, rename or delete a file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A descriptor over a handle from CreateFileW; -1 (and the handle closed) when it cannot be had.
int DescriptorOf(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE) return -1;
    // On success the descriptor owns the handle. _O_BINARY keeps the C runtime from translating
    // line ends.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) ::CloseHandle(handle);
    return fd;
}

// Closes its descriptor at the end of a scope unless Release took it out first. Callers release it
// to see the result of _close, and after that Get gives -1.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::_close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Also false for -1, so one test covers a failed open and a pipe or console in the file's place.
bool IsDiskFile(int fd) {
    return fd >= 0 && ::GetFileType(HandleOf(fd)) == FILE_TYPE_DISK;
}

int64_t Ticks(const LARGE_INTEGER& time) {
    return static_cast<int64_t>(time.QuadPart);
}

}  // namespace

namespace host {

int CreateExclusive(const std::filesystem::path& path, bool& exists) {
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    // The code is taken at once, before another call can replace it. A taken name only sets
    // exists; other failures are noted.
    const DWORD error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    if (handle == INVALID_HANDLE_VALUE && !exists) NoteWindowsError(error);
    return DescriptorOf(handle, _O_WRONLY);
}

void KeepFileMode(const std::filesystem::path& model, int fd) {
    // Windows has no mode bits to carry over; a read-only file refuses its replacement anyway.
    (void)model;
    (void)fd;
}

bool CloseFile(int fd) {
    return ::_close(fd) == 0;
}

bool RemoveFile(const std::filesystem::path& path) {
    return ::DeleteFileW(path.c_str()) != 0;
}

}  // namespace host

bool WriteAllBytes(int fd, std::string_view bytes) {
    HANDLE handle = HandleOf(fd);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls. Empty input makes no call and succeeds.
        const DWORD ask = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!::WriteFile(handle, p, ask, &written, nullptr)) {
            NoteWindowsError(::GetLastError());
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    FileDescriptor fd(DescriptorOf(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                                   _O_RDONLY));
    if (!IsDiskFile(fd.Get())) return std::nullopt;
    HANDLE handle = HandleOf(fd.Get());
    std::string bytes;
    LARGE_INTEGER size{};
    // The size only reserves room; a failed query does not matter, since the loop reads until it
    // gets 0 bytes.
    if (::GetFileSizeEx(handle, &size) && size.QuadPart > 0)
        bytes.reserve(static_cast<size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    return bytes;
}

bool SyncDescriptor(int fd) {
    if (!host::CountDurableStep()) return false;
    if (::FlushFileBuffers(HandleOf(fd))) return true;
    NoteWindowsError(::GetLastError());
    return false;
}

bool SyncFolder(const std::filesystem::path& folder) {
    // Windows cannot flush a folder. What a folder sync gives elsewhere, the rename gives here:
    // MoveFileExW with MOVEFILE_WRITE_THROUGH returns only once the new name is on the disk. The
    // step is still counted, so a run takes the same durable steps on every host.
    if (!host::CountDurableStep()) return false;
    // The error_code overload reports through error instead of throwing; a missing folder gives
    // false.
    std::error_code error;
    return std::filesystem::is_directory(folder.empty() ? std::filesystem::path(".") : folder, error);
}

bool RenamePath(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!host::CountDurableStep() || host::BlockedForTesting(to)) return false;
    // Without the replace flag the move would fail whenever the target already exists.
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    NoteWindowsError(::GetLastError());
    return false;
}

void NoteFileError(int errnoValue) {
    switch (errnoValue) {
        case ENOSPC:
        case EFBIG:
            NoteFileError(FileError::DiskFull);
            return;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            NoteFileError(FileError::NoAccess);
            return;
        default:
            NoteFileError(FileError::Other);
    }
}

bool AppendFileDurable(const std::filesystem::path& path, std::string_view bytes) {
    if (host::BlockedForTesting(path)) return false;
    // GENERIC_WRITE is asked for beside the append right because SetEndOfFile, which cuts the file
    // back after a failure, needs it.
    HANDLE handle = ::CreateFileW(path.c_str(), FILE_APPEND_DATA | GENERIC_READ | GENERIC_WRITE, kShareAll,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        NoteWindowsError(::GetLastError());
        return false;
    }
    // OPEN_ALWAYS succeeds for new and old files alike and tells them apart only by the last
    // error, so that is read before any other call.
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    FileDescriptor fd(DescriptorOf(handle, _O_WRONLY));
    LARGE_INTEGER oldSize{};
    // If DescriptorOf failed, handle is already closed; IsDiskFile then gives false and ends the
    // test before handle is used.
    if (!IsDiskFile(fd.Get()) || !::GetFileSizeEx(handle, &oldSize)) {
        NoteFileError(FileError::NoAccess);
        return false;
    }
    // A fresh handle starts at 0, so without this move the bytes would overwrite the start of the
    // file.
    bool ok = ::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_END) &&
              WriteAllBytes(fd.Get(), bytes) && SyncDescriptor(fd.Get());
    if (!ok) {
        // Whatever part of the bytes got in is taken back, so a retry writes them once and whole.
        const FileError cause = LastFileError();
        // A new file is closed and deleted. An old one is cut at the file pointer: 100 bytes with
        // 20 of 50 new ones added go back from 120 to 100. The flush bypasses SyncDescriptor and
        // is not counted as a durable step.
        if (!existed) {
            ::_close(fd.Release());
            ::DeleteFileW(path.c_str());
        } else if (::SetFilePointerEx(handle, oldSize, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle)) {
            ::FlushFileBuffers(handle);
        }
        NoteFileError(cause);
    }
    // The cleanup of a new file has already released the descriptor; the check keeps it from being
    // closed twice.
    if (fd.Get() >= 0 && ::_close(fd.Release()) != 0 && ok) {
        NoteFileError(FileError::Other);
        ok = false;
    }
    // The new file's name is made durable the same way a rename's is (see SyncFolder).
    if (ok && !existed) ok = SyncFolder(path.has_parent_path() ? path.parent_path() : ".");
    return ok;
}

bool WriteTailAt(const std::filesystem::path& path, uint64_t offset, std::string_view bytes) {
    if (!host::CountDurableStep() || host::BlockedForTesting(path)) return false;
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        NoteWindowsError(::GetLastError());
        return false;
    }
    FileDescriptor fd(DescriptorOf(handle, _O_WRONLY));
    LARGE_INTEGER size{};
    // An offset equal to the size passes and appends; a larger one is refused.
    if (!IsDiskFile(fd.Get()) || !::GetFileSizeEx(handle, &size) ||
        static_cast<uint64_t>(size.QuadPart) < offset) {
        NoteFileError(FileError::Other);
        return false;
    }
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN)) {
        NoteWindowsError(::GetLastError());
        return false;
    }
    // The tail, then the end of the file right after it, then the flush.
    if (!WriteAllBytes(fd.Get(), bytes)) return false;
    // The pointer now stands at offset plus the bytes written, and the file ends there: 100 bytes,
    // offset 60 and 20 new bytes give 80.
    if (!::SetEndOfFile(handle)) {
        NoteWindowsError(::GetLastError());
        return false;
    }
    if (!SyncDescriptor(fd.Get())) return false;
    if (::_close(fd.Release()) != 0) {
        NoteFileError(FileError::Other);
        return false;
    }
    return true;
}

StampResult TakeFileStamp(const std::filesystem::path& path, FileStamp& stamp) {
    stamp = FileStamp{};
    // Backup semantics let a folder be looked at too; no access is asked beyond the attributes.
    HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? StampResult::Missing
                                                                              : StampResult::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    const bool ok = ::GetFileInformationByHandle(handle, &info) &&
                    ::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times);
    ::CloseHandle(handle);
    if (!ok) return StampResult::Failed;
    // Times in 100 ns ticks, split as seconds and nanoseconds like the other host's.
    const int64_t written = Ticks(times.LastWriteTime);
    // ChangeTime also moves when only attributes change, which LastWriteTime does not show.
    const int64_t changed = Ticks(times.ChangeTime);
    stamp.device = info.dwVolumeSerialNumber;
    // The halves of the 64-bit index are joined: high 1 and low 5 give 4294967301. Widening before
    // the shift keeps the high half.
    stamp.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    stamp.mtimeSec = written / 10'000'000;
    // Of 25,000,003 ticks, 2 seconds are whole and 5,000,003 ticks remain, which times 100 is
    // 500,000,300 ns.
    stamp.mtimeNsec = written % 10'000'000 * 100;
    stamp.ctimeSec = changed / 10'000'000;
    stamp.ctimeNsec = changed % 10'000'000 * 100;
    return StampResult::Present;
}

bool CanReadAndWrite(const std::filesystem::path& path) {
    // Tries a real open with both rights and creates nothing. Backup semantics let a folder be
    // opened too.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
}

}  // namespace korvani
