#pragma once

// What the crash tests share: ending a run at its n-th durable step (in CrashChild.h), and a folder
// on memory-backed storage where hundreds of runs with every sync stay quick.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CrashChild.h"
#include "platform/FileIo.h"

namespace korvani {

// A folder of the running test's own, named with `prefix`, on memory-backed storage where there is
// one. A child run is given the folder: it never names its own.
inline std::filesystem::path CrashTestFolder(const std::string& prefix) {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    return base / (prefix + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace korvani
