#include <ostream>

#include "app/CommandLine.h"
#include "app/commands/Commands.h"
#include "draw/EventVerifier.h"

namespace korvani {

int RunVerifyCommand(const CommandCall& call) {
    const EventVerdict verdict = VerifyEvent(call.FolderWord(0));
    for (const std::string& line : verdict.report) call.out << line << '\n';
    if (verdict.ok) return 0;
    return verdict.unusable ? 2 : 1;
}

}  // namespace korvani
