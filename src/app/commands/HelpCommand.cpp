/*
 * Prints the usage text to the call's output and returns 0.
 */
#include <ostream>

#include "app/CommandLine.h"
#include "app/commands/Commands.h"

namespace korvani {

int RunHelpCommand(const CommandCall& call) {
    call.out << CommandLineUsage();
    return 0;
}

}  // namespace korvani
