#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "draw/Sha256.h"
#include "platform/GbkConversion.h"

namespace korvani {

struct DrawFacts;
struct JsonValue;

// The audit record 抽奖审计记录.jsonl: one JSON object per line (UTF-8, LF line ends), appended and
// never rewritten. Every object has "type" (session, draw, forfeit or reset), "time" (local time
// with milliseconds and offset) and "prev": the SHA-256 (lower-case hex) of the previous line's
// bytes without its LF, 64 zeros on the first line. The chain makes an edited, inserted or removed
// line visible, and the draw objects hold what is needed to replay every draw from the list.

inline constexpr std::string_view kAuditRecordFileName = "抽奖审计记录.jsonl";
// Beside the record: the torn lines cut from its end, each after a line saying where it stood.
inline constexpr std::string_view kTornLinesFileName = "抽奖审计记录_不完整行.txt";
inline constexpr std::string_view kFirstPrev =
    "0000000000000000000000000000000000000000000000000000000000000000";

// The program's version as session lines name it.
std::string_view ProgramVersion();

// What the operator decided at start-up about the last event's progress.
enum class ResumeChoice { NothingToResume, Continued, StartedAfresh };
std::string_view ResumeChoiceName(ResumeChoice choice);  // "none", "continued", "afresh"
std::optional<ResumeChoice> ResumeChoiceFromName(std::string_view name);

// A line cut off at the record's end (a power cut or a crash while it was written), kept aside in
// kTornLinesFileName and cut from the record by the next start: its length and SHA-256.
struct SealedTail {
    uint64_t bytes = 0;
    std::string sha256;
};

// What a run starts from. Texts are GBK.
struct SessionFacts {
    std::string version;
    std::string listSha256;  // of 抽奖号码库.txt's bytes
    size_t listCount = 0;    // entries the loader took from it
    ResumeChoice resume = ResumeChoice::NothingToResume;
    // When continued: the progress text applied to the pool, and its line count.
    std::string progressSha256;
    size_t progressLines = 0;
    bool allowRepeat = false;
    bool maskOn = false;
    // The SHA-256 of 抽奖结果.txt as the run found it.
    std::string resultsSha256;
    // The record's last line before this session (a draw or a forfeit) never reached the files: the
    // run that wrote it ended before its results were saved, so no one saw it as saved and the
    // event goes on without it.
    bool unsavedPrevious = false;
    // This start cut a torn line from the record's end.
    std::optional<SealedTail> sealedTail;
    // The record was deleted while this run went on, and starts again here with the run's facts;
    // the event then had this many winners, which the new record does not hold.
    bool recordRestarted = false;
    size_t winnersBefore = 0;
    std::string maskFrom;
    std::string maskTo;
    std::string maskText;
};

// A GBK text as members of a record object: "text" (UTF-8; a replacement character stands for bytes
// that do not convert) and, only when the text does not convert losslessly, "gbk" with its bytes
// in hex. Appends `"text":"...",` style members without braces or a trailing comma.
void AppendRecordText(std::string& json, std::string_view gbk);
// The GBK bytes of an object written by AppendRecordText; nothing when it holds neither a usable
// "gbk" nor a "text" that converts.
std::optional<std::string> RecordTextToGbk(const JsonValue& object);

// The local time now as 2026-12-16T14:03:05.123+08:00.
std::string LocalTimestamp();

// The lines of the record, without their LF.
std::string SessionRecordLine(const SessionFacts& facts, std::string_view time, std::string_view prev);
std::string DrawRecordLine(const DrawFacts& facts, std::string_view time, std::string_view prev);
// A forfeit: the text the operator typed (GBK), and the SHA-256 of 抽奖结果.txt once it is saved.
std::string ForfeitRecordLine(std::string_view gbkText, std::string_view resultsSha256, std::string_view time,
                              std::string_view prev);
// A new participant list put in place during a run (before its first draw): its SHA-256 and the
// entries the loader takes from it.
std::string ListRecordLine(std::string_view listSha256, size_t listCount, std::string_view time,
                           std::string_view prev);
std::string ResetRecordLine(std::string_view time, std::string_view prev);
// The event was saved into another folder (UTF-8 path) because the program's own would not take it:
// the results there hash to `resultsSha256` and hold `winners` winners not saved here. The lines
// that follow it up to the next session went into that copy too.
std::string CopyRecordLine(std::string_view folderUtf8, std::string_view resultsSha256, size_t winners,
                           std::string_view time, std::string_view prev);

}  // namespace korvani
