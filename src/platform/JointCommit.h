#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace korvani {

// Files that must agree on disk (a draw's results, progress and counts) are replaced together:
// after a crash or power cut at any moment, either every one of them holds its new bytes or every
// one its old bytes.
//
// How: each new file is written to a temporary file beside its target and fsync'ed; then a small
// journal naming the pending renames is written and made durable; then the renames are done, the
// folder is fsync'ed and the journal removed. The next start rolls a journal that is there forward
// (RecoverJointCommit), so a crash between two renames is finished rather than left half done.

struct FileReplacement {
    std::filesystem::path target;
    std::string_view bytes;
};

// The journal's name in the folder of the files it commits.
inline constexpr std::string_view kJointCommitJournal = ".korvani-commit.journal";

// Replaces every target with its bytes, all or none. Every target must lie in `folder`. Returns
// false when the files could not be written (the old files then stand untouched) or, rarely, when
// a rename failed after the journal was written: the set is then committed but not finished, and
// its journal stays for the next commit or the next start's recovery to finish it. On
// failure `failed`, when given, is the index of the file that could not be written, or
// files.size() when the failure was no single file's.
bool ReplaceFilesTogether(const std::filesystem::path& folder, const std::vector<FileReplacement>& files,
                          size_t* failed = nullptr);

struct JointCommitRecovery {
    bool rolledForward = false;  // a complete journal was found and its renames done
    bool discarded = false;      // a journal that could not be trusted was removed with its files
    size_t temporariesRemoved = 0;
};

// Start-up: finishes or discards an interrupted commit in `folder`, then removes every stale
// temporary file a write of this program left there.
JointCommitRecovery RecoverJointCommit(const std::filesystem::path& folder);

// True when both name the same folder, however spelled ("a/b", "a/b/", "a/./b").
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// Removes the temporary files a write of this program left in `folder`; returns how many.
size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace korvani
