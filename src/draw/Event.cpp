/*
 * Carries one event from start-up recovery to closing, and keeps memory, the audit record and the
 * draw's files in step. A drawn batch or a forfeit changes memory first, is parked in m_pending,
 * and SavePending then writes its record line and after that the files. While m_pending is set, a
 * new draw, a forfeit or a reset first tries that save again and is refused if it fails; an import
 * is refused outright. At start-up RecoverFiles comes before anything reads the files, and Resume
 * comes after the settings and the pool are loaded, because it takes earlier winners out of that
 * pool.
 */
#include "draw/Event.h"

#include "config/SettingsKeys.h"
#include "draw/AuditRecord.h"
#include "draw/CheckCode.h"
#include "draw/FindTier.h"
#include "draw/Forfeit.h"
#include "draw/JsonValue.h"
#include "draw/ListImport.h"
#include "draw/PlacesCheck.h"
#include "draw/PrizeTier.h"
#include "draw/RecordSeal.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"

namespace korvani {

std::string DescribeFileError(FileError error, std::string_view file) {
    const std::string name = "“" + std::string(file) + "”";
    switch (error) {
        case FileError::DiskFull:
            return "磁盘已满，无法写入文件" + name + "。";
        case FileError::NoAccess:
            return "没有写入权限，无法写入文件" + name + "（文件夹只读，或文件被其他程序占用）。";
        // None gets the same general text as Other, because a failure can arrive without a cause:
        // CommitDrawFiles leaves the cause at None when the two texts were written but the counts
        // could not be.
        case FileError::None:
        case FileError::Other:
            break;
    }
    return "无法写入文件" + name + "。";
}

std::string DescribeHeldFiles(FileError cause, const std::vector<std::string>& files) {
    std::string names;
    // The names share one pair of quotes, so two files a and b come out as “a、b”.
    for (const std::string& file : files) names += (names.empty() ? "" : "、") + file;
    const std::string quoted = "“" + names + "”";
    if (cause == FileError::DiskFull)
        return "磁盘已满，" + quoted + "无法写入，已抽出的中奖结果还没有全部保存。请腾出磁盘空间。";
    if (cause == FileError::NoAccess) {
        return quoted + "被其他程序占用或者是只读的，已抽出的中奖结果还没有全部保存。请关闭打开了" + names +
               "的程序（例如Excel、WPS或记事本），或者去掉它的只读属性。";
    }
    return quoted + "无法写入，已抽出的中奖结果还没有全部保存。请检查这个文件。";
}

namespace {

// The forfeit as the record names it: the results log's line without its line end.
std::string ForfeitRecordText(std::string_view typedGbk) {
    // Every CR and LF at the end is taken off, however many there are; the empty check keeps
    // back() from being called on an empty line.
    std::string line = ForfeitLine(typedGbk);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

}  // namespace

// The later members are built from m_appDir and not from the parameter, which has been moved from.
// Members are initialised in declaration order, so m_appDir has to stay declared ahead of m_config
// and m_audit.
Event::Event(std::filesystem::path appDir, const Clock& clock)
    : m_appDir(std::move(appDir)),
      m_clock(clock),
      m_config(m_appDir / std::string(kConfigFileName)),
      m_cycle(m_pool, m_settings, m_state, m_records, clock),
      m_audit(m_appDir) {}

LocalDateTime Event::Now() const {
    return m_localTime ? m_localTime() : CurrentLocalDateTime();
}

std::string Event::ResultsSha() const {
    return m_records.ResultsSha256();
}

// The cause comes from LastFileError(), so call this directly after the write that failed.
SaveProblem Event::ProblemFor(std::string_view file) const {
    return SaveProblem{DescribeFileError(LastFileError(), file)};
}

// --- Start-up ---

std::optional<std::string> Event::RecoverFiles() {
    const DrawFilesRecovery recovery = RecoverDrawFiles(m_appDir);
    // A text returned here means that none of the steps below has run: the files do not agree with
    // each other until the blocked one is freed.
    if (!recovery.blocked.empty()) return DescribeHeldFiles(recovery.cause, recovery.blocked);
    RecoverReset(m_appDir);
    // Before anything appends to the record: a line a power cut left half written is cut off.
    m_sealedTail = SealTornTail(m_appDir);
    // Kept, like m_sealedTail, until Resume puts it into the facts of the session line.
    m_unsavedPrevious = RecordRunsAheadOfFiles(m_appDir);
    m_savedElsewhere = CopyNotBroughtBack(m_appDir);
    return std::nullopt;
}

std::optional<std::string> Event::FolderProblem() const {
    const FileError error = FolderWriteProblem(m_appDir);
    if (error == FileError::None) return std::nullopt;
    const std::string folder = "“" + PathText(m_appDir) + "”";
    // Only a full disk has advice of its own; every other error is told as a folder that cannot be
    // written.
    if (error == FileError::DiskFull) {
        return "程序所在的磁盘已满：抽出的中奖人将无法保存。\n\n请先退出程序，腾出磁盘空间，或把整个程序文件"
               "夹" +
               folder + "复制到有空间的磁盘后再启动。";
    }
    return "程序所在的文件夹" + folder +
           "不能写入（没有写入权限或只读）：抽出的中奖人将无法保存。\n\n请先退出程序，把整个程序文件夹复制到"
           "可以写入的地方（例如桌面或D盘）后再启动。";
}

void Event::LoadSettings() {
    // The qualified name is needed: inside the class a plain LoadSettings finds this member, which
    // hides the free function.
    korvani::LoadSettings(m_config, m_settings);
}

std::vector<std::string> Event::PoolExclusions() const {
    std::vector<std::string> excluded;
    // With repeats off, the designated names of all tiers stay out of the rolling pool. They are
    // passed on unfiltered, so a name designated in two tiers is listed twice.
    if (m_settings.allowRepeat) return excluded;
    for (const TierFields& tier : m_settings.tiers) {
        for (const std::string& name : tier.designated) excluded.push_back(name);
    }
    return excluded;
}

bool Event::CanResume() const {
    // An empty progress file counts as well; only its presence as a regular file is asked for.
    return ProgressFileExists(m_appDir);
}

std::optional<std::string> Event::Resume(bool continueEarlier, FileFingerprint listFingerprint) {
    SessionFacts facts;
    facts.version = std::string(ProgramVersion());
    // Taken before ResumeFromDisk removes earlier winners. With 100 entries loaded and 7 of them
    // already drawn, the session line says 100 while 93 go on rolling.
    facts.listCount = m_pool.Count();
    // Read from disk because m_records is still empty at this point; a missing file is hashed as
    // empty text.
    facts.resultsSha256 =
        Sha256Hex(ReadWholeFile(DrawRecords::ResultsLogPath(m_appDir)).value_or(std::string()));
    facts.unsavedPrevious = m_unsavedPrevious;
    facts.sealedTail = m_sealedTail;
    std::optional<std::string> message;
    // If continuing was asked for but no progress file exists, the run takes the other branch and
    // is recorded as NothingToResume.
    if (continueEarlier && CanResume()) {
        m_records.ResumeFromDisk(m_appDir, m_config, m_state, m_pool, m_settings.allowRepeat);
        facts.resume = ResumeChoice::Continued;
        // ResumeFromDisk has by now closed an unfinished last line, so the hash covers that closed
        // text. A file holding "A", CR LF, "B" is hashed with a second CR LF after "B" and counts
        // as two lines.
        facts.progressSha256 = Sha256Hex(m_records.ResumedProgress());
        facts.progressLines = SplitProgressLines(m_records.ResumedProgress()).size();
    } else {
        facts.resume = CanResume() ? ResumeChoice::StartedAfresh : ResumeChoice::NothingToResume;
        // A fresh run keeps the results it does not continue before its first draw replaces them.
        if (!m_records.KeepEarlierResults(m_appDir, Now())) {
            message = "上次的抽奖结果“抽奖结果.txt”无法另存（" +
                      DescribeFileError(LastFileError(), "历史抽奖记录") +
                      "）。在它保存好之前，本次抽奖的结果不会写入这个文件。";
        } else if (!m_records.EarlierResultsCopy().empty() &&
                   m_records.EarlierResultsCopy().parent_path() == m_appDir) {
            // A copy lying directly in the program's folder means the archive folder could not
            // take it, so the operator is told where it went.
            message = "无法把上次的抽奖结果保存到文件夹“历史抽奖记录”，已改为保存在程序所在的文件夹：" +
                      PathText(m_records.EarlierResultsCopy());
        }
    }
    facts.allowRepeat = m_settings.allowRepeat;
    facts.maskOn = m_settings.maskOn;
    facts.maskFrom = m_settings.maskFrom;
    facts.maskTo = m_settings.maskTo;
    facts.maskText = m_settings.maskText;
    m_audit.BeginSession(std::move(facts), std::move(listFingerprint));
    return message;
}

bool Event::FlushSession() {
    // False is not final: RetrySave and Close both flush the session line again.
    return m_audit.FlushSession();
}

// --- The draw ---

bool Event::DrawRunning() const {
    const DrawPhase phase = m_cycle.Phase();
    return phase == DrawPhase::Rolling || phase == DrawPhase::Selecting;
}

StartOutcome Event::StartDraw(std::string_view chooserText) {
    // A Start on a running or armed draw is its Stop, and always allowed; a new draw waits until
    // what the last one left unsaved is on disk.
    const bool startsNew = !m_state.rolling && m_cycle.Phase() != DrawPhase::Rolling;
    if (startsNew && m_pending) {
        if (const std::optional<SaveProblem> problem = SavePending()) {
            StartOutcome refused;
            refused.phase = m_cycle.Phase();
            refused.refusal =
                "上一轮的中奖结果还没有保存到磁盘，暂时不能开始新的抽奖。\n\n" + problem->message;
            return refused;
        }
    }
    StartOutcome out = m_cycle.Start(chooserText);
    // A draw that asks for more winners than the pool holds still rolls for the ones left, but the
    // operator hears of it first.
    if (out.phase == DrawPhase::Rolling && !out.message) {
        // A message that Start itself gave is left alone; the shortfall is looked for only when
        // the draw rolls without one.
        const std::optional<int> tier = FindTier(m_settings, chooserText);
        const std::array<std::string, 3> designated =
            tier ? ReadPrizeTier(m_settings, *tier).designated : std::array<std::string, 3>{};
        // This comes after Start, so m_state is read as it stands for the draw now rolling. With
        // nextOrdinal 4 and endOrdinal 6 the tier has two places left, 4 and 5.
        if (const std::optional<DrawShortfall> shortfall =
                FindDrawShortfall(m_state.drawBatch, m_state.nextOrdinal, m_state.endOrdinal, designated,
                                  m_settings.allowRepeat, m_pool.Count())) {
            // DrawMessage holds only a view, so the text has to live in a member. The message
            // stays valid until the next shortfall overwrites m_startNotice.
            m_startNotice = DrawShortfallText(*shortfall);
            out.message = DrawMessage{m_startNotice, kCaptionInfo};
        }
    }
    return out;
}

EventFrame Event::NextFrame(std::string_view chooserText) {
    EventFrame out;
    out.frame = m_cycle.NextFrame(chooserText);
    if (out.frame.kind != FrameKind::Selection) return out;
    if (std::optional<DrawFacts> facts = m_cycle.TakeDrawFacts()) {
        // The results in memory now hold this draw: the record names the file as it will stand.
        facts->resultsSha256 = ResultsSha();
        PendingSave pending;
        // Counted before the facts are moved into drawLine on the next line.
        pending.winners = facts->winners.size();
        pending.drawLine = std::move(*facts);
        m_pending = std::move(pending);
        // A failed save does not undo the draw: the winners stay in memory, m_pending keeps what
        // is owed, and the problem goes out with the frame.
        out.unsaved = SavePending();
    }
    return out;
}

// --- Saving ---

std::optional<SaveProblem> Event::SavePending() {
    // Each part is cleared as soon as it is written, so a retry goes on where the last try stopped
    // and does not append a record line twice. If the draw line went in but 进度.a was locked,
    // drawLine is empty and files is still true, and the next call only commits the files.
    if (!m_pending) return std::nullopt;
    if (m_pending->listLine) {
        if (!m_audit.AppendList(m_pending->listLine->first, m_pending->listLine->second))
            return m_problem = ProblemFor(kAuditRecordFileName);
        m_pending->listLine.reset();
    }
    // The record line first: a winner the files name is always in the record.
    if (m_pending->drawLine) {
        if (!m_audit.AppendDraw(*m_pending->drawLine)) return m_problem = ProblemFor(kAuditRecordFileName);
        m_pending->drawLine.reset();
        // Set as soon as the record has the outcome, even if the files below then fail.
        m_outcomeRecorded = true;
    }
    if (m_pending->forfeitLine) {
        if (!m_audit.AppendForfeit(*m_pending->forfeitLine, m_pending->forfeitSha))
            return m_problem = ProblemFor(kAuditRecordFileName);
        m_pending->forfeitLine.reset();
        m_outcomeRecorded = true;
    }
    if (m_pending->files) {
        // The commit writes the records and counts as they stand in memory now, not a copy kept in
        // m_pending.
        const DrawRecords::CommitOutcome written = m_records.CommitDrawFiles(m_appDir, m_config, m_state);
        if (written.Failed()) {
            std::vector<std::string> files;
            if (written.resultsFailed) files.emplace_back("抽奖结果.txt");
            // The commit sets progressFailed along with configFailed, so configFailed is asked
            // first; otherwise 进度.a would be named for a fault of the configuration file.
            if (written.configFailed) {
                files.emplace_back(kConfigFileName);
            } else if (written.progressFailed) {
                files.emplace_back("进度.a");
            }
            // The commit refuses to replace earlier results that have no copy yet. That refusal
            // carries no cause of its own, so the reason is read from LastFileError() and not from
            // written.cause.
            if (written.resultsFailed && !m_records.EarlierResultsKept() && !written.pending) {
                return m_problem = SaveProblem{"上次的抽奖结果还没有另存，“抽奖结果.txt”不能覆盖。" +
                                               DescribeFileError(LastFileError(), "历史抽奖记录")};
            }
            // Committed but held back by a file: the journal keeps it for a retry or the next start.
            m_pending->journaled = written.pending;
            if (written.pending)
                return m_problem = SaveProblem{DescribeHeldFiles(written.cause, files) + "程序会自动重试。"};
            std::string names;
            // DescribeFileError adds the outer quotes, so the separator closes one pair and opens
            // the next: two files come out as “a”和“b”.
            for (const std::string& file : files) names += (names.empty() ? "" : "”和“") + file;
            return m_problem = SaveProblem{DescribeFileError(written.cause, names)};
        }
        m_pending->files = false;
    }
    // Reached only when every part is written. Clearing m_pending is what lets the next draw,
    // forfeit, import or reset go ahead without another save.
    m_pending.reset();
    m_problem.reset();
    return std::nullopt;
}

std::optional<SaveProblem> Event::RetrySave() {
    // The session line is tried before the outcome's own lines, and while it fails nothing else is
    // written.
    if (!m_audit.FlushSession()) return m_problem = ProblemFor(kAuditRecordFileName);
    return SavePending();
}

// --- The outcome ---

std::optional<std::string> Event::ForfeitRefusal(std::string_view chooserText) const {
    // The phase belongs to the cycle and is not part of m_state, so DrawRunning() is passed in
    // separately.
    if (const std::optional<DrawMessage> refusal =
            korvani::ForfeitRefusal(m_state, chooserText, DrawRunning()))
        return std::string(refusal->text);
    return std::nullopt;
}

ForfeitResult Event::Forfeit(std::string_view chooserText, std::string_view typedGbk) {
    ForfeitResult result;
    result.refusal = ForfeitRefusal(chooserText);
    if (result.refusal) return result;
    // m_pending has room for one outcome. Setting it further down while an earlier one still waits
    // would lose that one's record line.
    if (m_pending) {
        if (const std::optional<SaveProblem> problem = SavePending()) {
            result.refusal = "上一次的结果还没有保存到磁盘，暂时不能登记放弃领奖。\n\n" + problem->message;
            return result;
        }
    }
    const ForfeitOutcome outcome = ApplyForfeit(m_state, m_settings, m_records, chooserText, typedGbk);
    // A refusal returns before m_pending is set, so nothing is queued for saving.
    if (outcome.refusal) {
        result.refusal = std::string(outcome.refusal->text);
        return result;
    }
    result.progressText = outcome.progressText;
    PendingSave pending;
    pending.forfeitLine = ForfeitRecordText(typedGbk);
    // Taken after ApplyForfeit, so the hash belongs to the results text that includes this
    // forfeit.
    pending.forfeitSha = ResultsSha();
    m_pending = std::move(pending);
    result.unsaved = SavePending();
    return result;
}

std::optional<SaveProblem> Event::WriteResultsFile() {
    // A waiting outcome is saved as it is; putting an empty PendingSave in its place would drop
    // its record line.
    if (m_pending) return SavePending();
    // The three files together, so the results file never says more or less than the progress.
    m_pending = PendingSave{};
    return SavePending();
}

// --- Between events ---

std::optional<std::string> Event::ImportRefusal() const {
    // Stricter than DrawRunning(): any phase but Idle, or a draw that is armed, blocks the import,
    // because an import replaces the pool the draw takes from.
    if (m_state.rolling || m_cycle.Phase() != DrawPhase::Idle)
        return std::string("正在抽奖，请等这一轮抽奖结束后再导入名单。");
    const bool winnersInMemory = !m_records.NewWinners().empty() || !m_records.ResumedProgress().empty();
    if (m_pending || EventHasBegun(m_appDir, winnersInMemory)) return std::string(kImportRefusedAfterDraw);
    return std::nullopt;
}

ImportResult Event::ImportList(const ImportedList& list) {
    if (const std::optional<std::string> refusal = ImportRefusal()) return {false, *refusal};
    // Filled aside and moved into m_pool only after the list is on disk, so a failed import leaves
    // the current pool as it was.
    ParticipantPool fresh;
    size_t listCount = 0;
    // Outside this range fresh stays empty. WriteParticipantListRecorded refuses on the same two
    // limits, so the empty pool cannot replace m_pool.
    if (list.entryCount > 0 && list.entryCount <= kPoolLimit) {
        // The record counts what the loader takes with nothing left out, as a session line does.
        LoadPoolFromBytes(fresh, list.fileBytes);
        listCount = fresh.Count();
        const std::vector<std::string> excluded = PoolExclusions();
        // Loaded a second time, now without the designated names. If 3 of 100 entries are
        // designated, the record is given 100 and the pool holds 97.
        if (!excluded.empty()) LoadPoolFromBytes(fresh, list.fileBytes, excluded);
    }
    ImportResult result = WriteParticipantListRecorded(m_appDir, m_audit, list, listCount);
    if (result.imported) m_pool = std::move(fresh);
    if (result.owedListLine) {
        m_pending = PendingSave{};
        // A PendingSave asks for the files by default. Here only the record is owed a line, the
        // one that takes the old list back.
        m_pending->files = false;
        m_pending->listLine = result.owedListLine;
        m_problem = ProblemFor(kAuditRecordFileName);
    }
    return result;
}

std::optional<SaveProblem> Event::SaveSettings(const std::vector<IniFile::Setting>& settings) {
    if (!m_config.WriteSettings(settings)) return ProblemFor(kConfigFileName);
    return std::nullopt;
}

ResetResult Event::Reset(const ResetFields& fields) {
    if (DrawRunning()) return {false, "正在抽奖，请先停止抽奖再进行软件初始化！"};
    if (m_pending) {
        if (const std::optional<SaveProblem> problem = SavePending())
            return {false,
                    "还有中奖结果没有保存到磁盘，没有进行初始化，所有文件保持原样。\n\n" + problem->message};
    }
    // The record is archived closed by its reset line; the live record goes with the event's files,
    // so a reset that cannot be done leaves the record as it was.
    const std::optional<std::string> record = m_audit.RecordClosedByReset();
    // Without the record's text there is nothing to archive, so the reset stops before any of the
    // event's files is touched.
    if (!record) return {false, "无法读取审计记录“抽奖审计记录.jsonl”，没有进行初始化，所有文件保持原样。"};
    switch (ResetInstallation(m_appDir, fields, Now(), *record)) {
        case ResetOutcome::Done:
            return {true, {}};
        case ResetOutcome::ConfigNotWritable:
            return {false,
                    "无法在程序所在的文件夹中写入新的配置文件“peizhi.a”，没有进行初始化，所有文件保持原样。"};
        case ResetOutcome::ConfigBlocked:
            return {false,
                    "程序所在的文件夹中“peizhi."
                    "a”不是一个文件，无法写入新的配置，没有进行初始化，所有文件保持原样。"};
        case ResetOutcome::ArchiveFailed:
            return {false, "无法把抽奖结果保存到文件夹“历史抽奖记录”，没有进行初始化，所有文件保持原样。"};
        case ResetOutcome::ConfigNotReplaced:
            // The event's files are gone (archived): the program restarts on them all the same.
            return {true,
                    "抽奖进度已清除，抽奖结果已保存到文件夹“历史抽奖记录”，但新的配置文件“peizhi.a”无法写入，"
                    "界面布局等设置保持原样。"};
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators points here
    // when an outcome is added. Without its own case, that outcome would be reported as a failed
    // reset with no text.
    return {false, {}};
}

// --- The codes the hall is shown ---

std::string Event::HeadCheckCode() {
    return ShortCheckCode(m_audit.HeadSha256().value_or(std::string()));
}

std::string Event::ListCheckCode() const {
    return ShortCheckCode(m_audit.ListSha256());
}

// --- The end ---

void Event::SaveClosing(const ClosingSettings& settings) {
    SaveClosingSettings(m_config, settings);
}

CloseResult Event::Close() {
    CloseResult result;
    // A run that ends before its session line was written still leaves it in the record it archives.
    m_audit.FlushSession();
    // A failed save is reported but does not stop the close; the archive step below still runs.
    if (m_pending) result.unsaved = SavePending();
    result.saved = !result.unsaved;
    // While the record still owes a line, the files may not get ahead of it.
    const bool recordOwed =
        m_pending && (m_pending->drawLine || m_pending->forfeitLine || m_pending->listLine);
    // recordOwed is worked out after SavePending has cleared the lines it managed to write. If
    // only the files are still owed it is false, and they are not held back here.
    if (!SaveProgressAndArchive(m_appDir, m_records, m_config, m_state, Now(), !recordOwed)) {
        result.archiveProblem = "抽奖结果没能复制到文件夹“历史抽奖记录”（" +
                                DescribeFileError(LastFileError(), "历史抽奖记录") +
                                "）。“抽奖结果.txt”仍在程序所在的文件夹里，请另行备份。";
    }
    return result;
}

// --- Free functions ---

ImportResult WriteParticipantListRecorded(const std::filesystem::path& appDir, AuditLog& audit,
                                          const ImportedList& imported, size_t listCount) {
    // Both limits are checked before the record or any file is touched, so these refusals change
    // nothing. A list of exactly kPoolLimit entries is accepted.
    if (imported.entryCount == 0) return {false, std::string(kImportNoEntries)};
    if (imported.entryCount > kPoolLimit) return {false, std::string(kPoolTooLargeMessage.text)};
    const std::string_view fileBytes = imported.fileBytes;
    const std::filesystem::path list = ParticipantListPath(appDir);
    // With no session pending, no record kept and no record file present, the import goes
    // unrecorded, and a failed write has nothing to take back.
    const bool recorded =
        audit.SessionPending() || audit.KeepsRecord() || IsRegularFile(AuditLog::RecordPath(appDir));
    // The record names the new list before the list changes: a draw on it is never checked
    // against the old one.
    const std::optional<std::string> oldSha = recorded ? FileSha256Hex(list) : std::nullopt;
    // The old list's hash is read above because the write below replaces that file.
    if (recorded && !audit.AppendList(Sha256Hex(fileBytes), listCount)) {
        return {false, "无法写入审计记录“抽奖审计记录.jsonl”，新名单没有导入。" +
                           DescribeFileError(LastFileError(), "抽奖审计记录.jsonl")};
    }
    // The old list's columns go first: a crash must not leave them beside the new list.
    const ListWriteResult written =
        RemoveListColumns(appDir) ? WriteParticipantList(appDir, fileBytes) : ListWriteResult::WriteFailed;
    // Columns that cannot be removed count as WriteFailed, and WriteParticipantList is then not
    // called at all.
    if (written != ListWriteResult::Written) {
        // The record takes the list back, so it agrees with the folder again.
        ImportResult failed;
        if (recorded && oldSha) {
            ParticipantPool old;
            // The write failed, so the file still holds the old list. It is counted with nothing
            // left out, as listCount was for the new one.
            LoadPoolFromFile(old, list);
            // If this line cannot be written either, the pair is handed back, and ImportList parks
            // it in m_pending for the next save.
            if (!audit.AppendList(*oldSha, old.Count())) failed.owedListLine = {*oldSha, old.Count()};
        }
        failed.message =
            written == ListWriteResult::BackupFailed
                ? "无法保存原名单的备份（抽奖号码库_bak.txt），新名单没有写入。请检查目录是否可写：" +
                      PathText(appDir)
                : "无法写入抽奖号码库.txt，原名单没有改变。请检查目录是否可写：" + PathText(appDir);
        return failed;
    }
    std::string message = "已导入" + std::to_string(imported.entryCount) + "条名单。";
    if (imported.repeatsDropped > 0) message += "去掉重复" + std::to_string(imported.repeatsDropped) + "条。";
    if (imported.unencodableCount > 0)
        message += "跳过无法保存的" + std::to_string(imported.unencodableCount) + "行。";
    // Written last, once the list itself is in place: a failure only adds a remark, and the import
    // still counts as done.
    if (imported.columns && !WriteListColumns(appDir, *imported.columns))
        message += "（各列的名称没有保存，导出Excel时中奖人不分列。）";
    return {true, message};
}

}  // namespace korvani
