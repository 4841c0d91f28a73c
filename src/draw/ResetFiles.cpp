#include "draw/ResetFiles.h"

#include <array>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/SettingsKeys.h"
#include "draw/ArchiveName.h"
#include "draw/AuditRecord.h"
#include "draw/DrawRecords.h"
#include "draw/Sha256.h"
#include "platform/FileCopy.h"
#include "platform/FileIo.h"

namespace korvani {

namespace {

namespace fs = std::filesystem;

// A reset first writes its journal, then the new configuration and the archive copies; renaming the
// journal from its prepared name to its committed one is the point of no return. A start that finds
// the prepared journal undoes the reset (it removes the copies and the new configuration); one that
// finds the committed journal finishes it. The journal names every file it removes or moves with its
// SHA-256, so doing it again, or a journal left standing, never touches a file of a later event.
constexpr std::string_view kPreparedJournal = ".korvani-reset.prepared";
constexpr std::string_view kCommittedJournal = ".korvani-reset.journal";
constexpr std::string_view kJournalHeader = "korvani reset 1\n";

// The journal's lines: "<what> <sha256> <file name>".
constexpr std::string_view kArchiveStep = "archive";  // a copy in 历史抽奖记录 that an undo removes
constexpr std::string_view kDeleteStep = "delete";    // an event's file that the finish removes
constexpr std::string_view kPictureStep = "picture";  // 底图.jpg, which becomes 底图_bak.jpg
constexpr std::string_view kBackupStep = "backup";    // 底图_bak.jpg, removed when there is no 底图.jpg

constexpr std::string_view kPictureName = "底图.jpg";
constexpr std::string_view kBackupName = "底图_bak.jpg";
constexpr std::string_view kProgressName = "进度.a";
constexpr std::string_view kResultsName = "抽奖结果.txt";
// The event's files, removed in this order: the progress first, so that a start never resumes an
// event against the new, empty counts.
constexpr std::array<std::string_view, 4> kEventFiles = {kProgressName, kResultsName, kAuditRecordName,
                                                         kTornLinesFileName};

struct JournalStep {
    std::string what;
    std::string sha256;
    std::string name;
};

std::string JournalLine(std::string_view what, std::string_view sha256, std::string_view name) {
    return std::string(what) + " " + std::string(sha256) + " " + std::string(name) + "\n";
}

std::vector<JournalStep> ReadJournal(const fs::path& journal) {
    std::vector<JournalStep> steps;
    const std::optional<std::string> text = ReadWholeFile(journal);
    if (!text || !text->starts_with(kJournalHeader)) return steps;
    std::string_view rest = std::string_view(*text).substr(kJournalHeader.size());
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;  // not written whole: never the committed one
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const size_t first = line.find(' ');
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view name = line.substr(second + 1);
        // Only a plain file name: a journal never leads out of the folders it is about.
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of("/\\") != std::string_view::npos)
            continue;
        steps.push_back({std::string(line.substr(0, first)),
                         std::string(line.substr(first + 1, second - first - 1)), std::string(name)});
    }
    return steps;
}

fs::path Named(const fs::path& folder, std::string_view name) {
    return folder / PathFromText(name);
}

// Deletes a file; a folder of that name or a missing file is passed over. True when a file went.
bool DeleteFile(const fs::path& file) {
    if (!IsRegularFile(file)) return false;
    std::error_code error;
    if (fs::remove(file, error)) return true;
    // Windows will not delete a read-only file; the operator's wish to replace it stands.
    const fs::perms before = fs::status(file, error).permissions();
    if (error || (before & fs::perms::owner_write) != fs::perms::none) return false;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, error);
    if (!error && fs::remove(file, error)) return true;
    fs::permissions(file, before, error);
    return false;
}

bool HoldsBytes(const fs::path& file, std::string_view sha256) {
    return IsRegularFile(file) && FileSha256Hex(file) == sha256;
}

// Removes the file when it still holds the bytes the journal names, and makes the removal durable.
void DeleteIfSame(const fs::path& file, std::string_view sha256) {
    if (HoldsBytes(file, sha256) && DeleteFile(file)) SyncFolder(file.parent_path());
}

void RemoveJournal(const fs::path& journal) {
    if (DeleteFile(journal)) SyncFolder(journal.parent_path());
}

fs::path FreshConfigPath(const fs::path& appDir) {
    return appDir / (std::string(kConfigFileName) + ".reset");
}

void Undo(const fs::path& appDir, const fs::path& journal) {
    for (const JournalStep& step : ReadJournal(journal)) {
        if (step.what == kArchiveStep) DeleteIfSame(Named(ArchiveFolder(appDir), step.name), step.sha256);
    }
    if (DeleteFile(FreshConfigPath(appDir))) SyncFolder(appDir);
    RemoveJournal(journal);
}

// True when the new configuration is in place (or was before); false when it could not take the
// old one's place and the old configuration stays.
bool Finish(const fs::path& appDir, const fs::path& journal) {
    const std::vector<JournalStep> steps = ReadJournal(journal);
    for (const JournalStep& step : steps) {
        if (step.what != kDeleteStep) continue;
        for (const std::string_view name : kEventFiles) {
            if (step.name == name) DeleteIfSame(Named(appDir, name), step.sha256);
        }
    }
    const fs::path fresh = FreshConfigPath(appDir);
    bool configReplaced = true;
    if (IsRegularFile(fresh)) {
        std::error_code error;
        fs::rename(fresh, appDir / kConfigFileName, error);
        if (error) {
            DeleteFile(fresh);
            configReplaced = false;
        }
        SyncFolder(appDir);
    }
    const fs::path picture = Named(appDir, kPictureName);
    const fs::path backup = Named(appDir, kBackupName);
    for (const JournalStep& step : steps) {
        if (!configReplaced) break;
        if (step.what == kPictureStep && HoldsBytes(picture, step.sha256)) {
            DeleteFile(backup);
            std::error_code error;
            if (!PathExists(backup)) fs::rename(picture, backup, error);
            SyncFolder(appDir);
        } else if (step.what == kBackupStep) {
            DeleteIfSame(backup, step.sha256);
        }
    }
    RemoveJournal(journal);
    return configReplaced;
}

}  // namespace

fs::path AuditArchivePath(const fs::path& appDir, const LocalDateTime& when) {
    return ArchiveFolder(appDir) / PathFromText(ArchiveDateTimeText(when) + std::string(kAuditRecordName));
}

ResetOutcome ResetInstallation(const fs::path& appDir, const ResetFields& fields, const LocalDateTime& when,
                               std::string_view recordArchive) {
    const fs::path config = appDir / kConfigFileName;
    if (PathExists(config) && !IsRegularFile(config)) return ResetOutcome::ConfigBlocked;

    const fs::path fresh = FreshConfigPath(appDir);
    std::error_code error;
    fs::remove(fresh, error);

    // The archive copies, then what the finish removes and moves, each with the bytes it holds.
    struct Copy {
        fs::path source;  // empty for the record, whose copy is `recordArchive`
        fs::path target;
        std::string sha256;
    };
    std::vector<Copy> copies;
    const fs::path results = DrawRecords::ResultsLogPath(appDir);
    if (IsRegularFile(results) && fs::file_size(results, error) > 0 && !error)
        copies.push_back({results, ArchivePath(appDir, when), FileSha256Hex(results).value_or("")});
    if (!recordArchive.empty())
        copies.push_back({{}, AuditArchivePath(appDir, when), Sha256Hex(recordArchive)});
    const fs::path tornLines = Named(appDir, kTornLinesFileName);
    if (IsRegularFile(tornLines)) {
        copies.push_back({tornLines,
                          ArchiveFolder(appDir) /
                              PathFromText(ArchiveDateTimeText(when) + std::string(kTornLinesFileName)),
                          FileSha256Hex(tornLines).value_or("")});
    }
    std::string journalText(kJournalHeader);
    for (const Copy& copy : copies) {
        // A file of that name from before is the reset's to replace, never an undo's to remove.
        if (!PathExists(copy.target))
            journalText += JournalLine(kArchiveStep, copy.sha256, PathText(copy.target.filename()));
    }
    for (const std::string_view name : kEventFiles) {
        if (const std::optional<std::string> sha = FileSha256Hex(Named(appDir, name)))
            journalText += JournalLine(kDeleteStep, *sha, name);
    }
    if (const std::optional<std::string> sha = FileSha256Hex(Named(appDir, kPictureName))) {
        journalText += JournalLine(kPictureStep, *sha, kPictureName);
    } else if (const std::optional<std::string> backup = FileSha256Hex(Named(appDir, kBackupName))) {
        journalText += JournalLine(kBackupStep, *backup, kBackupName);
    }

    const fs::path prepared = Named(appDir, kPreparedJournal);
    if (!WriteFileAtomic(prepared, journalText)) return ResetOutcome::ConfigNotWritable;
    // The new configuration is made whole beside the old one, so the installation is never without one.
    if (!WriteResetConfig(fresh, fields)) {
        Undo(appDir, prepared);
        return ResetOutcome::ConfigNotWritable;
    }
    // The event's results and record are kept before anything is deleted.
    if (!copies.empty()) fs::create_directory(ArchiveFolder(appDir), error);
    for (const Copy& copy : copies) {
        const bool copied = copy.source.empty() ? WriteFileAtomic(copy.target, recordArchive)
                                                : CopyFileAtomic(copy.source, copy.target);
        if (!copied) {
            Undo(appDir, prepared);
            return ResetOutcome::ArchiveFailed;
        }
    }
    const fs::path committed = Named(appDir, kCommittedJournal);
    if (!RenamePath(prepared, committed)) {
        Undo(appDir, prepared);
        return ResetOutcome::ConfigNotWritable;
    }
    SyncFolder(appDir);
    return Finish(appDir, committed) ? ResetOutcome::Done : ResetOutcome::ConfigNotReplaced;
}

ResetRecovery RecoverReset(const fs::path& appDir) {
    const fs::path committed = Named(appDir, kCommittedJournal);
    const fs::path prepared = Named(appDir, kPreparedJournal);
    if (IsRegularFile(committed)) {
        Finish(appDir, committed);
        return ResetRecovery::Finished;
    }
    if (IsRegularFile(prepared)) {
        Undo(appDir, prepared);
        return ResetRecovery::Undone;
    }
    // A new configuration without a journal, left by a reset of an earlier version: it had removed
    // the event's files (the last thing before putting the configuration in place) when none is left.
    const fs::path fresh = FreshConfigPath(appDir);
    if (!IsRegularFile(fresh)) return ResetRecovery::None;
    for (const std::string_view name : {kProgressName, kResultsName, kAuditRecordName}) {
        if (PathExists(Named(appDir, name))) {
            if (DeleteFile(fresh)) SyncFolder(appDir);
            return ResetRecovery::Undone;
        }
    }
    std::error_code error;
    fs::rename(fresh, appDir / kConfigFileName, error);
    if (error) DeleteFile(fresh);
    SyncFolder(appDir);
    return error ? ResetRecovery::Undone : ResetRecovery::Finished;
}

}  // namespace korvani
