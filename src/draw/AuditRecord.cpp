/*
 * Turns the facts of each kind of event into one JSON line for the audit record. Each line
 * function opens its object with Head, adds its own fields through the small Append helpers and
 * closes the brace itself, leaving out the LF. The caller supplies the time and the previous hash,
 * so these functions hold no state. Because the next line hashes these exact bytes, field order
 * and spacing are part of the format. Text that GBK to UTF-8 conversion cannot carry exactly is
 * also stored as hex in the record and tier texts.
 */
#include "draw/AuditRecord.h"

#include <cstdio>

#include "draw/DrawCycle.h"
#include "draw/JsonValue.h"
#include "platform/LocalTime.h"

namespace korvani {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes two lowercase digits per byte, high half first: 0x1F becomes "1f". Taking unsigned char
// matters, since a negative char would shift to an index outside the table.
std::string Hex(const unsigned char* bytes, size_t size) {
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(kHexDigits[bytes[i] >> 4]);
        out.push_back(kHexDigits[bytes[i] & 0x0F]);
    }
    return out;
}

// The reverse of Hex, but it takes capitals as well. An odd length or any other character gives
// nothing, while empty input gives an empty string.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

// Like the other Append helpers with a key, it starts with a comma, so it may only follow a member
// already in the object.
void AppendBool(std::string& json, std::string_view key, bool value) {
    json.push_back(',');
    AppendJsonString(json, key);
    json.append(value ? ":true" : ":false");
}

void AppendNumber(std::string& json, std::string_view key, uint64_t value) {
    json.push_back(',');
    AppendJsonString(json, key);
    json.push_back(':');
    json.append(std::to_string(value));
}

// Separate from AppendNumber because a negative value passed as uint64_t would be written as a
// huge positive one.
void AppendSigned(std::string& json, std::string_view key, int64_t value) {
    json.push_back(',');
    AppendJsonString(json, key);
    json.push_back(':');
    json.append(std::to_string(value));
}

void AppendString(std::string& json, std::string_view key, std::string_view utf8) {
    json.push_back(',');
    AppendJsonString(json, key);
    json.push_back(':');
    AppendJsonString(json, utf8);
}

// Leaves the object open: the caller adds its fields and must append the closing brace.
std::string Head(std::string_view type, std::string_view time, std::string_view prev) {
    std::string json = "{\"type\":";
    AppendJsonString(json, type);
    AppendString(json, "time", time);
    AppendString(json, "prev", prev);
    return json;
}

}  // namespace

std::string_view ProgramVersion() {
    return KORVANI_VERSION;
}

std::string_view ResumeChoiceName(ResumeChoice choice) {
    switch (choice) {
        case ResumeChoice::Continued:
            return "continued";
        case ResumeChoice::StartedAfresh:
            return "afresh";
        case ResumeChoice::NothingToResume:
            break;
    }
    return "none";
}

std::optional<ResumeChoice> ResumeChoiceFromName(std::string_view name) {
    // Compares against ResumeChoiceName, so the spellings live in one place. A new choice must be
    // added to this list too, or its name will not be read back.
    for (ResumeChoice choice :
         {ResumeChoice::NothingToResume, ResumeChoice::Continued, ResumeChoice::StartedAfresh}) {
        if (ResumeChoiceName(choice) == name) return choice;
    }
    return std::nullopt;
}

// Writes no comma before "text", so that it can come first in an object; after another member the
// caller adds the comma. When the exact conversion fails, "text" holds the ordinary conversion for
// reading and "gbk" holds the original bytes.
void AppendRecordText(std::string& json, std::string_view gbk) {
    AppendJsonString(json, "text");
    json.push_back(':');
    if (const std::optional<std::string> utf8 = GbkToUtf8Exact(gbk)) {
        AppendJsonString(json, *utf8);
        return;
    }
    AppendJsonString(json, GbkToUtf8(gbk));
    AppendString(json, "gbk", Hex(reinterpret_cast<const unsigned char*>(gbk.data()), gbk.size()));
}

std::optional<std::string> RecordTextToGbk(const JsonValue& object) {
    // The hex bytes win when present, since "text" is then only an approximation. A "gbk" of the
    // wrong kind gives nothing instead of falling back to "text".
    if (const JsonValue* gbk = object.Find("gbk")) {
        if (gbk->kind != JsonValue::Kind::String) return std::nullopt;
        return FromHex(gbk->text);
    }
    const JsonValue* text = object.Find("text");
    if (text == nullptr || text->kind != JsonValue::Kind::String) return std::nullopt;
    return Utf8ToGbkExact(text->text);
}

std::string LocalTimestamp() {
    const LocalInstant now = CurrentLocalInstant();
    const LocalDateTime& at = now.dateTime;
    const int offset = now.utcOffsetMinutes;
    // The sign is printed on its own, so hours and minutes must both be positive: an offset of
    // -210 becomes -03:30.
    const int absOffset = offset < 0 ? -offset : offset;
    char text[160];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", at.year, at.month,
                  at.day, at.hour, at.minute, at.second, now.millisecond, offset < 0 ? '-' : '+',
                  absOffset / 60, absOffset % 60);
    return text;
}

std::string SessionRecordLine(const SessionFacts& facts, std::string_view time, std::string_view prev) {
    std::string json = Head("session", time, prev);
    AppendString(json, "version", facts.version);
    AppendString(json, "listSha256", facts.listSha256);
    AppendNumber(json, "listCount", facts.listCount);
    AppendString(json, "resume", ResumeChoiceName(facts.resume));
    // The progress fields are written only for a continued run; a reader must not expect them
    // otherwise. The optional fields below are left out in the same way, not written as empty or
    // false.
    if (facts.resume == ResumeChoice::Continued) {
        AppendString(json, "progressSha256", facts.progressSha256);
        AppendNumber(json, "progressLines", facts.progressLines);
    }
    AppendBool(json, "allowRepeat", facts.allowRepeat);
    if (!facts.resultsSha256.empty()) AppendString(json, "resultsSha256", facts.resultsSha256);
    if (facts.unsavedPrevious) AppendBool(json, "unsavedPrevious", true);
    if (facts.sealedTail) {
        // "bytes" is written by hand because it is the first member of the inner object, where a
        // helper's leading comma would break the JSON.
        json.append(",\"sealedTail\":{\"bytes\":" + std::to_string(facts.sealedTail->bytes));
        AppendString(json, "sha256", facts.sealedTail->sha256);
        json.push_back('}');
    }
    if (facts.recordRestarted) {
        AppendBool(json, "recordRestarted", true);
        AppendNumber(json, "winnersBefore", facts.winnersBefore);
    }
    AppendBool(json, "maskOn", facts.maskOn);
    AppendString(json, "maskFrom", GbkToUtf8(facts.maskFrom));
    AppendString(json, "maskTo", GbkToUtf8(facts.maskTo));
    AppendString(json, "maskText", GbkToUtf8(facts.maskText));
    json.push_back('}');
    return json;
}

std::string DrawRecordLine(const DrawFacts& facts, std::string_view time, std::string_view prev) {
    std::string json = Head("draw", time, prev);
    // A chooser item that names no tier books under no tier number.
    AppendNumber(json, "tier", static_cast<uint64_t>(facts.tier.value_or(0)));
    // The exact conversion decides whether the hex copy is needed, so "tierNameGbk" appears only
    // when "tierName" alone could not give the GBK bytes back.
    const std::optional<std::string> tierName = GbkToUtf8Exact(facts.tierText);
    AppendString(json, "tierName", tierName ? *tierName : GbkToUtf8(facts.tierText));
    if (!tierName) {
        AppendString(
            json, "tierNameGbk",
            Hex(reinterpret_cast<const unsigned char*>(facts.tierText.data()), facts.tierText.size()));
    }
    AppendSigned(json, "first", facts.firstOrdinal);
    // First 5 with 3 winners gives last 7. With no winners last is one below first, so it can be
    // negative; the 64-bit signed sum avoids both int overflow and unsigned wrap.
    AppendSigned(json, "last", int64_t{facts.firstOrdinal} + static_cast<int64_t>(facts.winners.size()) - 1);
    AppendNumber(json, "seed", facts.seed);
    AppendNumber(json, "poolCount", facts.poolCount);
    json.append(",\"positions\":[");
    for (size_t i = 0; i < facts.positions.size(); ++i) {
        if (i > 0) json.push_back(',');
        json.append(std::to_string(facts.positions[i]));
    }
    json.append("],\"winners\":[");
    for (size_t i = 0; i < facts.winners.size(); ++i) {
        if (i > 0) json.push_back(',');
        json.push_back('{');
        AppendRecordText(json, facts.winners[i]);
        // A designated list shorter than the winners counts as false for the rest, so the index is
        // tested before the element is read.
        AppendBool(json, "designated", i < facts.designated.size() && facts.designated[i]);
        json.push_back('}');
    }
    json.push_back(']');
    AppendSigned(json, "quota", facts.quota);
    AppendBool(json, "allowRepeat", facts.allowRepeat);
    json.append(",\"designatedTexts\":[");
    // These texts get an object each, like the winners, so that a text without an exact conversion
    // can carry its hex bytes beside it.
    for (size_t i = 0; i < facts.designatedTexts.size(); ++i) {
        if (i > 0) json.push_back(',');
        json.push_back('{');
        AppendRecordText(json, facts.designatedTexts[i]);
        json.push_back('}');
    }
    json.push_back(']');
    if (!facts.resultsSha256.empty()) AppendString(json, "resultsSha256", facts.resultsSha256);
    json.push_back('}');
    return json;
}

std::string ForfeitRecordLine(std::string_view gbkText, std::string_view resultsSha256, std::string_view time,
                              std::string_view prev) {
    std::string json = Head("forfeit", time, prev);
    // Needed here because Head has already written members and AppendRecordText adds no comma of
    // its own.
    json.push_back(',');
    AppendRecordText(json, gbkText);
    if (!resultsSha256.empty()) AppendString(json, "resultsSha256", resultsSha256);
    json.push_back('}');
    return json;
}

std::string ListRecordLine(std::string_view listSha256, size_t listCount, std::string_view time,
                           std::string_view prev) {
    std::string json = Head("list", time, prev);
    AppendString(json, "listSha256", listSha256);
    AppendNumber(json, "listCount", listCount);
    json.push_back('}');
    return json;
}

// The folder comes in as UTF-8 already, so it is only escaped for JSON and not converted from GBK
// like the names.
std::string CopyRecordLine(std::string_view folderUtf8, std::string_view resultsSha256, size_t winners,
                           std::string_view time, std::string_view prev) {
    std::string json = Head("copy", time, prev);
    AppendString(json, "folder", folderUtf8);
    AppendString(json, "resultsSha256", resultsSha256);
    AppendNumber(json, "winners", winners);
    json.push_back('}');
    return json;
}

// Carries nothing beyond the common fields: its type and its place in the chain are the whole
// message.
std::string ResetRecordLine(std::string_view time, std::string_view prev) {
    std::string json = Head("reset", time, prev);
    json.push_back('}');
    return json;
}

}  // namespace korvani
