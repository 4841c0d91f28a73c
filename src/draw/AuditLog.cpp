/*
 * Keeps a hash chain in an append-only file: each line carries the hash of the line before it.
 * Append does the work for single lines: it finds the chain's end, has a callback build the line,
 * writes it durably and remembers its hash. The session line is held as pending until its list
 * hash is known, and the other append methods flush it first. The hash of the last line is cached
 * in m_prev and dropped after a failed write, which makes the next use read the file's end again.
 */
#include "draw/AuditLog.h"

#include <algorithm>
#include <vector>

#include "draw/DrawCycle.h"
#include "platform/FileIo.h"
#include "platform/FileReader.h"

namespace korvani {

namespace {

// What a new line needs to know about the file's end: the hash to carry as "prev", and whether an
// LF must be written first.
struct RecordTail {
    std::string prev;
    bool needsLineEnd = false;
};

// The hash of the file's last line (without its LF) and whether that line lacks its LF. Reads
// backwards from the end to the line's start and hashes forwards, so a huge file costs one line.
std::optional<RecordTail> ReadTail(const std::filesystem::path& path) {
    FileReader file;
    // A missing file starts a new chain, while one that cannot be opened is an error. Treating
    // both alike would start a second chain inside an existing record.
    switch (file.Open(path)) {
        case FileReader::OpenResult::Missing:
            return RecordTail{std::string(kFirstPrev), false};
        case FileReader::OpenResult::Refused:
            return std::nullopt;
        case FileReader::OpenResult::Opened:
            break;
    }
    const uint64_t size = file.Size();
    if (size == 0) return RecordTail{std::string(kFirstPrev), false};
    RecordTail tail;
    char last = 0;
    if (!file.ReadAt(size - 1, &last, 1)) return std::nullopt;
    tail.needsLineEnd = last != '\n';
    // The closing LF is not part of the hashed line, just as Append hashes a line before adding
    // its LF.
    const uint64_t lineEnd = tail.needsLineEnd ? size : size - 1;

    constexpr uint64_t kChunk = 64 * 1024;
    std::vector<char> buffer(static_cast<size_t>(kChunk));
    uint64_t lineStart = 0;
    // Steps back one chunk at a time until an LF turns up. For a single line of 150000 bytes the
    // chunks start at 84464, 18928 and 0; with no LF found, lineStart stays 0 and the whole file
    // is the line.
    for (uint64_t to = lineEnd; to > 0;) {
        const uint64_t from = to > kChunk ? to - kChunk : 0;
        if (!file.ReadAt(from, buffer.data(), static_cast<size_t>(to - from))) return std::nullopt;
        const std::string_view chunk(buffer.data(), static_cast<size_t>(to - from));
        const size_t lf = chunk.rfind('\n');
        if (lf != std::string_view::npos) {
            lineStart = from + lf + 1;
            break;
        }
        to = from;
    }
    Sha256 hash;
    // SHA-256 needs the bytes in order, so the line is read again from its start, reusing the same
    // buffer.
    for (uint64_t at = lineStart; at < lineEnd;) {
        const uint64_t n = std::min(kChunk, lineEnd - at);
        if (!file.ReadAt(at, buffer.data(), static_cast<size_t>(n))) return std::nullopt;
        hash.Update({buffer.data(), static_cast<size_t>(n)});
        at += n;
    }
    tail.prev = hash.FinishHex();
    return tail;
}

}  // namespace

AuditLog::AuditLog(std::filesystem::path appDir) : m_appDir(std::move(appDir)) {}

// The cached hash belongs to the record in the old folder, so it is dropped. Clearing m_sawRecord
// keeps a folder without a record from being taken for one whose record was deleted.
void AuditLog::SetAppDir(std::filesystem::path appDir) {
    m_appDir = std::move(appDir);
    m_prev.reset();
    m_sawRecord = false;
}

std::filesystem::path AuditLog::RecordPath(const std::filesystem::path& appDir) {
    return appDir / PathFromText(kAuditRecordFileName);
}

void AuditLog::SetTimeSource(std::function<std::string()> now) {
    m_now = std::move(now);
}

// Writes nothing yet, and replaces a session that is still pending.
void AuditLog::BeginSession(SessionFacts facts, FileFingerprint listFingerprint) {
    m_pending = PendingSession{std::move(facts), std::move(listFingerprint)};
}

bool AuditLog::SessionReady() const {
    return m_pending && m_pending->listFingerprint.Ready();
}

bool AuditLog::FlushSession() {
    if (!m_pending) return true;
    if (m_pending->facts.listSha256.empty())
        m_pending->facts.listSha256 = m_pending->listFingerprint.Get().value_or(std::string());
    // Set before the write, so ListSha256 already answers when the append fails and the session
    // stays pending.
    m_listSha256 = m_pending->facts.listSha256;
    if (!AppendSession(m_pending->facts)) return false;  // kept, and tried again before the next line
    m_pending.reset();
    return true;
}

std::optional<SessionFacts> AuditLog::PendingSessionFacts() {
    // A record deleted while the program ran starts again with the run's session, as Append does.
    if (!m_pending && m_sawRecord && m_sessionFacts && !PathExists(RecordPath(m_appDir)))
        return RestartFacts();
    if (!m_pending) return std::nullopt;
    // The hash is stored in the pending facts themselves, so a later FlushSession writes the same
    // value that the copy received.
    if (m_pending->facts.listSha256.empty())
        m_pending->facts.listSha256 = m_pending->listFingerprint.Get().value_or(std::string());
    m_listSha256 = m_pending->facts.listSha256;
    return m_pending->facts;
}

std::string AuditLog::Timestamp() const {
    return m_now ? m_now() : LocalTimestamp();
}

// The caller must have chained the first line to the value HeadSha256 gives. It is called again
// here to make sure that the record can be read and that m_needsLineEnd is loaded.
bool AuditLog::AppendBuilt(std::string_view lines, std::string_view lastLineHash, bool sessionIncluded) {
    const std::optional<std::string> head = HeadSha256();
    if (!head) return false;
    std::string bytes;
    // HeadSha256 returns early for a missing file and leaves m_needsLineEnd as it was. The
    // existence test keeps a new record from starting with an empty line.
    if (m_needsLineEnd && PathExists(RecordPath(m_appDir))) bytes.push_back('\n');
    bytes.append(lines);
    if (!AppendFileDurable(RecordPath(m_appDir), bytes)) {
        m_prev.reset();
        return false;
    }
    m_prev = std::string(lastLineHash);
    m_needsLineEnd = false;
    // A session line among the lines while none is pending can only be the restarted one from
    // RestartFacts. This must be tested before m_pending is cleared below.
    if (sessionIncluded && !m_pending && m_sessionFacts) m_restarted = true;
    m_sawRecord = true;
    if (sessionIncluded && m_pending) m_sessionFacts = m_pending->facts;
    if (sessionIncluded) m_pending.reset();
    return true;
}

bool AuditLog::AppendSession(const SessionFacts& facts) {
    if (!Append([&](std::string_view time,
                    std::string_view prev) { return SessionRecordLine(facts, time, prev); },
                true))
        return false;
    // Kept only after a successful write, as the base for RestartFacts if the record disappears
    // later.
    m_sessionFacts = facts;
    m_listSha256 = facts.listSha256;
    m_listCount = facts.listCount;
    return true;
}

// Every line after the session's waits for the session line: a line with no session before it
// could not be checked.
bool AuditLog::AppendDraw(const DrawFacts& facts) {
    if (!FlushSession() || !Append([&](std::string_view time, std::string_view prev) {
            return DrawRecordLine(facts, time, prev);
        }))
        return false;
    // Counted only once the line is on disk; RestartFacts adds this total to winnersBefore.
    m_winnersWritten += facts.winners.size();
    return true;
}

bool AuditLog::AppendForfeit(std::string_view gbkText, std::string_view resultsSha256) {
    return FlushSession() && Append([&](std::string_view time, std::string_view prev) {
               return ForfeitRecordLine(gbkText, resultsSha256, time, prev);
           });
}

bool AuditLog::AppendList(std::string_view listSha256, size_t listCount) {
    if (!FlushSession() || !Append([&](std::string_view time, std::string_view prev) {
            return ListRecordLine(listSha256, listCount, time, prev);
        }))
        return false;
    // A restarted session line must name the list now in use, not the one the run began with.
    m_listSha256 = listSha256;
    m_listCount = listCount;
    return true;
}

std::optional<std::string> AuditLog::RecordClosedByReset() {
    FlushSession();
    const std::filesystem::path path = RecordPath(m_appDir);
    if (!PathExists(path)) return std::string();
    // Works on a copy in memory, and neither m_prev nor the file is changed by the reset line
    // added here.
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    if (bytes->empty()) return bytes;
    if (bytes->back() != '\n') bytes->push_back('\n');
    // The hash of the last line, without its LF.
    const size_t lastStart = bytes->rfind('\n', bytes->size() - 2);
    // The search starts before the final LF. For "a\nbb\n" it finds the LF at 1, so the last line
    // starts at 2 and is 2 bytes long.
    const size_t from = lastStart == std::string::npos ? 0 : lastStart + 1;
    const std::string prev = Sha256Hex(std::string_view(*bytes).substr(from, bytes->size() - 1 - from));
    bytes->append(ResetRecordLine(m_now ? m_now() : LocalTimestamp(), prev));
    bytes->push_back('\n');
    return bytes;
}

bool AuditLog::AppendReset() {
    return FlushSession() &&
           Append([&](std::string_view time, std::string_view prev) { return ResetRecordLine(time, prev); });
}

// The file's existence is checked on each call, even with a cached hash, so a deleted record gives
// the starting value at once.
std::optional<std::string> AuditLog::HeadSha256() {
    const std::filesystem::path path = RecordPath(m_appDir);
    if (!PathExists(path)) return std::string(kFirstPrev);
    if (!m_prev) {
        const std::optional<RecordTail> tail = ReadTail(path);
        if (!tail) return std::nullopt;
        m_prev = tail->prev;
        m_needsLineEnd = tail->needsLineEnd;
    }
    return m_prev;
}

// Needs m_sessionFacts to be set, which callers test first. Facts about the earlier start, such as
// the sealed tail, are cleared because they do not describe the new file.
SessionFacts AuditLog::RestartFacts() const {
    SessionFacts facts = *m_sessionFacts;
    facts.listSha256 = m_listSha256;
    facts.listCount = m_listCount;
    facts.unsavedPrevious = false;
    facts.sealedTail.reset();
    facts.recordRestarted = true;
    // A run that continued from 40 progress lines and has since written 3 winners gives 43. A run
    // that did not continue gives 3.
    facts.winnersBefore =
        (facts.resume == ResumeChoice::Continued ? facts.progressLines : 0) + m_winnersWritten;
    return facts;
}

// The callback gets the time and the previous hash and returns one line without its LF. It is
// called only when the chain's end is known.
bool AuditLog::Append(const std::function<std::string(std::string_view, std::string_view)>& build,
                      bool sessionLine) {
    const std::filesystem::path path = RecordPath(m_appDir);
    const bool existed = PathExists(path);
    // A record gone while this run writes it (a reset's removal ends the run) starts a new chain,
    // with the run's session line first so that the chain can be checked from its start.
    if (!existed) {
        m_prev = std::string(kFirstPrev);
        m_needsLineEnd = false;
        // Passing true for the session line stops this branch from calling itself again. Once that
        // line is written the file exists, so the second call appends the caller's line with the
        // session's hash as its "prev".
        if (m_sawRecord && !sessionLine && m_sessionFacts) {
            const SessionFacts facts = RestartFacts();
            if (!Append([&](std::string_view time,
                            std::string_view prev) { return SessionRecordLine(facts, time, prev); },
                        true))
                return false;
            m_restarted = true;
            return Append(build);
        }
    } else if (IsRegularFile(path)) {
        // Noted even before this run writes a line, so that a later disappearance counts as a
        // deletion.
        m_sawRecord = true;
    }
    if (!m_prev) {
        const std::optional<RecordTail> tail = ReadTail(path);
        if (!tail) return false;
        m_prev = tail->prev;
        m_needsLineEnd = tail->needsLineEnd;
    }
    const std::string line = build(m_now ? m_now() : LocalTimestamp(), *m_prev);
    // The LF that closes a cut-off line goes into the same write as the new line, so the two
    // cannot be appended by separate calls.
    std::string bytes;
    bytes.reserve(line.size() + 2);
    if (m_needsLineEnd) bytes.push_back('\n');
    bytes.append(line);
    bytes.push_back('\n');

    const bool ok = AppendFileDurable(path, bytes);
    if (!ok) {
        // What reached the file is unknown: look at its end again before the next line.
        m_prev.reset();
        return false;
    }
    m_prev = Sha256Hex(line);
    m_needsLineEnd = false;
    m_sawRecord = true;
    return true;
}

}  // namespace korvani
