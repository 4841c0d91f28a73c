#include "draw/ResetFiles.h"

#include <system_error>

#include "config/SettingsKeys.h"
#include "draw/ArchiveName.h"
#include "draw/DrawRecords.h"
#include "platform/FileCopy.h"
#include "platform/FileIo.h"

namespace korvani {

namespace {

namespace fs = std::filesystem;

// Deletes a file; a folder of that name, a missing file or a refusal is passed over.
void DeleteFile(const fs::path& file) {
    if (!IsRegularFile(file)) return;
    std::error_code error;
    if (fs::remove(file, error) || !error) return;
    // Windows will not delete a read-only file; the operator's wish to replace it stands.
    const fs::perms before = fs::status(file, error).permissions();
    if (error || (before & fs::perms::owner_write) != fs::perms::none) return;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, error);
    if (!error && !fs::remove(file, error)) fs::permissions(file, before, error);
}

}  // namespace

fs::path AuditArchivePath(const fs::path& appDir, const LocalDateTime& when) {
    return ArchiveFolder(appDir) / PathFromText(ArchiveDateTimeText(when) + std::string(kAuditRecordName));
}

ResetOutcome ResetInstallation(const fs::path& appDir, const ResetFields& fields, const LocalDateTime& when,
                               std::string_view recordArchive) {
    const fs::path config = appDir / kConfigFileName;
    if (PathExists(config) && !IsRegularFile(config)) return ResetOutcome::ConfigBlocked;

    const fs::path fresh = appDir / (std::string(kConfigFileName) + ".reset");
    std::error_code error;
    fs::remove(fresh, error);
    if (!WriteResetConfig(fresh, fields)) {
        DeleteFile(fresh);
        return ResetOutcome::ConfigNotWritable;
    }

    // The results of the event end are kept before anything is deleted.
    const fs::path results = DrawRecords::ResultsLogPath(appDir);
    const fs::path audit = appDir / PathFromText(kAuditRecordName);
    const bool keepResults = IsRegularFile(results) && fs::file_size(results, error) > 0 && !error;
    const bool keepAudit = !recordArchive.empty();
    if (keepResults || keepAudit) {
        fs::create_directory(ArchiveFolder(appDir), error);
        if ((keepResults && !CopyFileAtomic(results, ArchivePath(appDir, when))) ||
            (keepAudit && !WriteFileAtomic(AuditArchivePath(appDir, when), recordArchive))) {
            DeleteFile(fresh);
            return ResetOutcome::ArchiveFailed;
        }
    }

    // The progress goes first: should the program stop half way, the next start finds no event
    // to resume rather than a resume against the new, empty counts.
    DeleteFile(appDir / u8"进度.a");
    DeleteFile(results);
    DeleteFile(audit);
    fs::rename(fresh, config, error);
    if (error) {
        DeleteFile(fresh);
        return ResetOutcome::ConfigNotReplaced;
    }

    const fs::path backup = appDir / u8"底图_bak.jpg";
    const fs::path picture = appDir / u8"底图.jpg";
    DeleteFile(backup);
    if (IsRegularFile(picture) && !PathExists(backup)) fs::rename(picture, backup, error);
    return ResetOutcome::Done;
}

}  // namespace korvani
