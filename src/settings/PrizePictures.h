#pragma once

#include <filesystem>

namespace korvani {

// The prize picture of tier k (1 .. 8) is the file 奖品图片/k.jpg in the application folder: a
// byte-for-byte copy of the file the operator chose, never checked or converted.

inline constexpr const char* kPrizePictureFolder = "奖品图片";

std::filesystem::path PrizePictureFolder(const std::filesystem::path& appDir);
std::filesystem::path PrizePicturePath(const std::filesystem::path& appDir, int tier);

// True when the tier's picture file exists.
bool HasPrizePicture(const std::filesystem::path& appDir, int tier);

// Copies `source` over the tier's picture, replacing it atomically; the folder is made when it is
// missing. Returns false (and leaves the old picture) when any step fails.
bool CopyPrizePicture(const std::filesystem::path& source, const std::filesystem::path& appDir, int tier);

// Deletes the tier's picture; a missing file is no failure. Returns false when a file stays.
bool ClearPrizePicture(const std::filesystem::path& appDir, int tier);

}  // namespace korvani
