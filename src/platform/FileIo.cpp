/*
 * Replaces files through a temporary one and holds the helpers for paths, names and errors that
 * this needs. WriteFileAtomic writes beside the target, syncs, closes, renames and syncs the
 * folder, in that order. The last noted error is kept per thread for LastFileError. Test switches
 * can end the program at a counted step, make steps fail or block paths.
 */
#include "platform/FileIo.h"

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/HostFiles.h"

// What every host shares; the host steps themselves are in FileIo_posix.cpp and FileIo_windows.cpp.

namespace korvani {

namespace {

// Zero in g_crashAt or g_failFrom switches that test aid off; steps are counted from 1.
uint64_t g_crashAt = 0;
uint64_t g_failFrom = 0;
FileError g_failWith = FileError::None;
uint64_t g_steps = 0;
thread_local FileError t_lastError = FileError::None;
std::vector<std::filesystem::path> g_blocked;

std::random_device& Seed() {
    static std::random_device seed;
    return seed;
}

}  // namespace

namespace host {

bool CountDurableStep() {
    ++g_steps;
    // With g_crashAt at 3, two steps pass and the third ends the process. _Exit() runs no
    // destructors, so temporary files stay behind as after a real crash.
    if (g_crashAt != 0 && g_steps >= g_crashAt) std::_Exit(kCrashExitCode);
    // Not just step n fails but the later ones too, until the switch is set anew.
    if (g_failFrom != 0 && g_steps >= g_failFrom) {
        NoteFileError(g_failWith);
        return false;
    }
    return true;
}

bool BlockedForTesting(const std::filesystem::path& path) {
    for (const std::filesystem::path& blocked : g_blocked) {
        // The comparison is on the text of the paths: "a/./b" matches "a/b", but links are not
        // followed.
        if (blocked.lexically_normal() == path.lexically_normal()) {
            NoteFileError(FileError::NoAccess);
            return true;
        }
    }
    return false;
}

}  // namespace host

void BlockFileForTesting(const std::filesystem::path& path) {
    g_blocked.push_back(path);
}

void UnblockAllForTesting() {
    g_blocked.clear();
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::filesystem::path temp;
    const int fd = CreateTemporaryBeside(path, temp);
    if (fd < 0) return false;

    // Keep the mode of the file being replaced, so an operator's permissions survive a save.
    host::KeepFileMode(path, fd);
    // The bytes must reach the disk before the rename, or a power cut could leave the target's
    // name on a partial file.
    bool ok = WriteAllBytes(fd, bytes) && SyncDescriptor(fd);
    // Closes first, so that a failed write does not leak the descriptor.
    ok = host::CloseFile(fd) && ok;
    if (ok) ok = RenamePath(temp, path);
    if (!ok) {
        host::RemoveFile(temp);
        return false;
    }
    // Make the rename itself durable.
    SyncFolder(folder);
    return true;
}

FileError LastFileError() {
    return t_lastError;
}

void NoteFileError(FileError error) {
    t_lastError = error;
}

FileError FolderWriteProblem(const std::filesystem::path& folder) {
    std::filesystem::path probe;
    // Creating a file is the test itself, as it meets the same obstacles a save would.
    const int fd = CreateTemporaryBeside(folder / ".korvani-probe", probe);
    if (fd < 0) return LastFileError();
    // Enough bytes that a full disk refuses them; nothing is synced, the probe goes at once.
    const std::string bytes(16 * 1024, '\0');
    const bool ok = WriteAllBytes(fd, bytes);
    host::CloseFile(fd);
    host::RemoveFile(probe);
    return ok ? FileError::None : LastFileError();
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromText(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// For "data/list.txt" and 42 this gives ".list.txt.tmp42". IsTemporaryName must accept what is
// built here, so change both together.
std::string TemporaryName(const std::filesystem::path& target, uint64_t unique) {
    std::string name = ".";
    name += PathText(target.filename());
    name += ".tmp";
    name += std::to_string(unique);
    return name;
}

bool IsTemporaryName(std::string_view fileName) {
    if (fileName.size() < 6 || fileName.front() != '.') return false;
    const size_t mark = fileName.rfind(".tmp");
    // In ".list.txt.tmp42" the mark is at 9 and "42" is checked below. ".tmp42" fails with no name
    // before the mark, ".a.tmp" with no digits after it.
    if (mark == std::string_view::npos || mark < 2 || mark + 4 == fileName.size()) return false;
    for (char c : fileName.substr(mark + 4)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
    // The same folder keeps the later rename within one file system, where it can replace the
    // target in one step.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Two 32-bit draws form one 64-bit number.
        const uint64_t unique = (uint64_t{Seed()()} << 32) | Seed()();
        temp = folder / PathFromText(TemporaryName(target, unique));
        bool exists = false;
        const int fd = host::CreateExclusive(temp, exists);
        if (fd >= 0) return fd;
        // Only a name already taken is worth another try; other failures end the loop at once.
        if (!exists) return -1;
    }
    NoteFileError(FileError::Other);
    return -1;
}

void CrashAtDurableStepForTesting(uint64_t n) {
    g_crashAt = n;
    // Restarts the count, so `n` is relative to this call.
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
    // With an error code passed, a failed lookup gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool PathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace korvani
