/*
 * Copies a file through a temporary one beside the target, so that the target changes only by the
 * final rename. The content is synced and both files are closed before that rename; a failure on
 * the way removes the temporary file.
 */
#include "platform/FileCopy.h"

#include <string_view>

#include "platform/FileIo.h"
#include "platform/FileReader.h"
#include "platform/HostFiles.h"

namespace korvani {

namespace {

bool CopyContent(FileReader& from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const std::optional<size_t> n = from.ReadSome(buffer, sizeof buffer);
        if (!n) return false;
        // Zero bytes read means the end of the file; an empty source therefore gives an empty
        // copy.
        if (*n == 0) return true;
        if (!WriteAllBytes(to, std::string_view(buffer, *n))) return false;
    }
}

}  // namespace

bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to) {
    FileReader source;
    if (source.Open(from) != FileReader::OpenResult::Opened) return false;

    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    std::filesystem::path temp;
    const int target = CreateTemporaryBeside(to, temp);
    if (target < 0) return false;

    bool ok = CopyContent(source, target) && SyncDescriptor(target);
    // CloseFile() stands first in the condition so that the descriptor is closed even after a
    // failed copy.
    ok = host::CloseFile(target) && ok;
    // Windows refuses a rename over a file still open, and the source may be the target itself.
    source.Close();
    if (ok) ok = RenamePath(temp, to);
    if (!ok) {
        host::RemoveFile(temp);
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace korvani
