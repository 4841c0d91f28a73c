#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvani {

// One JSON value, as the audit record reads it back. Strings hold UTF-8; a number keeps its
// literal text, so a large integer is never rounded through a double.
struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // the string, or the number's literal
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

    // The member `key` of an object; null when absent or when this is not an object.
    const JsonValue* Find(std::string_view key) const;
    // A number without fraction or exponent that fits the type; nothing otherwise.
    std::optional<uint64_t> AsUnsigned() const;
    std::optional<int64_t> AsInteger() const;
};

struct JsonParseResult {
    std::optional<JsonValue> value;
    // When value is empty: whether the text stopped short of a whole value (a line cut off while
    // it was written), where the fault is (byte offset) and what it is.
    bool truncated = false;
    size_t errorOffset = 0;
    std::string error;
};

// Parses `text` as exactly one JSON value with optional blanks around it. Objects with a key
// given twice are refused (a reader could take either). Nesting deeper than 64 is refused, so a
// hostile line cannot exhaust the stack.
JsonParseResult ParseJson(std::string_view text);

// Parses one text after another exactly as ParseJson does, building each value in the storage of
// the one before: a reader of many lines of the same shape (the audit record's draws) allocates
// next to nothing per line.
class JsonReader {
public:
    // The result ParseJson(text) gives; it stays valid until the next Parse.
    const JsonParseResult& Parse(std::string_view text);

private:
    JsonParseResult m_result;
    JsonValue m_spare;  // the storage of a value whose parse failed
};

// Appends `utf8` as a JSON string literal: quotes, backslashes and control characters escaped,
// everything else as it stands.
void AppendJsonString(std::string& out, std::string_view utf8);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace korvani
