#pragma once

// What the crash tests share: ending a run at its n-th durable step, and a folder on
// memory-backed storage where hundreds of runs with every sync stay quick.

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/FileIo.h"

namespace korvani {

#if !defined(_WIN32)
// Runs `body` in a child process that ends at its n-th durable step; false when it did not.
inline bool KilledAt(uint64_t n, const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        CrashAtDurableStepForTesting(n);
        body();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == kCrashExitCode;
}
#endif

// A folder of the running test's own, named with `prefix`, on memory-backed storage where there is one.
inline std::filesystem::path CrashTestFolder(const std::string& prefix) {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    return base / (prefix + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace korvani
