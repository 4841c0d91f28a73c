#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvani {

// Whole-file access. Paths are native paths (UTF-8 on Linux); contents are raw bytes.

// The file's bytes, or nothing when it is missing, a folder, or unreadable. Anything that is not a
// regular file (a FIFO, a device) is never waited on: it reads as nothing.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file with `bytes` atomically: a temporary file in the same folder is written,
// flushed, fsync'ed and renamed over the target, so a crash or power cut leaves either the old
// file or the new one, never half of one. Returns false when any step fails; the old file is
// then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// True when a regular file (or a link to one) exists at path.
bool IsRegularFile(const std::filesystem::path& path);

// A name of a path as text and back, the same bytes both ways on every host. A name kept as
// text (a temporary's, a journal's) goes through these, never through path::string().
std::string PathText(const std::filesystem::path& path);
std::filesystem::path PathFromText(std::string_view text);

// True when anything (file or folder) exists at path.
bool PathExists(const std::filesystem::path& path);

// The durable steps of every write: fsync of a file or a folder, and rename. Every write of this
// program goes through them, so a test can end the process at any one of them.
bool SyncDescriptor(int fd);
// Syncs a folder, so renames and removals in it survive a power cut. False when it cannot.
bool SyncFolder(const std::filesystem::path& folder);
bool RenamePath(const std::filesystem::path& from, const std::filesystem::path& to);

// The name of the temporary file beside `target` that a write fills before renaming it over the
// target: ".<name>.tmp<digits>". Recognising one tells a stale temporary of ours from a user's file.
std::string TemporaryName(const std::filesystem::path& target, uint64_t unique);
bool IsTemporaryName(std::string_view fileName);

// Writes all of `bytes` to an open descriptor, across short writes; on failure notes the cause.
bool WriteAllBytes(int fd, std::string_view bytes);

// Creates a fresh temporary file beside `target` for writing (exclusive, mode 0644); -1 on failure.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp);

// Why the last write of this thread failed, as the operator is told: the disk is full, the
// program may not write there (a read-only folder, a locked file), or another fault.
enum class FileError { None, DiskFull, NoAccess, Other };
FileError LastFileError();
// Records the failure an errno names (ENOSPC, EACCES, ...) as the last one; the adapters call it.
void NoteFileError(int errnoValue);
void NoteFileError(FileError error);

// Appends `bytes` to the file (created when missing) and makes them durable before it returns:
// the write, an fsync, and for a new file an fsync of its folder. False when any step fails; the
// file is then cut back to its old length, so a retry appends the bytes once.
bool AppendFileDurable(const std::filesystem::path& path, std::string_view bytes);

// Extends a file in place: writes `bytes` at `offset` of the existing file at path, cuts whatever
// stood beyond them and syncs the file. Doing it again gives the same file. False when the file is
// missing, shorter than `offset` (it is not the file the tail belongs to) or refuses writing.
bool WriteTailAt(const std::filesystem::path& path, uint64_t offset, std::string_view bytes);

// Whether `folder` takes a new file with a few kilobytes in it (a probe written and removed at
// once): FileError::None when it does, else why not.
FileError FolderWriteProblem(const std::filesystem::path& folder);

// Test hook: every durable step from the n-th on (counted from this call, n >= 1) fails with
// `error` as a full disk or a read-only folder would, until called again; 0 turns it off.
void FailDurableStepsForTesting(uint64_t n, FileError error = FileError::DiskFull);

// The same for the life of a guard: the disk fails from the n-th step on, and has room again after.
class FailingDiskForTesting {
public:
    FailingDiskForTesting(uint64_t n, FileError error) { FailDurableStepsForTesting(n, error); }
    ~FailingDiskForTesting() { FailDurableStepsForTesting(0); }
    FailingDiskForTesting(const FailingDiskForTesting&) = delete;
    FailingDiskForTesting& operator=(const FailingDiskForTesting&) = delete;
};

// Test hook: renames onto `path` and writes into it fail as they do while another program holds
// the file locked, until UnblockAllForTesting.
void BlockFileForTesting(const std::filesystem::path& path);
void UnblockAllForTesting();

// Test hook: the process ends with _exit(kCrashExitCode) just before the n-th durable step counted
// from this call (n >= 1); 0 turns it off.
inline constexpr int kCrashExitCode = 86;
void CrashAtDurableStepForTesting(uint64_t n);
// Durable steps taken since the last CrashAtDurableStepForTesting call.
uint64_t DurableStepsForTesting();

// What tells one version of a file from another: a replace changes the inode, an edit in place
// the size or the times.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeSec = 0;
    int64_t mtimeNsec = 0;
    int64_t ctimeSec = 0;
    int64_t ctimeNsec = 0;

    bool operator==(const FileStamp&) const = default;
};
// Present: `stamp` describes what is at path (links followed). Missing: nothing is there (nor its
// folder). Failed: it could not be looked at (no permission on the folder, ...).
enum class StampResult { Present, Missing, Failed };
StampResult TakeFileStamp(const std::filesystem::path& path, FileStamp& stamp);

// True when the process may both read and write the file at path.
bool CanReadAndWrite(const std::filesystem::path& path);

}  // namespace korvani
