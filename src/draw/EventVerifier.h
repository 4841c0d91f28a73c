#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "draw/AuditRecordReader.h"
#include "draw/ParticipantPool.h"

namespace korvani {

// What can be wrong with an event's folder or its audit record.
enum class AuditFault {
    NoList,             // the folder has no readable participant list
    NoRecord,           // the folder has no readable audit record
    TornLine,           // a line cut off while it was written
    InvalidUtf8,        // a line that is not UTF-8
    InvalidJson,        // a line that is not one JSON value
    LineTooLong,        // a line longer than any record the program writes
    BadRecord,          // a field missing or of the wrong kind
    UnknownType,        // a "type" the program never writes
    ChainBroken,        // "prev" is not the hash of the line before: a line was changed, removed or inserted
    NoSession,          // a draw before any session line
    ListMismatch,       // the session ran on a list with another fingerprint
    CountMismatch,      // the session counted another number of entries in the list
    ProgressMismatch,   // the progress applied on resuming is not what the recorded draws left
    PoolCountDiffers,   // the replayed pool does not hold the recorded count before a draw
    PoolRanOut,         // the replayed pool is empty before every recorded winner was drawn
    PositionDiffers,    // the seed gives another position than the recorded one
    WinnerDiffers,      // the replayed winner is not the recorded one
    DesignatedDiffers,  // the designated mark of a winner is not what the replay gives
    OrdinalsDiffer,     // first, last and the number of winners do not agree
    ResultsDiffer,      // 抽奖结果.txt does not list the winners the record replays to
    ForfeitDiffers,     // a forfeit line of 抽奖结果.txt is missing, added or not the record's
    HeadDiffers,        // the record does not end at the check code published for its end
    RecordRestarted,    // deleted while the program ran, the record starts again without its earlier lines
};

// The verifier refuses a record line longer than the program itself reads back (16 MiB) unread. A
// genuine draw of the largest batch (10,000 winners of "工号 姓名 部门" entries) is over 1 MiB, so
// the cap cannot be much lower; every line below it is parsed in time linear in its length.
inline constexpr size_t kMaxVerifiedLineBytes = kMaxRecordLineBytes;

// Findings past this many are counted, not listed: a hostile record cannot flood the report.
inline constexpr size_t kListedFindings = 100;

struct AuditFinding {
    size_t line = 0;         // 1-based line of the record; 0 for the folder's files
    size_t resultsLine = 0;  // 1-based line of 抽奖结果.txt the finding is about; 0 for none
    AuditFault fault = AuditFault::BadRecord;
    std::string detail;  // UTF-8
};

struct VerifyOptions {
    // A line longer than this is reported and not parsed (the program's lines stay well under it).
    size_t maxLineBytes = kMaxVerifiedLineBytes;
    // The check code published for the record's newest line (twelve lower-case hex digits, as
    // ParseCheckCode gives them): the record must end at that line. Without it the end is unchecked.
    std::optional<std::string> head;
    // When set, the report goes here a line at a time instead of into EventVerdict::report.
    std::function<void(const std::string&)> print;
};

struct EventVerdict {
    bool ok = false;
    // The folder could not be checked at all (no list or no record).
    bool unusable = false;
    // The first kListedFindings findings; findingCount counts them all.
    std::vector<AuditFinding> findings;
    size_t findingCount = 0;
    // What could not be checked, as the report says it (UTF-8); it does not make the verdict fail.
    std::vector<std::string> unchecked;
    // What to print, in record order: a line per session and per draw (OK or what differs) until
    // the findings are past the listed ones, the results file's check, what went unchecked, the
    // check codes and the summary. UTF-8.
    std::vector<std::string> report;
    size_t draws = 0;
    size_t drawsOk = 0;
    std::string listSha256;
    // The record's newest line and its check code, to publish: a later check with this code finds
    // lines cut from or added to the record's end.
    size_t headLine = 0;
    std::string headCode;
    // The participant list's short fingerprint.
    std::string listCode;
};

// Checks the audit record of the event in `dir` against the participant list there: the chain of
// hashes, the list's fingerprint and count at every session, and every draw replayed with the
// program's own loader, resume, generator and removal from the recorded seed; at the end, that the
// results file lists the winners and forfeits the replay gives, line by line; with a published
// check code, that the record ends where it was published. Reads the record a line at a time; time
// and memory grow linearly with it.
EventVerdict VerifyEvent(const std::filesystem::path& dir, const VerifyOptions& options = {});

struct ListFingerprint {
    std::string sha256;
    size_t count = 0;
};
// The SHA-256 of the participant list and the number of entries the program's loader takes from it
// (as at start-up, with nothing excluded). Nothing when the list cannot be read.
std::optional<ListFingerprint> FingerprintList(const std::filesystem::path& listFile);

}  // namespace korvani
