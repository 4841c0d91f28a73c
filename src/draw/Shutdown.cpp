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
    // The numbers' texts, kept here while the list points at them.
    std::array<std::string, 2 + 2 * kClosingPlaceOrder.size()> numbers;
    size_t next = 0;
    const auto number = [&numbers, &next](int32_t value) -> std::string_view {
        return numbers[next++] = std::to_string(value);
    };
    std::vector<IniFile::Setting> changed = {
        {kSectionWeizhi, ScreenWidthKey(), number(settings.screenWidth)},
        {kSectionWeizhi, ScreenHeightKey(), number(settings.screenHeight)},
    };
    for (StageElement element : kClosingPlaceOrder) {
        const ElementPlace& place = settings.places[static_cast<size_t>(element)];
        changed.push_back({kSectionZweizhi, PlaceLeftKey(element), number(place.left)});
        changed.push_back({kSectionZweizhi, PlaceTopKey(element), number(place.top)});
    }
    changed.push_back({kSectionZbt, MaskOnKey(), FlagText(settings.maskOn)});
    changed.push_back({kSectionZbt, MaskFromKey(), settings.maskFrom});
    changed.push_back({kSectionZbt, MaskToKey(), settings.maskTo});
    changed.push_back({kSectionZbt, MaskTextKey(), settings.maskText});
    // One replace of the file: a kill while closing keeps all of them or none.
    ini.WriteSettings(changed);
}

bool SaveProgressAndArchive(const std::filesystem::path& appDir, const DrawRecords& records, IniFile& ini,
                            const DrawState& state, const LocalDateTime& when, bool saveFiles) {
    const std::filesystem::path log = DrawRecords::ResultsLogPath(appDir);
    const std::string onDisk = ReadWholeFile(log).value_or(std::string());
    // The results file joins the commit when it must change: a log that missed a write, or the
    // earlier run's log after a fresh start that kept a copy of it, so the three files agree.
    const bool logDiffers = onDisk != records.ResultsText();
    if (saveFiles && logDiffers && (!records.ResultsText().empty() || records.EarlierResultsKept())) {
        records.CommitDrawFiles(appDir, ini, state);
    } else if (saveFiles) {
        records.WriteProgress(appDir, ini, state);
    }
    std::error_code error;
    std::filesystem::create_directory(ArchiveFolder(appDir), error);
    if (records.ResultsText().empty()) return true;
    if (!CopyFileAtomic(log, ArchivePath(appDir, when))) return false;
    // The audit record goes beside the results it accounts for; the record itself stays.
    const std::filesystem::path record = AuditLog::RecordPath(appDir);
    if (IsRegularFile(record))
        return CopyFileAtomic(
            record, ArchiveFolder(appDir) /
                        PathFromText(ArchiveDateTimeText(when) + std::string(kAuditRecordFileName)));
    return true;
}

}  // namespace korvani
