/*
 * Turns font sizes into label heights, gives an alignment its stored digit and replaces the
 * contents of an existing title file.
 */
#include "config/StageAppearance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/FileIo.h"

namespace korvani {

namespace {

int32_t FloorToInt(double value) {
    // Casting NaN or an out-of-range double to int32_t is undefined, hence this test and the
    // clamp.
    if (!std::isfinite(value)) return 0;
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::floor(value), kMin, kMax));
}

}  // namespace

int32_t TitleHeight(double points) {
    return FloorToInt(points * 1.8);
}

int32_t WinnerLineHeight(double points, int32_t drawBatch) {
    // The height of one line is floored before multiplying: 10.3 points and 3 winners give 20 x 3
    // = 60, not 61.
    return FloorToInt(static_cast<double>(FloorToInt(points * 2)) * drawBatch);
}

std::string AlignmentText(TextAlign align) {
    return std::to_string(static_cast<int>(align));
}

bool RewriteTitleFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, error)) {
        // canonical fails on a dangling link, so nothing is created where it points.
        target = std::filesystem::canonical(file, error);
        if (error) return false;
    }
    // The file is opened for reading and writing in place: one that is missing or read-only stays
    // as it is.
    if (!IsRegularFile(target) || !CanReadAndWrite(target)) return false;
    return WriteFileAtomic(target, bytes);
}

}  // namespace korvani
