#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIo.h"

namespace korvani {

// Files that must agree on disk (a draw's results, progress and counts) are replaced together:
// after a crash or power cut at any moment, either every one of them holds its new bytes or every
// one its old bytes.
//
// How: each new file is written to a temporary file beside its target and fsync'ed; then a small
// journal naming the pending renames is written and made durable; then the renames are done, the
// folder is fsync'ed and the journal removed. The next start rolls a journal that is there forward
// (RecoverJointCommit), so a crash between two renames is finished rather than left half done.
//
// A file that only grows (the results, the progress) can be extended instead of rewritten: its
// temporary then holds only the new tail, and the journal names the length the tail goes after.
// Finishing writes the tail there and cuts anything beyond, so doing it twice does no harm. The
// cost of a save then follows what is new, not everything written before.

struct FileReplacement {
    std::filesystem::path target;
    // The new content, or with appendAt the bytes that follow the target's first appendAt bytes.
    std::string_view bytes;
    std::optional<uint64_t> appendAt = std::nullopt;
};

// How a joint commit ended.
enum class CommitState {
    Done,        // every file holds its new bytes
    NotWritten,  // nothing changed: every target holds its old bytes
    // The set is committed (its journal stands) but a target refused its new bytes (a locked or
    // read-only file): the journal and the temporaries that hold the new bytes stay until a later
    // commit or the next start finishes or supersedes them. Never undone, never thrown away.
    Pending,
};

struct CommitResult {
    CommitState state = CommitState::Done;
    // The index of the file at fault, or the set's size when the fault was no single file's.
    size_t failed = 0;
    explicit operator bool() const { return state == CommitState::Done; }
};

// The journal's name in the folder of the files it commits.
inline constexpr std::string_view kJointCommitJournal = ".korvani-commit.journal";

// Replaces every target with its bytes, all or none. Every target must lie in `folder`. A commit
// still pending in the folder is finished first; when it still cannot be, the new set takes over
// its files (their old temporaries go, so a lock never fills the disk with copies) and carries its
// other files over into the new journal.
[[nodiscard]] CommitResult ReplaceFilesTogether(const std::filesystem::path& folder,
                                                const std::vector<FileReplacement>& files);

struct JointCommitRecovery {
    bool rolledForward = false;  // a complete journal was found and its steps done
    bool discarded = false;      // a journal that could not be trusted was removed with its files
    size_t temporariesRemoved = 0;
    // The committed files that still refuse their new bytes (names inside the folder, UTF-8): the
    // journal and its temporaries stay, and the files do not agree until they are freed.
    std::vector<std::string> blocked;
    FileError blockedBy = FileError::None;
};

// Start-up: finishes or discards an interrupted commit in `folder`, then removes every stale
// temporary file a write of this program left there, except those a pending journal still needs.
JointCommitRecovery RecoverJointCommit(const std::filesystem::path& folder);

// True when a commit's journal stands in `folder`: a committed set is not finished yet.
bool JointCommitPending(const std::filesystem::path& folder);

// True when both name the same folder, however spelled ("a/b", "a/b/", "a/./b").
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// Removes the temporary files a write of this program left in `folder`; returns how many. The
// temporaries a standing journal names are kept: they hold committed bytes.
size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace korvani
