/*
 * Finds the executable's folder through /proc/self/exe, with argv[0] as the fallback.
 */
#include <system_error>

#include "platform/ProgramFolder.h"

namespace korvani {

std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && executable.is_absolute()) return executable.parent_path();
    // A relative argv[0] is resolved against the current folder, which is also the answer when no
    // usable path results.
    const std::filesystem::path named = std::filesystem::absolute(argv0 != nullptr ? argv0 : "", error);
    if (error || !named.has_parent_path()) return std::filesystem::current_path(error);
    return named.parent_path();
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // The words are copied byte for byte, with no conversion.
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace korvani
