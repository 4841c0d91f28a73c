#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvani {

// The folder of the running executable: where the program keeps every file of the event, and the
// folder the command line uses when none is named. `argv0` is only used when the system cannot say
// where the executable is.
std::filesystem::path ProgramFolder(const char* argv0);

// The program's command line as UTF-8 words, argv[0] first, whatever the system's code page; text
// the program writes to a console reads as UTF-8 there.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace korvani
