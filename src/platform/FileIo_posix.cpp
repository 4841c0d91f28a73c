/*
 * Reads, appends, extends, renames and stamps files through POSIX system calls. Written bytes pass
 * through WriteAllBytes and are then made durable by SyncDescriptor, which asks
 * host::CountDurableStep first, so a test can make that step fail. NoteFileError turns errno into
 * the FileError a caller can ask for after a failed write. Descriptors needed for the length of
 * one function are held by FileDescriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileIo.h"
#include "platform/HostFiles.h"

namespace korvani {

namespace {

// Owns one descriptor and closes it on leaving the scope; a negative value is held but not closed.
// Release hands the descriptor over, so a caller can close it itself and see the result that the
// destructor drops.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

}  // namespace

namespace host {

int CreateExclusive(const std::filesystem::path& path, bool& exists) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // errno is read before another call can change it. A name already taken is reported through
    // exists and not noted as a failure; other errors are.
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0 && !exists) NoteFileError(errno);
    return fd;
}

void KeepFileMode(const std::filesystem::path& model, int fd) {
    struct stat old {};
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100600 becomes 0600. Without a regular model file, fd keeps the mode it was created with.
    if (::stat(model.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
}

bool CloseFile(int fd) {
    return ::close(fd) == 0;
}

bool RemoveFile(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace host

bool WriteAllBytes(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            NoteFileError(errno);
            return false;
        }
        // After a short write the rest follows: of 10 bytes with 4 taken, p moves on by 4 and left
        // is 6.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    // Non-blocking, so a FIFO in the file's place cannot hold the program in open().
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string bytes;
    // The stated size only saves reallocations; the loop below goes on until read() gives 0, so a
    // file that states 0 is still read whole.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

bool SyncDescriptor(int fd) {
    if (!host::CountDurableStep()) return false;
    if (::fsync(fd) == 0) return true;
    NoteFileError(errno);
    return false;
}

bool SyncFolder(const std::filesystem::path& folder) {
    // An empty folder, as parent_path() gives for a bare file name, means the current one.
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return false;
    return SyncDescriptor(dir.Get());
}

bool RenamePath(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!host::CountDurableStep() || host::BlockedForTesting(to)) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    NoteFileError(errno);
    return false;
}

void NoteFileError(int errnoValue) {
    switch (errnoValue) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            NoteFileError(FileError::DiskFull);
            return;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
            NoteFileError(FileError::NoAccess);
            return;
        default:
            NoteFileError(FileError::Other);
    }
}

bool AppendFileDurable(const std::filesystem::path& path, std::string_view bytes) {
    if (host::BlockedForTesting(path)) return false;
    struct stat before {};
    // Looked up before open(), because O_CREAT makes the file and a new one could then not be told
    // from an old one.
    const bool existed = ::stat(path.c_str(), &before) == 0;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644));
    if (fd.Get() < 0) {
        NoteFileError(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        NoteFileError(FileError::NoAccess);
        return false;
    }
    bool ok = WriteAllBytes(fd.Get(), bytes) && SyncDescriptor(fd.Get());
    if (!ok) {
        // Whatever part of the bytes got in is taken back, so a retry writes them once and whole.
        const FileError cause = LastFileError();
        // A new file is removed; an old one is cut to the size taken before the write: 100 bytes
        // plus 20 of 50 that got in go from 120 back to 100. The fsync is called directly, so it
        // is not counted as a durable step.
        if (!existed) {
            ::unlink(path.c_str());
        } else if (::ftruncate(fd.Get(), st.st_size) == 0) {
            ::fsync(fd.Get());
        }
        NoteFileError(cause);
    }
    // A close error is noted only when the steps before it succeeded, which keeps an earlier
    // cause.
    if (::close(fd.Release()) != 0 && ok) {
        NoteFileError(errno);
        ok = false;
    }
    // A new file's name must reach the disk too, or a power cut could lose the whole file.
    if (ok && !existed) ok = SyncFolder(path.has_parent_path() ? path.parent_path() : ".");
    return ok;
}

bool WriteTailAt(const std::filesystem::path& path, uint64_t offset, std::string_view bytes) {
    if (!host::CountDurableStep() || host::BlockedForTesting(path)) return false;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        NoteFileError(errno);
        return false;
    }
    struct stat st {};
    // An offset equal to the size is accepted and makes this a plain append; a larger one would
    // leave a gap of zeros.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) < offset) {
        NoteFileError(FileError::Other);
        return false;
    }
    if (::lseek(fd.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        NoteFileError(errno);
        return false;
    }
    const off_t end = static_cast<off_t>(offset + bytes.size());
    if (!WriteAllBytes(fd.Get(), bytes)) return false;
    // With 100 bytes, offset 60 and 20 new bytes, end is 80 and the old last 20 go; with 50 new
    // bytes the file has grown to 110 and nothing is cut.
    if (st.st_size > end && ::ftruncate(fd.Get(), end) != 0) {
        NoteFileError(errno);
        return false;
    }
    if (!SyncDescriptor(fd.Get())) return false;
    if (::close(fd.Release()) != 0) {
        NoteFileError(errno);
        return false;
    }
    return true;
}

StampResult TakeFileStamp(const std::filesystem::path& path, FileStamp& stamp) {
    // Cleared first, so a Missing or Failed result leaves no old values in stamp.
    stamp = FileStamp{};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? StampResult::Missing : StampResult::Failed;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtimeSec = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.mtimeNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    stamp.ctimeSec = static_cast<int64_t>(st.st_ctim.tv_sec);
    stamp.ctimeNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return StampResult::Present;
}

bool CanReadAndWrite(const std::filesystem::path& path) {
    return ::access(path.c_str(), R_OK | W_OK) == 0;
}

}  // namespace korvani
