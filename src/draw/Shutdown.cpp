#include "draw/Shutdown.h"

#include <system_error>

#include "config/IniFile.h"
#include "draw/ArchiveName.h"
#include "draw/AuditLog.h"
#include "draw/DrawRecords.h"
#include "platform/FileCopy.h"
#include "platform/FileIo.h"

namespace korvani {

void SaveClosingSettings(IniFile& ini, const ClosingSettings& settings) {
    ini.WriteSetting(kSectionWeizhi, ScreenWidthKey(), std::to_string(settings.screenWidth));
    ini.WriteSetting(kSectionWeizhi, ScreenHeightKey(), std::to_string(settings.screenHeight));
    for (StageElement element : kClosingPlaceOrder) {
        const ElementPlace& place = settings.places[static_cast<size_t>(element)];
        ini.WriteSetting(kSectionZweizhi, PlaceLeftKey(element), std::to_string(place.left));
        ini.WriteSetting(kSectionZweizhi, PlaceTopKey(element), std::to_string(place.top));
    }
    ini.WriteSetting(kSectionZbt, MaskOnKey(), FlagText(settings.maskOn));
    ini.WriteSetting(kSectionZbt, MaskFromKey(), settings.maskFrom);
    ini.WriteSetting(kSectionZbt, MaskToKey(), settings.maskTo);
    ini.WriteSetting(kSectionZbt, MaskTextKey(), settings.maskText);
}

void SaveProgressAndArchive(const std::filesystem::path& appDir, const DrawRecords& records, IniFile& ini,
                            const DrawState& state, const LocalDateTime& when) {
    const std::filesystem::path log = DrawRecords::ResultsLogPath(appDir);
    const std::string onDisk = ReadWholeFile(log).value_or(std::string());
    // The results file joins the commit when it must change: a log that missed a write, or the
    // earlier run's log after a fresh start that kept a copy of it, so the three files agree.
    const bool logDiffers = onDisk != records.ResultsText();
    if (logDiffers && (!records.ResultsText().empty() || records.EarlierResultsKept())) {
        records.CommitDrawFiles(appDir, ini, state);
    } else {
        records.WriteProgress(appDir, ini, state);
    }
    std::error_code error;
    std::filesystem::create_directory(ArchiveFolder(appDir), error);
    if (records.ResultsText().empty()) return;
    CopyFileAtomic(log, ArchivePath(appDir, when));
    // The audit record goes beside the results it accounts for; the record itself stays.
    const std::filesystem::path record = AuditLog::RecordPath(appDir);
    if (IsRegularFile(record))
        CopyFileAtomic(
            record, ArchiveFolder(appDir) / (ArchiveDateTimeText(when) + std::string(kAuditRecordFileName)));
}

}  // namespace korvani
