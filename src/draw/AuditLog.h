#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "draw/AuditRecord.h"
#include "draw/FileFingerprint.h"

namespace korvani {

struct DrawFacts;

// What the operator is told once the record was found deleted while the program ran (UTF-8).
inline constexpr std::string_view kRecordRestartedNotice =
    "审计记录“抽奖审计记录.jsonl”在程序运行时被删除了，已重新开始记录。之前的记录请从备份中找回"
    "（程序每次退出时都在文件夹“历史抽奖记录”中留一份）。";

// Appends to the audit record in AppDir. Each line is written with its LF in one write and
// fsync'ed before the call returns, so a line that a caller was told is written survives a power
// cut. The chain continues from whatever the file ends with: a line cut off by a crash (which the
// next start cuts off and keeps aside, see SealTornTail, unless it cannot) is closed with an LF and
// chained like any other line, so the checker reports it and checks the rest. A record deleted
// while the program runs starts again with the run's session line, saying so.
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

    // The pending session's facts with the list's SHA-256 taken (waiting for it if need be), for a
    // copy of the record made elsewhere; nothing when the session line is written.
    std::optional<SessionFacts> PendingSessionFacts();
    // The time a line written now carries.
    std::string Timestamp() const;
    // Appends lines built elsewhere and already chained to the record's end (each with its LF), as
    // one durable write; `lastLineHash` is the hash of the last of them. With `sessionIncluded` the
    // pending session line is among them.
    bool AppendBuilt(std::string_view lines, std::string_view lastLineHash, bool sessionIncluded);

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

    // This log has written the record or found it: its lines belong to that record, which starts
    // again with a session line when it is gone.
    bool KeepsRecord() const { return m_sawRecord; }
    // True once after the record was found deleted and started again.
    bool TakeRestarted() { return std::exchange(m_restarted, false); }

private:
    // A session line needs none before it, even when the record is gone.
    bool Append(const std::function<std::string(std::string_view time, std::string_view prev)>& build,
                bool sessionLine = false);
    // The run's session facts again, for the record started anew.
    SessionFacts RestartFacts() const;

    std::filesystem::path m_appDir;
    std::function<std::string()> m_now;
    // The hash of the last line on disk; unknown until the file is first looked at, and again after
    // a failed write.
    std::optional<std::string> m_prev;
    bool m_needsLineEnd = false;
    std::string m_listSha256;
    size_t m_listCount = 0;
    // The run's session line as written, and the winners of the draw lines written since.
    std::optional<SessionFacts> m_sessionFacts;
    size_t m_winnersWritten = 0;
    bool m_sawRecord = false;
    bool m_restarted = false;

    struct PendingSession {
        SessionFacts facts;
        FileFingerprint listFingerprint;
    };
    std::optional<PendingSession> m_pending;
};

}  // namespace korvani
