#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/IniFile.h"
#include "config/ResetTemplate.h"
#include "config/SettingsModel.h"
#include "draw/AuditLog.h"
#include "draw/DrawCycle.h"
#include "draw/DrawMessage.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/FileFingerprint.h"
#include "draw/ListImport.h"
#include "draw/ParticipantPool.h"
#include "draw/ResetFiles.h"
#include "draw/Shutdown.h"
#include "platform/FileIo.h"
#include "platform/LocalTime.h"

namespace korvani {

class Clock;

// What an operation could not bring to disk. Texts are UTF-8 and name the cause and the file.
struct SaveProblem {
    std::string message;
};

// A draw's outcome as the window shows it: the frame, and for the final selection whether its
// winners are on disk. The winners are saved before the outcome is returned, so a window shows
// nothing as drawn that is not on disk, or it shows the unsaved mark with the problem.
struct EventFrame {
    FrameOutcome frame;
    std::optional<SaveProblem> unsaved;
};

struct ForfeitResult {
    // Refused before anything changed (no tier, nobody drawn, a running draw, a slip, an unsaved
    // earlier operation).
    std::optional<std::string> refusal;
    // Booked: the progress label's new text (GBK).
    std::string progressText;
    // Booked but not on disk.
    std::optional<SaveProblem> unsaved;
};

struct ImportResult {
    ImportResult(bool done = false, std::string text = {}) : imported(done), message(std::move(text)) {}
    bool imported = false;
    std::string message;  // UTF-8: what was done, or why nothing was
    // The record names a list that could not be put in place, and the line that takes it back
    // could not be written either: the record owes the old list's SHA-256 and count.
    std::optional<std::pair<std::string, size_t>> owedListLine;
};

struct ResetResult {
    bool done = false;    // the installation is fresh: restart the program
    std::string message;  // UTF-8, when refused or failed
};

struct CloseResult {
    // Every winner is on disk (in the program's folder).
    bool saved = true;
    std::optional<SaveProblem> unsaved;
    // The results could not be copied into 历史抽奖记录 (UTF-8); they stay in the program's folder.
    std::optional<std::string> archiveProblem;
};

// The event: the settings file and model, the participant pool, the draw state and cycle, the
// results, progress and counts, and the audit record. Every operation that changes the event is a
// method here and keeps one order: the record line is on disk first, then the files are committed
// together, and only then does the caller show anything as done. An operation whose files cannot
// be written keeps its outcome in memory (the window marks it) and leaves the files as they were;
// the record then agrees with the files again once the save succeeds, or the next run's session
// line says that the last line never reached them.
//
// At most one operation is ever unsaved: a further operation first retries the save and is
// refused while it still fails, so the record never runs more than one line ahead of the files.
class Event {
public:
    Event(std::filesystem::path appDir, const Clock& clock);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    const std::filesystem::path& AppDir() const { return m_appDir; }
    IniFile& Config() { return m_config; }
    const IniFile& Config() const { return m_config; }
    SettingsModel& Settings() { return m_settings; }
    const SettingsModel& Settings() const { return m_settings; }
    ParticipantPool& Pool() { return m_pool; }
    const ParticipantPool& Pool() const { return m_pool; }
    DrawState& State() { return m_state; }
    const DrawRecords& Records() const { return m_records; }
    DrawCycle& Cycle() { return m_cycle; }
    AuditLog& Audit() { return m_audit; }
    // The local date and time that names archives; the host's clock when unset.
    void SetLocalTime(std::function<LocalDateTime()> localTime) { m_localTime = std::move(localTime); }

    // --- Start-up, in this order ---
    // Finishes or discards a commit a crash interrupted, and finds whether the record's last line
    // reached the files. Before anything reads the files. When a committed save still cannot be
    // finished (a file locked by another program, a full disk), the files do not agree: nothing may
    // read them or draw until it is; the message (UTF-8) names the file and what frees it, and the
    // start-up calls this again once the operator has.
    [[nodiscard]] std::optional<std::string> RecoverFiles();
    // Said at start-up while winners of this event wait in a copy saved elsewhere (UTF-8).
    const std::optional<std::string>& SavedElsewhereReminder() const { return m_savedElsewhere; }
    // Whether the program's folder takes new files; nothing when it does, else the message.
    std::optional<std::string> FolderProblem() const;
    void LoadSettings();
    // The entries a load leaves out of the pool: the designated winners, unless repeats are allowed.
    std::vector<std::string> PoolExclusions() const;
    bool CanResume() const;
    // Continues the last event (true) or starts afresh, then begins the run's session line, which
    // is written once the list's fingerprint is known (FlushSession) or before the first other
    // line. A message (UTF-8) when the earlier results could not be kept where they belong.
    std::optional<std::string> Resume(bool continueEarlier, FileFingerprint listFingerprint);
    bool SessionReady() const { return m_audit.SessionReady(); }
    void StartFingerprint() { m_audit.StartFingerprint(); }
    bool FlushSession();

    // --- The draw ---
    // A draw that asks for more winners than the pool holds rolls all the same, its message
    // saying how many it can give.
    StartOutcome StartDraw(std::string_view chooserText);
    EventFrame NextFrame(std::string_view chooserText);
    void StopDraw() { m_cycle.Stop(); }
    DrawPhase FinishCelebration() { return m_cycle.FinishCelebration(); }
    // Entries roll, the winners are being drawn or the Stop button is armed.
    bool DrawRunning() const;

    // --- The outcome ---
    std::optional<std::string> ForfeitRefusal(std::string_view chooserText) const;
    ForfeitResult Forfeit(std::string_view chooserText, std::string_view typedGbk);
    // 导出中奖结果: brings 抽奖结果.txt up to date with the results (with the progress and counts,
    // so the three agree). The problem when it could not.
    std::optional<SaveProblem> WriteResultsFile();

    // --- Between events ---
    // Why a new participant list may not be imported now (UTF-8), or nothing.
    std::optional<std::string> ImportRefusal() const;
    // Puts a new participant list in place and into the pool; the record names the new list first.
    ImportResult ImportList(const ImportedList& list);
    // Stores settings, all in one write of peizhi.a.
    std::optional<SaveProblem> SaveSettings(const std::vector<IniFile::Setting>& settings);
    ResetResult Reset(const ResetFields& fields);

    // --- Unsaved outcomes ---
    // Winners booked and shown but not on disk yet (0 when everything is saved).
    size_t UnsavedWinners() const { return m_pending ? m_pending->winners : 0; }
    bool HasUnsaved() const { return m_pending.has_value(); }
    // The unsaved outcome is in the record and its files' new bytes in a pending commit beside
    // them: a later start finishes it once the files can be written, so nothing is lost by ending.
    bool UnsavedKeptForNextStart() const { return m_pending && m_pending->journaled; }
    const std::optional<SaveProblem>& LastProblem() const { return m_problem; }
    // Tries the owed save again; nothing when everything is now on disk.
    std::optional<SaveProblem> RetrySave();
    // When the program's own folder will not take the winners: writes the whole event into
    // `folder` (a USB stick), created when missing: the results, the progress, the configuration with
    // the counts, the participant list (or, when it cannot be copied, its fingerprint) and the
    // record with every line still owed and a line saying where the copy went. The program started
    // there continues where the hall stopped, and --verify checks it. The same lines are offered to
    // the program's own record, so a later start there reminds the operator of the copy. The
    // problem when the copy could not be made.
    std::optional<SaveProblem> SaveCopyInto(const std::filesystem::path& folder);

    // --- The codes the hall is shown ---
    // The short check code of the record's newest line as it stands on disk ("3fa2 91c0 7be1"): the
    // code `--verify --head` accepts for the record's end. Empty when the record cannot be read.
    std::string HeadCheckCode();
    // The short code of the participant list this run draws on; empty until its fingerprint is
    // known.
    std::string ListCheckCode() const;
    // This run has written a draw or a forfeit into the record.
    bool OutcomeRecorded() const { return m_outcomeRecorded; }
    // What the operator is told, once, after the record was found deleted while the program ran and
    // was started again (UTF-8); nothing otherwise.
    std::optional<std::string> TakeRecordNotice() {
        if (!m_audit.TakeRestarted()) return std::nullopt;
        return std::string(kRecordRestartedNotice);
    }

    // --- The end ---
    // Saves the places and options, then the progress, and archives the results and the record.
    void SaveClosing(const ClosingSettings& settings);
    CloseResult Close();

private:
    struct PendingSave {
        std::optional<DrawFacts> drawLine;                       // a draw's record line still to write
        std::optional<std::string> forfeitLine;                  // a forfeit's record text still to write
        std::string forfeitSha;                                  // the results' SHA-256 its line names
        std::optional<std::pair<std::string, size_t>> listLine;  // the list the record must name again
        bool files = true;                                       // the joint commit is still owed
        bool journaled = false;  // the commit stands in a journal and only a locked file holds it back
        size_t winners = 0;
    };

    LocalDateTime Now() const;
    std::string ResultsSha() const;
    // Writes what is owed: the record line, then the files. Nothing when all is on disk.
    std::optional<SaveProblem> SavePending();
    SaveProblem ProblemFor(std::string_view file) const;
    std::vector<std::string> ExcludedEntries() const;

    std::filesystem::path m_appDir;
    const Clock& m_clock;
    IniFile m_config;
    SettingsModel m_settings;
    ParticipantPool m_pool;
    DrawState m_state;
    DrawRecords m_records;
    DrawCycle m_cycle;
    AuditLog m_audit;
    std::function<LocalDateTime()> m_localTime;

    std::optional<PendingSave> m_pending;
    std::optional<SaveProblem> m_problem;
    // The record's last line never reached the files (found at start-up).
    bool m_unsavedPrevious = false;
    // The torn line start-up cut from the record's end, for the session line to name.
    std::optional<SealedTail> m_sealedTail;
    std::optional<std::string> m_savedElsewhere;
    bool m_outcomeRecorded = false;
    // The text of the message a Start hands back, kept while the window shows it.
    std::string m_startNotice;
};

// Why a file could not be written, in the operator's words (UTF-8): the disk is full, no write
// access, or simply that it could not be written, naming the file.
std::string DescribeFileError(FileError error, std::string_view file);

// What is said to the operator of files a pending save cannot finish (UTF-8): which file is held,
// and what frees it.
std::string DescribeHeldFiles(FileError cause, const std::vector<std::string>& files);

// Whether the record's last line (a draw or a forfeit) names results that 抽奖结果.txt does not
// hold: the run that wrote it ended before it saved them. Lines that only say where a copy of the
// event went are passed over.
bool RecordRunsAheadOfFiles(const std::filesystem::path& appDir);

// Where the record says winners of this event were saved when the program's folder would not take
// them, when 抽奖结果.txt does not hold them yet (the copy was not brought back). UTF-8.
std::optional<std::string> CopyNotBroughtBack(const std::filesystem::path& appDir);

// Puts a new participant list in place, as the window's import and the command line do. An empty
// list and one past the pool's limit are refused. The record (when the folder has one) names the new
// list first, then the old list is kept as the backup and the new one written. `listCount`: the
// entries the loader takes from it.
ImportResult WriteParticipantListRecorded(const std::filesystem::path& appDir, AuditLog& audit,
                                          const ImportedList& list, size_t listCount);

}  // namespace korvani
