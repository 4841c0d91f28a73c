#include "platform/JointCommit.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/FileIo.h"
#include "platform/HostFiles.h"

namespace korvani {

namespace {

constexpr std::string_view kJournalHeader = "korvani joint commit 1\n";
constexpr std::string_view kJournalEnd = "end ";

struct PendingRename {
    std::string temp;  // file names inside the folder
    std::string target;
};

uint64_t Checksum(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// A bare name that stays inside the folder and cannot break a journal line.
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\t\n") == std::string_view::npos;
}

std::string JournalText(const std::vector<PendingRename>& renames) {
    std::string body(kJournalHeader);
    for (const PendingRename& rename : renames)
        body.append(rename.temp).append("\t").append(rename.target).append("\n");
    char end[64];
    std::snprintf(end, sizeof end, "%zu %016" PRIx64 "\n", renames.size(), Checksum(body));
    return body.append(kJournalEnd).append(end);
}

// The renames of a journal, or nothing when it is cut short, damaged or names anything odd.
std::optional<std::vector<PendingRename>> ParseJournal(std::string_view text) {
    if (!text.starts_with(kJournalHeader) || !text.ends_with("\n")) return std::nullopt;
    const size_t endLine = text.rfind(kJournalEnd);
    if (endLine == std::string_view::npos || endLine == 0 || text[endLine - 1] != '\n') return std::nullopt;
    const std::string_view body = text.substr(0, endLine);
    std::vector<PendingRename> renames;
    size_t pos = kJournalHeader.size();
    while (pos < body.size()) {
        const size_t lineEnd = body.find('\n', pos);
        const std::string_view line = body.substr(pos, lineEnd - pos);
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        PendingRename rename{std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
        if (!PlainName(rename.temp) || !PlainName(rename.target) || !IsTemporaryName(rename.temp))
            return std::nullopt;
        renames.push_back(std::move(rename));
        pos = lineEnd + 1;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%zu %016" PRIx64 "\n", renames.size(), Checksum(body));
    if (text.substr(endLine + kJournalEnd.size()) != expected) return std::nullopt;
    return renames;
}

// Writes and syncs the new bytes of `target` into a fresh temporary beside it; its name on success.
std::optional<std::string> WriteTemporary(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temp;
    const int fd = CreateTemporaryBeside(target, temp);
    if (fd < 0) return std::nullopt;
    // Keep the mode of the file being replaced, so an operator's permissions survive a save.
    host::KeepFileMode(target, fd);
    bool ok = WriteAllBytes(fd, bytes) && SyncDescriptor(fd);
    ok = host::CloseFile(fd) && ok;
    if (!ok) {
        host::RemoveFile(temp);
        return std::nullopt;
    }
    return PathText(temp.filename());
}

// What is at path itself, links not followed.
std::filesystem::file_type TypeAt(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type();
}

bool IsFolder(const std::filesystem::path& path) {
    return TypeAt(path) == std::filesystem::file_type::directory;
}

}  // namespace

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto plain = [](const std::filesystem::path& path) {
        std::filesystem::path normal = path.lexically_normal();
        return normal.has_filename() ? normal : normal.parent_path();
    };
    return plain(a) == plain(b);
}

bool ReplaceFilesTogether(const std::filesystem::path& folder, const std::vector<FileReplacement>& files,
                          size_t* failed) {
    auto fail = [&](size_t index) {
        if (failed != nullptr) *failed = index;
        return false;
    };
    if (files.empty()) return true;
    for (size_t i = 0; i < files.size(); ++i) {
        const FileReplacement& file = files[i];
        // A folder in a target's place would fail its rename half way through the set.
        if (!SameFolder(file.target.parent_path(), folder) || !PlainName(PathText(file.target.filename())) ||
            IsFolder(file.target))
            return fail(i);
    }
    if (files.size() == 1) return WriteFileAtomic(files.front().target, files.front().bytes) || fail(0);

    std::vector<PendingRename> renames;
    auto dropTemporaries = [&] {
        for (const PendingRename& rename : renames) host::RemoveFile(folder / PathFromText(rename.temp));
    };
    for (size_t i = 0; i < files.size(); ++i) {
        std::optional<std::string> temp = WriteTemporary(files[i].target, files[i].bytes);
        if (!temp) {
            dropTemporaries();
            return fail(i);
        }
        renames.push_back({std::move(*temp), PathText(files[i].target.filename())});
    }
    // From the moment the journal stands, the set is committed: a crash after it is rolled forward.
    const std::filesystem::path journal = folder / kJointCommitJournal;
    if (!WriteFileAtomic(journal, JournalText(renames))) {
        dropTemporaries();
        return fail(files.size());
    }
    size_t renameFailed = files.size();
    for (size_t i = 0; i < renames.size(); ++i) {
        if (!RenamePath(folder / PathFromText(renames[i].temp), folder / PathFromText(renames[i].target)) &&
            renameFailed == files.size())
            renameFailed = i;
    }
    // A rename that failed leaves the journal and its temporary in place: the set is committed, and
    // the next commit or the next start finishes it, rather than leaving some files new for good.
    if (renameFailed != files.size()) return fail(renameFailed);
    SyncFolder(folder);
    // Replaying a journal whose temporaries are gone does nothing, so its removal needs no sync.
    host::RemoveFile(journal);
    return true;
}

JointCommitRecovery RecoverJointCommit(const std::filesystem::path& folder) {
    JointCommitRecovery recovery;
    const std::filesystem::path journal = folder / kJointCommitJournal;
    const std::filesystem::file_type journalType = TypeAt(journal);
    if (journalType != std::filesystem::file_type::not_found &&
        journalType != std::filesystem::file_type::none) {
        const bool journalIsFile = journalType == std::filesystem::file_type::regular;
        const std::optional<std::string> text = journalIsFile ? ReadWholeFile(journal) : std::nullopt;
        const std::optional<std::vector<PendingRename>> renames = text ? ParseJournal(*text) : std::nullopt;
        if (renames) {
            for (const PendingRename& rename : *renames) {
                const std::filesystem::path temp = folder / PathFromText(rename.temp);
                // A temporary that is gone was renamed before the crash.
                if (TypeAt(temp) == std::filesystem::file_type::regular)
                    RenamePath(temp, folder / PathFromText(rename.target));
            }
            SyncFolder(folder);
            recovery.rolledForward = true;
        } else {
            // Its temporaries, if any, go with the sweep below.
            recovery.discarded = true;
        }
        // Something else of that name (a folder) is not ours to remove.
        if (journalIsFile) host::RemoveFile(journal);
    }
    recovery.temporariesRemoved = RemoveStaleTemporaries(folder);
    if (recovery.discarded && recovery.temporariesRemoved == 0) SyncFolder(folder);
    return recovery;
}

size_t RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return 0;
    std::vector<std::filesystem::path> stale;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = PathText(it->path().filename());
        if (!IsTemporaryName(name)) continue;
        std::error_code typeError;
        if (it->is_regular_file(typeError)) stale.push_back(it->path());
    }
    size_t removed = 0;
    for (const std::filesystem::path& path : stale) removed += host::RemoveFile(path) ? 1 : 0;
    if (removed > 0) SyncFolder(folder);
    return removed;
}

}  // namespace korvani
