#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace korvani {

namespace {

uint64_t g_crashAt = 0;
uint64_t g_failFrom = 0;
FileError g_failWith = FileError::None;
uint64_t g_steps = 0;
thread_local FileError t_lastError = FileError::None;

// Counts one durable step; false when a test has made the disk fail from this step on.
bool CountDurableStep() {
    ++g_steps;
    if (g_crashAt != 0 && g_steps >= g_crashAt) ::_exit(kCrashExitCode);
    if (g_failFrom != 0 && g_steps >= g_failFrom) {
        NoteFileError(g_failWith);
        return false;
    }
    return true;
}

std::random_device& Seed() {
    static std::random_device seed;
    return seed;
}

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

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::filesystem::path temp;
    const int rawFd = CreateTemporaryBeside(path, temp);
    if (rawFd < 0) return false;
    FileDescriptor fd(rawFd);

    // Keep the mode of the file being replaced, so an operator's permissions survive a save.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.Get(), old.st_mode & 07777);

    bool ok = WriteAllBytes(fd.Get(), bytes) && SyncDescriptor(fd.Get());
    ok = (::close(fd.Release()) == 0) && ok;
    if (ok) ok = RenamePath(temp, path);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    SyncFolder(folder);
    return true;
}

bool SyncDescriptor(int fd) {
    if (!CountDurableStep()) return false;
    if (::fsync(fd) == 0) return true;
    NoteFileError(errno);
    return false;
}

bool SyncFolder(const std::filesystem::path& folder) {
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return false;
    return SyncDescriptor(dir.Get());
}

bool RenamePath(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!CountDurableStep()) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    NoteFileError(errno);
    return false;
}

FileError LastFileError() {
    return t_lastError;
}

void NoteFileError(FileError error) {
    t_lastError = error;
}

void NoteFileError(int errnoValue) {
    switch (errnoValue) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            t_lastError = FileError::DiskFull;
            return;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
            t_lastError = FileError::NoAccess;
            return;
        default:
            t_lastError = FileError::Other;
    }
}

FileError FolderWriteProblem(const std::filesystem::path& folder) {
    std::filesystem::path probe;
    const int rawFd = CreateTemporaryBeside(folder / ".korvani-probe", probe);
    if (rawFd < 0) return LastFileError();
    FileDescriptor fd(rawFd);
    // Enough bytes that a full disk refuses them; nothing is synced, the probe goes at once.
    const std::string bytes(16 * 1024, '\0');
    const bool ok = WriteAllBytes(fd.Get(), bytes);
    ::close(fd.Release());
    ::unlink(probe.c_str());
    return ok ? FileError::None : LastFileError();
}

bool AppendFileDurable(const std::filesystem::path& path, std::string_view bytes) {
    struct stat before {};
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
        if (!existed) {
            ::unlink(path.c_str());
        } else if (::ftruncate(fd.Get(), st.st_size) == 0) {
            ::fsync(fd.Get());
        }
        NoteFileError(cause);
    }
    if (::close(fd.Release()) != 0 && ok) {
        NoteFileError(errno);
        ok = false;
    }
    // A new file's name must reach the disk too, or a power cut could lose the whole file.
    if (ok && !existed) ok = SyncFolder(path.has_parent_path() ? path.parent_path() : ".");
    return ok;
}

std::string TemporaryName(const std::filesystem::path& target, uint64_t unique) {
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp";
    name += std::to_string(unique);
    return name;
}

bool IsTemporaryName(std::string_view fileName) {
    if (fileName.size() < 6 || fileName.front() != '.') return false;
    const size_t mark = fileName.rfind(".tmp");
    if (mark == std::string_view::npos || mark < 2 || mark + 4 == fileName.size()) return false;
    for (char c : fileName.substr(mark + 4)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        const uint64_t unique = (uint64_t{Seed()()} << 32) | Seed()();
        temp = folder / TemporaryName(target, unique);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            NoteFileError(errno);
            return -1;
        }
    }
    NoteFileError(FileError::Other);
    return -1;
}

void CrashAtDurableStepForTesting(uint64_t n) {
    g_crashAt = n;
    g_steps = 0;
}

void FailDurableStepsForTesting(uint64_t n, FileError error) {
    g_failFrom = n;
    g_failWith = error;
    g_steps = 0;
}

uint64_t DurableStepsForTesting() {
    return g_steps;
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool PathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

StampResult TakeFileStamp(const std::filesystem::path& path, FileStamp& stamp) {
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
