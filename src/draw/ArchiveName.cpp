/*
 * Builds the name and location of an archived results file from a local date and time. ArchivePath
 * joins the folder with the file name, which starts with the text from ArchiveDateTimeText.
 */
#include "draw/ArchiveName.h"
#include "platform/FileIo.h"

namespace korvani {

std::string ArchiveDateTimeText(const LocalDateTime& when) {
    const auto part = [](int value, const char* unit) { return std::to_string(value) + unit; };
    std::string text = part(when.year, "年") + part(when.month, "月") + part(when.day, "日");
    // The smallest unit is tested first so that a zero before a later part is kept: 14:00:09 gives
    // 14时0分9秒.
    if (when.second != 0) {
        text += part(when.hour, "时") + part(when.minute, "分") + part(when.second, "秒");
    } else if (when.minute != 0) {
        text += part(when.hour, "时") + part(when.minute, "分");
    } else if (when.hour != 0) {
        text += part(when.hour, "时");
    }
    return text;
}

std::string ArchiveFileName(const LocalDateTime& when) {
    return ArchiveDateTimeText(when) + "抽奖结果.txt";
}

std::filesystem::path ArchiveFolder(const std::filesystem::path& appDir) {
    return appDir / u8"历史抽奖记录";
}

std::filesystem::path ArchivePath(const std::filesystem::path& appDir, const LocalDateTime& when) {
    return ArchiveFolder(appDir) / PathFromText(ArchiveFileName(when));
}

}  // namespace korvani
