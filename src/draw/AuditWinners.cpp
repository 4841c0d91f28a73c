/*
 * Replays the audit record into a list of winners. A line has to pass the length, UTF-8 and JSON
 * checks before its type counts: a draw adds its winners, a reset empties the list, and other
 * types change nothing.
 */
#include "draw/AuditWinners.h"

#include <string>
#include <string_view>

#include "draw/AuditRecord.h"
#include "draw/AuditRecordReader.h"
#include "draw/JsonValue.h"
#include "platform/GbkConversion.h"
#include "platform/FileIo.h"

namespace korvani {

namespace {

// The view points into `object` and must not outlive it. A missing member and one that is no
// string both read as empty.
std::string_view StringMember(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value != nullptr && value->kind == JsonValue::Kind::String ? std::string_view(value->text)
                                                                      : std::string_view();
}

// "2026-12-16T14:03:05.123+08:00" is shown as "2026-12-16 14:03:05": its first 19 characters.
std::string ShownTime(std::string_view time) {
    // Counts characters rather than bytes by stepping over UTF-8 continuation bytes, so an odd
    // time text is not cut inside a character; a shorter one stays whole.
    size_t end = 0;
    for (int characters = 0; characters < 19 && end < time.size(); ++characters) {
        ++end;
        while (end < time.size() && (static_cast<unsigned char>(time[end]) & 0xC0) == 0x80) ++end;
    }
    std::string shown(time.substr(0, end));
    for (char& c : shown) {
        if (c == 'T') c = ' ';
    }
    return shown;
}

// A winner's GBK bytes as the record holds them. A text that does not convert back exactly is
// still listed, with '?' for what GBK cannot hold, so the winners after it keep their places.
std::string WinnerEntry(const JsonValue& winner) {
    // An item of the wrong kind becomes an empty entry instead of being left out, which keeps the
    // later winners in their places.
    if (winner.kind != JsonValue::Kind::Object) return {};
    if (std::optional<std::string> gbk = RecordTextToGbk(winner)) return std::move(*gbk);
    return Utf8ToGbk(StringMember(winner, "text"));
}

}  // namespace

std::vector<TimedWinner> ReadAuditWinners(const std::filesystem::path& appDir) {
    std::vector<TimedWinner> winners;
    AuditRecordReader reader;
    if (!reader.Open(appDir / PathFromText(kAuditRecordFileName))) return winners;
    RecordLine line;
    while (reader.Next(line)) {
        if (line.tooLong || !IsValidUtf8(line.bytes)) continue;
        const JsonParseResult parsed = ParseJson(line.bytes);
        if (!parsed.value || parsed.value->kind != JsonValue::Kind::Object) continue;
        const JsonValue& object = *parsed.value;
        const std::string_view type = StringMember(object, "type");
        if (type == "reset") {
            winners.clear();
            continue;
        }
        if (type != "draw") continue;
        const std::string time = ShownTime(StringMember(object, "time"));
        const JsonValue* list = object.Find("winners");
        if (list == nullptr || list->kind != JsonValue::Kind::Array) continue;
        // The winners of one draw share its single time.
        for (const JsonValue& winner : list->items) winners.push_back({WinnerEntry(winner), time});
    }
    return winners;
}

}  // namespace korvani
