#include "platform/JointCommit.h"

#include <algorithm>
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

constexpr std::string_view kJournalHeader = "korvani joint commit 2\n";
// Journals of the first form name renames only, as "temp<TAB>target".
constexpr std::string_view kFirstJournalHeader = "korvani joint commit 1\n";
constexpr std::string_view kJournalEnd = "end ";

// One step of a commit: a temporary renamed over its target, or, with appendAt, its bytes written
// after the target's first appendAt bytes.
struct PendingStep {
    std::string temp;  // file names inside the folder
    std::string target;
    std::optional<uint64_t> appendAt;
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

std::string EndLine(size_t count, std::string_view body) {
    char end[64];
    std::snprintf(end, sizeof end, "%zu %016" PRIx64 "\n", count, Checksum(body));
    return end;
}

std::string JournalText(const std::vector<PendingStep>& steps) {
    std::string body(kJournalHeader);
    for (const PendingStep& step : steps) {
        body.append(step.appendAt ? "A\t" : "R\t").append(step.temp).append("\t").append(step.target);
        if (step.appendAt) body.append("\t").append(std::to_string(*step.appendAt));
        body.append("\n");
    }
    const std::string end = EndLine(steps.size(), body);
    return body.append(kJournalEnd).append(end);
}

std::optional<uint64_t> ParseOffset(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', from)) {
        fields.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    fields.push_back(line.substr(from));
    return fields;
}

// The steps of a journal, or nothing when it is cut short, damaged or names anything odd.
std::optional<std::vector<PendingStep>> ParseJournal(std::string_view text) {
    const bool first = text.starts_with(kFirstJournalHeader);
    if ((!first && !text.starts_with(kJournalHeader)) || !text.ends_with("\n")) return std::nullopt;
    const size_t endLine = text.rfind(kJournalEnd);
    if (endLine == std::string_view::npos || endLine == 0 || text[endLine - 1] != '\n') return std::nullopt;
    const std::string_view body = text.substr(0, endLine);
    std::vector<PendingStep> steps;
    for (size_t pos = kJournalHeader.size(); pos < body.size();) {
        const size_t lineEnd = body.find('\n', pos);
        const std::vector<std::string_view> fields = SplitTabs(body.substr(pos, lineEnd - pos));
        PendingStep step;
        if (first && fields.size() == 2) {
            step = {std::string(fields[0]), std::string(fields[1]), std::nullopt};
        } else if (!first && fields.size() == 3 && fields[0] == "R") {
            step = {std::string(fields[1]), std::string(fields[2]), std::nullopt};
        } else if (!first && fields.size() == 4 && fields[0] == "A") {
            step = {std::string(fields[1]), std::string(fields[2]), ParseOffset(fields[3])};
            if (!step.appendAt) return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (!PlainName(step.temp) || !PlainName(step.target) || !IsTemporaryName(step.temp))
            return std::nullopt;
        steps.push_back(std::move(step));
        pos = lineEnd + 1;
    }
    if (text.substr(endLine + kJournalEnd.size()) != EndLine(steps.size(), body)) return std::nullopt;
    return steps;
}

// Writes and syncs `bytes` into a fresh temporary beside `target`; its name on success.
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

// What stands in the folder's journal place.
struct StandingJournal {
    bool present = false;  // something is there
    bool isFile = false;
    std::optional<std::vector<PendingStep>> steps;  // nothing when it cannot be trusted
};

StandingJournal ReadJournal(const std::filesystem::path& folder) {
    StandingJournal journal;
    const std::filesystem::path path = folder / kJointCommitJournal;
    const std::filesystem::file_type type = TypeAt(path);
    journal.present =
        type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
    journal.isFile = type == std::filesystem::file_type::regular;
    if (journal.isFile) {
        if (const std::optional<std::string> text = ReadWholeFile(path)) journal.steps = ParseJournal(*text);
    }
    return journal;
}

// Does every step whose temporary is still there; a temporary that is gone was done before. An
// extension's temporary goes once its target holds the tail on disk. The indices of the steps
// whose target refused, with the cause of the first refusal.
std::vector<size_t> FinishSteps(const std::filesystem::path& folder, const std::vector<PendingStep>& steps,
                                FileError& cause) {
    std::vector<size_t> refused;
    for (size_t i = 0; i < steps.size(); ++i) {
        const PendingStep& step = steps[i];
        const std::filesystem::path temp = folder / PathFromText(step.temp);
        const std::filesystem::path target = folder / PathFromText(step.target);
        if (TypeAt(temp) != std::filesystem::file_type::regular) continue;
        bool done = false;
        if (step.appendAt) {
            const std::optional<std::string> tail = ReadWholeFile(temp);
            done = tail && WriteTailAt(target, *step.appendAt, *tail) && host::RemoveFile(temp);
        } else {
            done = RenamePath(temp, target);
        }
        if (!done) {
            if (refused.empty()) cause = LastFileError();
            refused.push_back(i);
        }
    }
    return refused;
}

void RemoveJournal(const std::filesystem::path& folder) {
    // Its steps are all done and synced: replaying it would do nothing, so its removal needs no sync.
    host::RemoveFile(folder / kJointCommitJournal);
}

}  // namespace

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto plain = [](const std::filesystem::path& path) {
        std::filesystem::path normal = path.lexically_normal();
        return normal.has_filename() ? normal : normal.parent_path();
    };
    return plain(a) == plain(b);
}

CommitResult ReplaceFilesTogether(const std::filesystem::path& folder,
                                  const std::vector<FileReplacement>& files) {
    auto notWritten = [](size_t index) { return CommitResult{CommitState::NotWritten, index}; };
    if (files.empty()) return {};
    std::vector<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) {
        const FileReplacement& file = files[i];
        names.push_back(PathText(file.target.filename()));
        // A folder in a target's place would fail its rename half way through the set.
        if (!SameFolder(file.target.parent_path(), folder) || !PlainName(names.back()) ||
            IsFolder(file.target))
            return notWritten(i);
    }

    // A commit an earlier save left pending is finished first. What still refuses is either taken
    // over by this set (a file it gives whole) or carried into its journal.
    std::vector<PendingStep> carried;
    std::vector<std::string> superseded;
    StandingJournal standing = ReadJournal(folder);
    if (standing.present && !standing.isFile) return notWritten(files.size());
    if (standing.steps) {
        FileError cause = FileError::None;
        const std::vector<size_t> refused = FinishSteps(folder, *standing.steps, cause);
        for (size_t i : refused) {
            const PendingStep& step = (*standing.steps)[i];
            const auto mine = std::find(names.begin(), names.end(), step.target);
            if (mine == names.end()) {
                carried.push_back(step);
            } else if (files[static_cast<size_t>(mine - names.begin())].appendAt) {
                // An extension needs the pending bytes in place before it: the file must be given whole.
                NoteFileError(cause);
                return notWritten(static_cast<size_t>(mine - names.begin()));
            } else {
                superseded.push_back(step.temp);
            }
        }
        if (refused.empty()) {
            SyncFolder(folder);
            RemoveJournal(folder);
            standing = StandingJournal{};
        }
    } else if (standing.present) {
        // Never complete, so never committed: its temporaries go with the next start's sweep.
        RemoveJournal(folder);
        standing = StandingJournal{};
    }

    if (files.size() == 1 && !files.front().appendAt && !standing.present)
        return WriteFileAtomic(files.front().target, files.front().bytes) ? CommitResult{} : notWritten(0);

    std::vector<PendingStep> steps;
    auto dropTemporaries = [&] {
        for (const PendingStep& step : steps) host::RemoveFile(folder / PathFromText(step.temp));
    };
    for (size_t i = 0; i < files.size(); ++i) {
        std::optional<std::string> temp = WriteTemporary(files[i].target, files[i].bytes);
        if (!temp) {
            dropTemporaries();
            return notWritten(i);
        }
        steps.push_back({std::move(*temp), names[i], files[i].appendAt});
    }
    const size_t ownSteps = steps.size();
    steps.insert(steps.end(), carried.begin(), carried.end());
    // From the moment the journal stands, the set is committed: a crash after it is rolled forward.
    // It replaces a pending journal in one rename, so the committed bytes are never without one.
    if (!WriteFileAtomic(folder / kJointCommitJournal, JournalText(steps))) {
        steps.resize(ownSteps);
        dropTemporaries();
        return notWritten(files.size());
    }
    for (const std::string& temp : superseded) host::RemoveFile(folder / PathFromText(temp));

    FileError cause = FileError::None;
    const std::vector<size_t> refused = FinishSteps(folder, steps, cause);
    if (!refused.empty()) {
        // The set is committed: the journal and the temporaries that hold its bytes stay.
        NoteFileError(cause);
        return {CommitState::Pending, refused.front() < ownSteps ? refused.front() : files.size()};
    }
    SyncFolder(folder);
    RemoveJournal(folder);
    return {};
}

JointCommitRecovery RecoverJointCommit(const std::filesystem::path& folder) {
    JointCommitRecovery recovery;
    const StandingJournal journal = ReadJournal(folder);
    if (journal.steps) {
        const std::vector<size_t> refused = FinishSteps(folder, *journal.steps, recovery.blockedBy);
        SyncFolder(folder);
        if (refused.empty()) {
            recovery.rolledForward = true;
            RemoveJournal(folder);
        } else {
            for (size_t i : refused) recovery.blocked.push_back((*journal.steps)[i].target);
            NoteFileError(recovery.blockedBy);
        }
    } else if (journal.present) {
        // Its temporaries, if any, go with the sweep below. Something else of that name (a folder)
        // is not ours to remove.
        recovery.discarded = true;
        if (journal.isFile) RemoveJournal(folder);
    }
    recovery.temporariesRemoved = RemoveStaleTemporaries(folder);
    if (recovery.discarded && recovery.temporariesRemoved == 0) SyncFolder(folder);
    if (!recovery.blocked.empty()) NoteFileError(recovery.blockedBy);
    return recovery;
}

bool JointCommitPending(const std::filesystem::path& folder) {
    return TypeAt(folder / kJointCommitJournal) == std::filesystem::file_type::regular;
}

size_t RemoveStaleTemporaries(const std::filesystem::path& folder) {
    // The temporaries a standing journal names hold committed bytes.
    std::vector<std::string> needed;
    if (const StandingJournal journal = ReadJournal(folder); journal.steps) {
        for (const PendingStep& step : *journal.steps) needed.push_back(step.temp);
    }
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return 0;
    std::vector<std::filesystem::path> stale;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = PathText(it->path().filename());
        if (!IsTemporaryName(name) || std::find(needed.begin(), needed.end(), name) != needed.end()) continue;
        std::error_code typeError;
        if (it->is_regular_file(typeError)) stale.push_back(it->path());
    }
    size_t removed = 0;
    for (const std::filesystem::path& path : stale) removed += host::RemoveFile(path) ? 1 : 0;
    if (removed > 0) SyncFolder(folder);
    return removed;
}

}  // namespace korvani
