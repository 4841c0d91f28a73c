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
    // reached the files. Before anything reads the files.
    void RecoverFiles();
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
    const std::optional<SaveProblem>& LastProblem() const { return m_problem; }
    // Tries the owed save again; nothing when everything is now on disk.
    std::optional<SaveProblem> RetrySave();
    // Writes the results, the progress and the record into another folder (a USB stick) when the
    // program's own folder will not take them. False with the problem when that fails too.
    std::optional<SaveProblem> SaveCopyInto(const std::filesystem::path& folder) const;

    // --- The codes the hall is shown ---
    // The short check code of the record's newest line as it stands on disk ("3fa2 91c0 7be1"): the
    // code `--verify --head` accepts for the record's end. Empty when the record cannot be read.
    std::string HeadCheckCode();
    // The short code of the participant list this run draws on; empty until its fingerprint is
    // known.
    std::string ListCheckCode() const;
    // This run has written a draw or a forfeit into the record.
    bool OutcomeRecorded() const { return m_outcomeRecorded; }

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
    bool m_outcomeRecorded = false;
    // The text of the message a Start hands back, kept while the window shows it.
    std::string m_startNotice;
};

// Why a file could not be written, in the operator's words (UTF-8): the disk is full, no write
// access, or simply that it could not be written, naming the file.
std::string DescribeFileError(FileError error, std::string_view file);

// Whether the record's last line (a draw or a forfeit) names results that 抽奖结果.txt does not
// hold: the run that wrote it ended before it saved them.
bool RecordRunsAheadOfFiles(const std::filesystem::path& appDir);

// Puts a new participant list in place, as the window's import and the command line do. An empty
// list and one past the pool's limit are refused. The record (when the folder has one) names the new
// list first, then the old list is kept as the backup and the new one written. `listCount`: the
// entries the loader takes from it.
ImportResult WriteParticipantListRecorded(const std::filesystem::path& appDir, AuditLog& audit,
                                          const ImportedList& list, size_t listCount);

}  // namespace korvani
