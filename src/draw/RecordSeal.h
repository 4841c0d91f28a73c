#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "draw/AuditRecord.h"

namespace korvani {

// Start-up, before anything appends to the record: a line cut off at its end (the half-written
// bytes a power cut or a crash leaves after the last LF) is kept in kTornLinesFileName beside it,
// after the entries already there, and made durable; then the record is cut back to its last whole
// line, durably. A kill at any step leaves what the next start finishes the same way. Returns the
// torn line this run's session line names: cut off now, or cut off by a run that ended before its
// session line could name it. When its bytes cannot be kept aside or the record cannot be cut, the
// line stays; the record then goes on after it (see AuditLog) and the checker reports it.
[[nodiscard]] std::optional<SealedTail> SealTornTail(const std::filesystem::path& appDir);

std::filesystem::path TornLinesPath(const std::filesystem::path& appDir);

// What the checker says of the record's own gaps (UTF-8). A torn line cut off before the session
// line on `sessionLine`: it never belonged to a draw shown as saved, since the files are written
// only once a line is on disk.
std::string SealedTailReport(size_t sessionLine, std::optional<uint64_t> bytes);
// The record started again after it was deleted while the program ran, when the event had
// `winnersBefore` winners (unknown when not given).
std::string RestartedFinding(std::optional<uint64_t> winnersBefore);

}  // namespace korvani
