#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvani {

// Whole-file access. Paths are native paths (UTF-8 on Linux); contents are raw bytes.

// The file's bytes, or nothing when it is missing, a folder, or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file with `bytes` atomically: a temporary file in the same folder is written,
// flushed, fsync'ed and renamed over the target, so a crash or power cut leaves either the old
// file or the new one, never half of one. Returns false when any step fails; the old file is
// then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// True when a regular file (or a link to one) exists at path.
bool IsRegularFile(const std::filesystem::path& path);

// True when anything (file or folder) exists at path.
bool PathExists(const std::filesystem::path& path);

}  // namespace korvani
