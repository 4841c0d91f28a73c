#pragma once

// Holds a file the way another program does while the test runs: on Linux with the immutable flag
// (as root, where the file system has it), on Windows with a handle opened without delete sharing,
// as Excel keeps a file it shows. Held() tells whether this host could; the hold ends with Release
// or the object.

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace korvani {

class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& path) : m_path(path) {
#if defined(_WIN32)
        m_handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        m_held = m_handle != INVALID_HANDLE_VALUE;
#else
        m_held = SetImmutable(true);
#endif
    }
    ~HeldFile() {
        Release();
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool Held() const {
        return m_held;
    }
    void Release() {
        if (!m_held) return;
#if defined(_WIN32)
        ::CloseHandle(m_handle);
#else
        SetImmutable(false);
#endif
        m_held = false;
    }

private:
#if defined(_WIN32)
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    bool SetImmutable(bool on) const {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }
#endif
    std::filesystem::path m_path;
    bool m_held = false;
};

}  // namespace korvani
