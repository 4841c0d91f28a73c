/*
 * Turns a parsed JSON object into a RecordedDraw, checking its fields in turn and giving up at the
 * first bad one. Read takes numbers and flags through the typed field helpers and passes texts to
 * RecordText, which decodes hex bytes or converts UTF-8 through Utf8ToGbk. The result lives in one
 * member that each Read overwrites in place, so a failed Read can leave it half replaced, and a
 * pointer from an earlier Read then shows mixed data.
 */
#include "draw/RecordedDraw.h"

#include <algorithm>

namespace korvani {

namespace {

// A missing key and a value of the wrong kind both give null, so callers report them alike.
const JsonValue* Field(const JsonValue& object, std::string_view key, JsonValue::Kind kind) {
    const JsonValue* value = object.Find(key);
    return value != nullptr && value->kind == kind ? value : nullptr;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Hex digits (either case) to bytes, as the record's "gbk" members hold them; false on an odd
// count or a character that is no hex digit.
bool FromHex(std::string_view hex, std::string& bytes) {
    bytes.clear();
    // Empty input passes and gives empty bytes. On a later failure, the bytes decoded so far stay
    // in the output, so callers must go by the return value.
    if (hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        // For example, "B5" gives 11 * 16 + 5 = 181, whichever case the letter has.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

}  // namespace

std::optional<std::string> StringField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = Field(object, key, JsonValue::Kind::String);
    if (value == nullptr) return std::nullopt;
    return value->text;
}

std::optional<bool> BoolField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = Field(object, key, JsonValue::Kind::Bool);
    if (value == nullptr) return std::nullopt;
    return value->boolean;
}

// No kind is asked for here: AsUnsigned itself decides whether the value fits, and its empty
// answer is passed on.
std::optional<uint64_t> UnsignedField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value == nullptr ? std::nullopt : value->AsUnsigned();
}

std::optional<int64_t> IntegerField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value == nullptr ? std::nullopt : value->AsInteger();
}

// Tries the 128 ASCII characters one by one. m_asciiUnchanged must stay false until the loop ends,
// or Utf8ToGbk would take its shortcut and the test would prove nothing.
DrawReader::DrawReader() {
    bool unchanged = true;
    std::string gbk;
    for (int c = 0; c < 0x80 && unchanged; ++c) {
        const std::string ascii(1, static_cast<char>(c));
        unchanged = Utf8ToGbk(ascii, gbk) && gbk == ascii;
    }
    m_asciiUnchanged = unchanged;
}

// As Utf8ToGbkExact: nothing unless the text converts and comes back the same.
bool DrawReader::Utf8ToGbk(std::string_view utf8, std::string& gbk) {
    gbk.clear();
    if (m_asciiUnchanged && IsAscii(utf8)) {
        gbk.assign(utf8);
        return true;
    }
    m_back.clear();
    // The order matters: the way back reads what the first conversion wrote. Comparing with the
    // input catches a character that GBK replaces with another. m_back is a member so that its
    // storage is reused between texts.
    return m_toGbk.ConvertExact(utf8, gbk) && m_toUtf8.ConvertExact(gbk, m_back) && m_back == utf8;
}

bool DrawReader::RecordText(const JsonValue& object, std::string& gbk) {
    // When "gbk" is present it decides alone: a malformed one fails the object, even if a usable
    // "text" stands beside it.
    if (const JsonValue* hex = object.Find("gbk")) {
        return hex->kind == JsonValue::Kind::String && FromHex(hex->text, gbk);
    }
    const JsonValue* text = object.Find("text");
    return text != nullptr && text->kind == JsonValue::Kind::String && Utf8ToGbk(text->text, gbk);
}

const RecordedDraw* DrawReader::Read(const JsonValue& object, std::string& problem) {
    RecordedDraw& draw = m_draw;
    auto missing = [&](std::string_view field) -> const RecordedDraw* {
        problem = "字段“" + std::string(field) + "”缺失或格式有误";
        return nullptr;
    };
    const std::optional<uint64_t> tier = UnsignedField(object, "tier");
    // Tier 0 is let through here, as the check has an upper bound alone.
    if (!tier || *tier > 8) return missing("tier");
    draw.tier = *tier;
    // Unlike in RecordText, a "tierNameGbk" that is not a string counts as absent, and "tierName"
    // is tried instead. Bad hex in a string still fails the draw.
    if (const JsonValue* gbk = Field(object, "tierNameGbk", JsonValue::Kind::String)) {
        if (!FromHex(gbk->text, draw.tierText)) return missing("tierNameGbk");
    } else {
        const JsonValue* name = Field(object, "tierName", JsonValue::Kind::String);
        if (name == nullptr || !Utf8ToGbk(name->text, draw.tierText)) return missing("tierName");
    }
    const std::optional<int64_t> first = IntegerField(object, "first");
    const std::optional<int64_t> last = IntegerField(object, "last");
    const std::optional<uint64_t> seed = UnsignedField(object, "seed");
    const std::optional<uint64_t> poolCount = UnsignedField(object, "poolCount");
    const std::optional<int64_t> quota = IntegerField(object, "quota");
    const std::optional<bool> allowRepeat = BoolField(object, "allowRepeat");
    if (!first) return missing("first");
    if (!last) return missing("last");
    // Refused before the cast below, which would otherwise turn 4294967296 into seed 0.
    if (!seed || *seed > UINT32_MAX) return missing("seed");
    if (!poolCount) return missing("poolCount");
    if (!quota) return missing("quota");
    if (!allowRepeat) return missing("allowRepeat");
    draw.first = *first;
    draw.last = *last;
    draw.seed = static_cast<uint32_t>(*seed);
    draw.poolCount = *poolCount;
    draw.quota = *quota;
    draw.allowRepeat = *allowRepeat;

    const JsonValue* positions = Field(object, "positions", JsonValue::Kind::Array);
    if (positions == nullptr) return missing("positions");
    // Cleared because the vector still holds the previous draw's positions. An empty array is
    // accepted.
    draw.positions.clear();
    for (const JsonValue& item : positions->items) {
        const std::optional<uint64_t> position = item.AsUnsigned();
        if (!position) return missing("positions");
        draw.positions.push_back(*position);
    }
    const JsonValue* winners = Field(object, "winners", JsonValue::Kind::Array);
    if (winners == nullptr) return missing("winners");
    // The winners' strings keep their storage from draw to draw.
    draw.winners.resize(winners->items.size());
    // Refilled by one flag per winner, so after a successful Read index i means the same winner
    // here and in the winners list.
    draw.designated.clear();
    for (size_t i = 0; i < winners->items.size(); ++i) {
        const JsonValue& item = winners->items[i];
        if (item.kind != JsonValue::Kind::Object || !RecordText(item, draw.winners[i]))
            return missing("winners");
        const std::optional<bool> designated = BoolField(item, "designated");
        if (!designated) return missing("winners");
        draw.designated.push_back(*designated);
    }
    const JsonValue* designatedTexts = Field(object, "designatedTexts", JsonValue::Kind::Array);
    // The target array has exactly three slots, so a shorter or longer list is refused rather than
    // padded or cut.
    if (designatedTexts == nullptr || designatedTexts->items.size() != 3) return missing("designatedTexts");
    for (size_t i = 0; i < 3; ++i) {
        const JsonValue& item = designatedTexts->items[i];
        if (item.kind != JsonValue::Kind::Object || !RecordText(item, draw.designatedTexts[i]))
            return missing("designatedTexts");
    }
    // The one field whose absence does not fail the draw; a value that is no string is treated the
    // same way. Assigning it each time also clears the hash left by the previous draw.
    draw.resultsSha256 = StringField(object, "resultsSha256");
    return &draw;
}

}  // namespace korvani
