#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileIo.h"

namespace korvani {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool CopyContent(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!WriteAllBytes(to, std::string_view(buffer, static_cast<size_t>(n)))) return false;
    }
}

}  // namespace

bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to) {
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (source.Get() < 0) return false;
    struct stat sourceInfo {};
    if (::fstat(source.Get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) return false;

    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    std::filesystem::path temp;
    const int rawFd = CreateTemporaryBeside(to, temp);
    if (rawFd < 0) return false;
    Descriptor target(rawFd);

    bool ok = CopyContent(source.Get(), target.Get()) && SyncDescriptor(target.Get());
    ok = target.Close() && ok;
    if (ok) ok = RenamePath(temp, to);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace korvani
