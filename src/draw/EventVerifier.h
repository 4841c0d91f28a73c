#pragma once

#include <cstddef>
#include <filesystem>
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
};

struct AuditFinding {
    size_t line = 0;  // 1-based line of the record; 0 for the folder's files
    AuditFault fault = AuditFault::BadRecord;
    std::string detail;  // UTF-8
};

struct VerifyOptions {
    // A line longer than this is reported and not parsed (the record's lines are a few KiB).
    size_t maxLineBytes = kMaxRecordLineBytes;
};

struct EventVerdict {
    bool ok = false;
    // The folder could not be checked at all (no list or no record).
    bool unusable = false;
    std::vector<AuditFinding> findings;
    // What to print, in record order: a line per session and per draw (OK or what differs), then
    // the summary. UTF-8.
    std::vector<std::string> report;
    size_t draws = 0;
    size_t drawsOk = 0;
    std::string listSha256;
};

// Checks the audit record of the event in `dir` against the participant list there: the chain of
// hashes, the list's fingerprint and count at every session, and every draw replayed with the
// program's own loader, resume, generator and removal from the recorded seed; at the end, that the
// results log lists the winners the replay gives. Reads the record a line at a time.
EventVerdict VerifyEvent(const std::filesystem::path& dir, const VerifyOptions& options = {});

struct ListFingerprint {
    std::string sha256;
    size_t count = 0;
};
// The SHA-256 of the participant list and the number of entries the program's loader takes from it
// (as at start-up, with nothing excluded). Nothing when the list cannot be read.
std::optional<ListFingerprint> FingerprintList(const std::filesystem::path& listFile);

}  // namespace korvani
