#pragma once

#include <filesystem>

namespace korvani {

// Copies `from` over `to` in slices, so a file of any size costs little memory. The copy is
// written to a temporary file beside `to`, flushed, fsync'ed and renamed over it: `to` holds the
// old bytes or the whole new ones, never a part. Copying a file onto itself leaves it as it is.
// Returns false when `from` is not a readable regular file or any step fails; `to` is then
// untouched.
bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace korvani
