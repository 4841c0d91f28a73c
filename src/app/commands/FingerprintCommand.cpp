/*
 * Hashes and counts the participant list of the folder through FingerprintList and prints its
 * path, SHA-256 and entry count.
 */
#include <ostream>

#include "app/CommandLine.h"
#include "app/commands/Commands.h"
#include "draw/EventVerifier.h"
#include "platform/FileIo.h"

namespace korvani {

int RunFingerprintCommand(const CommandCall& call) {
    const std::filesystem::path list = ParticipantListPath(call.FolderWord(0));
    const std::optional<ListFingerprint> fingerprint = FingerprintList(list);
    if (!fingerprint) {
        call.err << "无法读取名单文件：" << PathText(list) << '\n';
        // As in the verify command, 2 means the file could not be read at all.
        return 2;
    }
    call.out << "名单文件：" << PathText(list) << '\n'
             << "SHA-256：" << fingerprint->sha256 << '\n'
             << "名单条数：" << fingerprint->count << '\n';
    return 0;
}

}  // namespace korvani
