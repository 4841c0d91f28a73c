#include <ostream>

#include "app/CommandLine.h"
#include "app/commands/Commands.h"
#include "draw/CheckCode.h"
#include "draw/EventVerifier.h"

namespace korvani {

int RunVerifyCommand(const CommandCall& call) {
    VerifyOptions options;
    if (const std::string* head = call.Value(kHeadOption)) {
        options.head = ParseCheckCode(*head);
        if (!options.head) {
            // "--head 3fa2 91c0 7be1" without quotes leaves the later groups as words of their own.
            return call.Refuse(
                "--head 后面应当是12位十六进制的校验码（如“3fa2 91c0 7be1”；中间有空格时要加引号："
                "--head \"3fa2 91c0 7be1\"，或不带空格：--head 3fa291c07be1）：" +
                *head);
        }
    }
    // A long record is reported while it is read, not held until the end.
    options.print = [&call](const std::string& line) { call.out << line << '\n'; };
    const EventVerdict verdict = VerifyEvent(call.FolderWord(0), options);
    if (verdict.ok) return 0;
    return verdict.unusable ? 2 : 1;
}

}  // namespace korvani
