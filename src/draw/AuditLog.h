#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "draw/AuditRecord.h"
#include "draw/FileFingerprint.h"

namespace korvani {

struct DrawFacts;

// Appends to the audit record in AppDir. Each line is written with its LF in one write and
// fsync'ed before the call returns, so a line that a caller was told is written survives a power
// cut. The chain continues from whatever the file ends with: a line cut off by a crash is closed
// with an LF and chained like any other line, so the checker reports it and checks the rest.
class AuditLog {
public:
    explicit AuditLog(std::filesystem::path appDir = {});
    AuditLog(const AuditLog&) = delete;
    AuditLog& operator=(const AuditLog&) = delete;

    void SetAppDir(std::filesystem::path appDir);
    static std::filesystem::path RecordPath(const std::filesystem::path& appDir);
    // The source of the "time" field (tests give a fixed one); local time now when unset.
    void SetTimeSource(std::function<std::string()> now);

    // The session line waits for the list's SHA-256, which is taken off the window's thread: it is
    // written by FlushSession, or before the first other line, whichever comes first.
    void BeginSession(SessionFacts facts, FileFingerprint listFingerprint);
    bool SessionPending() const { return m_pending.has_value(); }
    // Starts taking the pending session's fingerprint on its own thread.
    void StartFingerprint() {
        if (m_pending) m_pending->listFingerprint.Start();
    }
    // True when the pending session line could be written now without waiting.
    bool SessionReady() const;
    // Writes the pending session line (taking the fingerprint now if it is not ready). True when
    // nothing was pending.
    bool FlushSession();

    // Each returns false when the line (or the pending session before it) could not be written.
    bool AppendSession(const SessionFacts& facts);
    bool AppendDraw(const DrawFacts& facts);
    bool AppendForfeit(std::string_view gbkText, std::string_view resultsSha256 = {});
    bool AppendList(std::string_view listSha256, size_t listCount);
    bool AppendReset();

    // The chain hash of the record's newest line: the "prev" the next line will carry (64 zeros for
    // a missing or empty record). ShortCheckCode of it is the code to show and publish for the
    // record's end. Nothing when the record cannot be read.
    std::optional<std::string> HeadSha256();
    // The SHA-256 of the participant list the record last named (the session's list, or one an
    // import put in place); empty until the session's fingerprint is known.
    const std::string& ListSha256() const { return m_listSha256; }

    // The record as it stands with a reset line after it, for the archive of an event that ends in
    // a reset: the live record itself is removed with the event's files, so the line never needs to
    // be appended to it (a reset that fails leaves no trace in the record). Nothing when the record
    // cannot be read; an empty string when there is none.
    std::optional<std::string> RecordClosedByReset();

private:
    bool Append(const std::function<std::string(std::string_view time, std::string_view prev)>& build);

    std::filesystem::path m_appDir;
    std::function<std::string()> m_now;
    // The hash of the last line on disk; unknown until the file is first looked at, and again after
    // a failed write.
    std::optional<std::string> m_prev;
    bool m_needsLineEnd = false;
    std::string m_listSha256;

    struct PendingSession {
        SessionFacts facts;
        FileFingerprint listFingerprint;
    };
    std::optional<PendingSession> m_pending;
};

}  // namespace korvani
