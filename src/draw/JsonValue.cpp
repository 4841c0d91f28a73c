/*
 * Reads JSON text into JsonValue trees, escapes strings for writing and checks UTF-8. A Parser
 * walks one text once, by recursive descent: ParseValue looks at the next character and hands over
 * to the method for that kind, which may call ParseValue again for nested values. The first fault
 * ends the walk, and Run copies its place and wording into the result. ParseJson starts from an
 * empty value, while JsonReader feeds each parse the storage of the last one, so the parse methods
 * must cope with leftovers in the value they fill.
 */
#include "draw/JsonValue.h"

#include <charconv>
#include <cstring>
#include <unordered_set>

namespace korvani {

namespace {

// Depth counts from 0 at the outermost value, so a value inside 64 containers still parses and one
// inside 65 is refused.
constexpr int kMaxDepth = 64;
constexpr size_t kLinearKeys = 16;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// Used for one text only, since the position and the fault are never reset. Each parse method
// starts with m_pos on the first character of its value and, on success, leaves it just past the
// last one. Once a method returns false, its caller must return false as well without reading on.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // Parses into `value`, whatever it held before; false with the fault in `result` when the text
    // is no JSON value (`value` is then left half-built).
    bool Run(JsonValue& value, JsonParseResult& result) {
        SkipBlanks();
        if (ParseValue(value, 0)) {
            SkipBlanks();
            if (m_pos != m_text.size()) Fail("值结束后还有多余的文字");
        }
        if (m_failed) {
            result.truncated = m_truncated;
            result.errorOffset = m_errorAt;
            result.error = m_error;
        }
        return !m_failed;
    }

private:
    // Keeps the first fault and its offset; a later call changes neither. It returns false so that
    // a caller can fail and leave in one statement.
    bool Fail(std::string what) {
        if (!m_failed) {
            m_failed = true;
            m_errorAt = m_pos;
            m_error = std::move(what);
        }
        return false;
    }
    // The text ended where more was expected.
    bool Truncated() {
        m_truncated = true;
        return Fail("文字在一个值的中间结束了");
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return m_text[m_pos]; }

    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n')) ++m_pos;
    }

    // Compares character by character so that a cut-off word differs from a wrong one: "tru" at
    // the end of the text counts as truncated, while "trux" fails at the x.
    bool Expect(std::string_view word) {
        for (char c : word) {
            if (AtEnd()) return Truncated();
            if (Peek() != c) return Fail("出现了不该有的字符");
            ++m_pos;
        }
        return true;
    }

    // `out` may hold an earlier value: every field is set afresh, and the storage of its strings and
    // lists is reused.
    bool ParseValue(JsonValue& out, int depth) {
        if (depth > kMaxDepth) return Fail("嵌套层数太多");
        if (AtEnd()) return Truncated();
        out.boolean = false;
        out.text.clear();
        // Items and members survive only where the new value is of the same container kind,
        // because ParseArray and ParseObject overwrite them in place and trim the rest. For other
        // kinds they must go here, or an old list would hang on to a new string or number.
        if (Peek() != '[') out.items.clear();
        if (Peek() != '{') out.members.clear();
        switch (Peek()) {
            case '{':
                return ParseObject(out, depth);
            case '[':
                return ParseArray(out, depth);
            case '"':
                out.kind = JsonValue::Kind::String;
                return ParseString(out.text);
            case 't':
                out.kind = JsonValue::Kind::Bool;
                out.boolean = true;
                return Expect("true");
            case 'f':
                out.kind = JsonValue::Kind::Bool;
                out.boolean = false;
                return Expect("false");
            case 'n':
                out.kind = JsonValue::Kind::Null;
                return Expect("null");
            default:
                // Any other character lands here too, such as a stray letter or bracket.
                // ParseNumber then finds no digit and reports an unexpected character.
                return ParseNumber(out);
        }
    }

    bool ParseObject(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::Object;
        ++m_pos;
        SkipBlanks();
        if (AtEnd()) return Truncated();
        if (Peek() == '}') {
            ++m_pos;
            out.members.clear();
            return true;
        }
        std::unordered_set<std::string> keys;
        size_t count = 0;  // members read so far; the ones after them are storage to reuse
        for (;;) {
            SkipBlanks();
            if (AtEnd()) return Truncated();
            if (Peek() != '"') return Fail("这里应当是一个键名");
            const size_t keyAt = m_pos;
            // Grow only when no leftover member is free. The references taken next stay valid
            // through the nested ParseValue, which writes into this member's value and never
            // touches this vector.
            if (count == out.members.size()) out.members.emplace_back();
            auto& [key, value] = out.members[count];
            // ParseString appends, so a reused key must be emptied first.
            key.clear();
            if (!ParseString(key)) return false;
            // A hostile line may hold very many keys: past a few, they are looked up in a set.
            bool seen = false;
            if (count < kLinearKeys) {
                for (size_t i = 0; i < count && !seen; ++i) seen = out.members[i].first == key;
            } else {
                // The set is empty only on the first visit, at the 17th key. It then takes in the
                // 16 keys checked by scanning, and from there on insert both looks up and records.
                if (keys.empty()) {
                    for (size_t i = 0; i < count; ++i) keys.insert(out.members[i].first);
                }
                seen = !keys.insert(key).second;
            }
            if (seen) {
                // Moves back to the opening quote of the repeated key, so the reported offset
                // points at it and not past it.
                m_pos = keyAt;
                return Fail("键名“" + key + "”出现了两次");
            }
            SkipBlanks();
            if (AtEnd()) return Truncated();
            if (Peek() != ':') return Fail("这里应当是“:”");
            ++m_pos;
            SkipBlanks();
            if (!ParseValue(value, depth + 1)) return false;
            ++count;
            SkipBlanks();
            if (AtEnd()) return Truncated();
            if (Peek() == '}') {
                ++m_pos;
                // Drops members left from a longer earlier object. Three old members and two new
                // ones leave count at 2, and without the resize the third would look like part of
                // this object.
                out.members.resize(count);
                return true;
            }
            if (Peek() != ',') return Fail("这里应当是“,”或“}”");
            ++m_pos;
        }
    }

    bool ParseArray(JsonValue& out, int depth) {
        out.kind = JsonValue::Kind::Array;
        ++m_pos;
        SkipBlanks();
        if (AtEnd()) return Truncated();
        if (Peek() == ']') {
            ++m_pos;
            out.items.clear();
            return true;
        }
        size_t count = 0;  // items read so far; the ones after them are storage to reuse
        for (;;) {
            SkipBlanks();
            if (count == out.items.size()) out.items.emplace_back();
            // After a comma a value must follow: in "[1,]" ParseValue meets the closing bracket
            // and fails, so a trailing comma is refused.
            if (!ParseValue(out.items[count], depth + 1)) return false;
            ++count;
            SkipBlanks();
            if (AtEnd()) return Truncated();
            if (Peek() == ']') {
                ++m_pos;
                // Cuts off items left from a longer earlier array.
                out.items.resize(count);
                return true;
            }
            if (Peek() != ',') return Fail("这里应当是“,”或“]”");
            ++m_pos;
        }
    }

    bool ParseHex4(uint32_t& code) {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd()) return Truncated();
            const char c = Peek();
            uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return Fail("\\u转义写法有误");
            }
            code = code * 16 + digit;
            ++m_pos;
        }
        return true;
    }

    // Spreads the code point over one to four bytes, six bits in each byte after the first. U+20AC
    // takes the three-byte branch: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC. The
    // caller must already have ruled out surrogates.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // Appends the decoded text to `out`, which callers empty beforehand. Bytes from 0x80 up are
    // copied as they stand, with no check that they form valid UTF-8.
    bool ParseString(std::string& out) {
        ++m_pos;  // the opening quote
        for (;;) {
            if (AtEnd()) return Truncated();
            const char c = Peek();
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) return Fail("字符串中有控制字符");
            if (c != '\\') {
                // The plain characters up to the next quote, backslash or control character at once.
                const size_t from = m_pos;
                while (!AtEnd() && Peek() != '"' && Peek() != '\\' &&
                       static_cast<unsigned char>(Peek()) >= 0x20)
                    ++m_pos;
                out.append(m_text.substr(from, m_pos - from));
                continue;
            }
            ++m_pos;
            if (AtEnd()) return Truncated();
            const char escape = Peek();
            ++m_pos;
            switch (escape) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    uint32_t code = 0;
                    if (!ParseHex4(code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        uint32_t low = 0;
                        if (!Expect("\\u") || !ParseHex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Fail("不成对的UTF-16代理项");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return Fail("不成对的UTF-16代理项");
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default:
                    // Steps back so that the reported offset is that of the character after the
                    // backslash.
                    --m_pos;
                    return Fail("未知的转义写法");
            }
        }
    }

    // Checks the form of the number and keeps its literal without computing a value, so size and
    // precision have no limit here. Text ending right after a minus sign, a point or an exponent
    // mark counts as truncated.
    bool ParseNumber(JsonValue& out) {
        const size_t start = m_pos;
        auto digits = [&] {
            const size_t from = m_pos;
            while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++m_pos;
            return m_pos - from;
        };
        if (!AtEnd() && Peek() == '-') ++m_pos;
        if (AtEnd()) return Truncated();
        // A leading zero stands alone: "012" ends the number after the 0, and the caller then
        // refuses the 1 as text that does not belong there.
        if (Peek() == '0') {
            ++m_pos;
        } else if (digits() == 0) {
            return Fail("出现了不该有的字符");
        }
        if (!AtEnd() && Peek() == '.') {
            ++m_pos;
            if (AtEnd()) return Truncated();
            if (digits() == 0) return Fail("这里应当是数字");
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            ++m_pos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++m_pos;
            if (AtEnd()) return Truncated();
            if (digits() == 0) return Fail("这里应当是数字");
        }
        out.kind = JsonValue::Kind::Number;
        out.text.assign(m_text.substr(start, m_pos - start));
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    bool m_failed = false;
    bool m_truncated = false;
    size_t m_errorAt = 0;
    std::string m_error;
};

// Reads the kept literal and requires that all of it is used. "1.5" and "1e3" stop early and give
// nothing, as does a value out of range. from_chars takes no minus sign for an unsigned type, so
// "-1" gives nothing there.
template <class Int>
std::optional<Int> ParseInteger(const JsonValue& value) {
    if (value.kind != JsonValue::Kind::Number) return std::nullopt;
    Int result{};
    const char* begin = value.text.data();
    const char* end = begin + value.text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, result);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return result;
}

}  // namespace

// Scans in written order and returns a pointer into this value, which holds only as long as the
// members are not changed.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (kind != Kind::Object) return nullptr;
    for (const auto& [name, value] : members) {
        if (name == key) return &value;
    }
    return nullptr;
}

std::optional<uint64_t> JsonValue::AsUnsigned() const {
    return ParseInteger<uint64_t>(*this);
}

std::optional<int64_t> JsonValue::AsInteger() const {
    return ParseInteger<int64_t>(*this);
}

JsonParseResult ParseJson(std::string_view text) {
    JsonParseResult result;
    JsonValue value;
    if (Parser(text).Run(value, result)) result.value = std::move(value);
    return result;
}

const JsonParseResult& JsonReader::Parse(std::string_view text) {
    // The storage lies in the last result after a success and in m_spare after a failure. `text`
    // must not point into the previous result, since its strings are about to be overwritten.
    JsonValue value = m_result.value ? std::move(*m_result.value) : std::move(m_spare);
    m_result = JsonParseResult();
    if (Parser(text).Run(value, m_result)) {
        m_result.value = std::move(value);
    } else {
        m_spare = std::move(value);
    }
    return m_result;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : utf8) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up could compare as below
        // 0x20 and be escaped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out.append("\\n");
        } else if (c == '\r') {
            out.append("\\r");
        } else if (c == '\t') {
            out.append("\\t");
        } else if (byte < 0x20 || byte == 0x7F) {
            out.append("\\u00");
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        // Runs of ASCII, the bulk of a record line, eight bytes at a time.
        if (n - i >= sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            // One test covers eight bytes, since ASCII leaves the top bit of each clear, and byte
            // order does not matter. If any bit is set, the code below handles one character and
            // the next round tries a whole word again.
            if ((word & kHighBits) == 0) {
                i += sizeof word;
                continue;
            }
        }
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t code = 0;
        uint32_t min = 0;
        // The first byte fixes the length, its own payload bits and the smallest code point that
        // needs that length. C0 and C1 could only start overlong forms, and bytes from F5 up would
        // exceed U+10FFFF.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            code = b0 & 0x1Fu;
            min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            code = b0 & 0x0Fu;
            min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            code = b0 & 0x07u;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            code = (code << 6) | (b & 0x3Fu);
        }
        // The first byte alone does not settle these cases: E0 80 80 decodes to 0, below the
        // minimum 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace korvani
