#pragma once

// The few file steps the host files of this folder share, each given once per host
// (FileIo_posix.cpp, FileIo_windows.cpp), so the rest of the file code is written once.

#include <filesystem>

namespace korvani::host {

// Counts one durable step; false when a test has made the disk fail from this step on.
bool CountDurableStep();

// Creates `path` for writing, failing when anything is already there; -1 on failure, with
// `exists` telling a taken name from any other failure.
int CreateExclusive(const std::filesystem::path& path, bool& exists);

// Gives the file open as `fd` the permissions of the regular file at `model`, when there is one.
void KeepFileMode(const std::filesystem::path& model, int fd);

// True when a test holds the file at path locked (BlockFileForTesting); notes the error then.
bool BlockedForTesting(const std::filesystem::path& path);

bool CloseFile(int fd);
bool RemoveFile(const std::filesystem::path& path);

}  // namespace korvani::host
