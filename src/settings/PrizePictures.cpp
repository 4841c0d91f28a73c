/*
 * Keeps one picture file per tier under the application folder. Checking, copying and clearing all
 * build the path through PrizePicturePath, so they agree on the file; the tier number goes into
 * the name without a range check.
 */
#include "settings/PrizePictures.h"

#include <string>
#include <system_error>

#include "platform/FileCopy.h"
#include "platform/FileIo.h"

namespace korvani {

std::filesystem::path PrizePictureFolder(const std::filesystem::path& appDir) {
    return appDir / PathFromText(kPrizePictureFolder);
}

std::filesystem::path PrizePicturePath(const std::filesystem::path& appDir, int tier) {
    return PrizePictureFolder(appDir) / (std::to_string(tier) + ".jpg");
}

bool HasPrizePicture(const std::filesystem::path& appDir, int tier) {
    return IsRegularFile(PrizePicturePath(appDir, tier));
}

bool CopyPrizePicture(const std::filesystem::path& source, const std::filesystem::path& appDir, int tier) {
    const std::filesystem::path target = PrizePicturePath(appDir, tier);
    std::error_code error;
    // An error here is ignored: without the folder the copy fails too, and its result is returned.
    std::filesystem::create_directories(target.parent_path(), error);
    return CopyFileAtomic(source, target);
}

bool ClearPrizePicture(const std::filesystem::path& appDir, int tier) {
    const std::filesystem::path target = PrizePicturePath(appDir, tier);
    std::error_code error;
    // A link itself is examined, not its target, so one whose target is gone still counts and is
    // removed.
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, error);
    if (!std::filesystem::exists(status)) return true;
    // A folder of that name is not a picture of ours; leave it.
    if (std::filesystem::is_directory(status)) return false;
    return std::filesystem::remove(target, error);
}

}  // namespace korvani
