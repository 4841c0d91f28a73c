#pragma once

#include <filesystem>
#include <string>

#include "platform/LocalTime.h"

namespace korvani {

// The date and time in an archive name: year年month月day日 without leading zeros, then the time
// down to its last part that is not 0: 14时7分9秒, 14时7分, 9时, or nothing at midnight.
std::string ArchiveDateTimeText(const LocalDateTime& when);

// The archived copy of the results log: 历史抽奖记录/<date and time>抽奖结果.txt in AppDir.
// Names are UTF-8, as the file system holds them.
std::string ArchiveFileName(const LocalDateTime& when);
std::filesystem::path ArchiveFolder(const std::filesystem::path& appDir);
std::filesystem::path ArchivePath(const std::filesystem::path& appDir, const LocalDateTime& when);

}  // namespace korvani
