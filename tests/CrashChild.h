#pragma once

// Ending a run at its n-th durable step in a child process. The child runs one of the bodies
// registered here by name, over a folder and a number it is given, so it needs nothing of the
// parent's memory: on Linux the child is a fork, on Windows the test program started again.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvani {

using CrashBody = std::function<void(const std::filesystem::path& folder, int arg)>;

// Registers `body` under `name` while the program starts (one static object per body).
class CrashBodyRegistration {
public:
    CrashBodyRegistration(std::string name, CrashBody body);
};

// Runs the body named `body` over (folder, arg) in a child process that ends at its n-th durable
// step. Returns the child's exit code: kCrashExitCode when it was ended there, 0 when the body
// finished first, anything else (or -1) when the child could not run the body.
int CrashChildExitCode(uint64_t n, std::string_view body, const std::filesystem::path& folder, int arg = 0);

// True when the child ended at its n-th durable step.
bool KilledAt(uint64_t n, std::string_view body, const std::filesystem::path& folder, int arg = 0);

// For the test program's main: when its arguments ask for a child run, runs it and gives the exit
// code; otherwise nothing.
std::optional<int> RunAsCrashChild(int argc, char** argv);

}  // namespace korvani
