#pragma once

#include <filesystem>

namespace korvani {

// The folder of the running executable: where the program keeps every file of the event, and the
// folder the command line uses when none is named. `argv0` is only used when the system cannot say
// where the executable is.
std::filesystem::path ProgramFolder(const char* argv0);

}  // namespace korvani
