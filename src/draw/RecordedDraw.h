#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/JsonValue.h"
#include "platform/GbkConversion.h"

namespace korvani {

// Typed fields of a record line: nothing when the field is missing or of another kind.
std::optional<std::string> StringField(const JsonValue& object, std::string_view key);
std::optional<bool> BoolField(const JsonValue& object, std::string_view key);
std::optional<uint64_t> UnsignedField(const JsonValue& object, std::string_view key);
std::optional<int64_t> IntegerField(const JsonValue& object, std::string_view key);

// A draw as the record states it, with its texts back in GBK.
struct RecordedDraw {
    uint64_t tier = 0;
    std::string tierText;
    int64_t first = 0;
    int64_t last = 0;
    uint32_t seed = 0;
    uint64_t poolCount = 0;
    int64_t quota = 0;
    bool allowRepeat = false;
    std::vector<uint64_t> positions;
    std::vector<std::string> winners;
    std::vector<bool> designated;
    std::array<std::string, 3> designatedTexts;
    // The SHA-256 of 抽奖结果.txt as this draw leaves it; older records leave it out.
    std::optional<std::string> resultsSha256;
};

// Reads the draw objects of a record one after another into the same storage, with one pair of
// GBK converters for all their texts (opening a converter costs more than converting a name): the
// verifier reads a million winners this way.
class DrawReader {
public:
    DrawReader();

    // The draw `object` states, valid until the next Read; null on a missing or malformed field,
    // which `problem` then names (UTF-8).
    const RecordedDraw* Read(const JsonValue& object, std::string& problem);
    // The GBK bytes of an object written by AppendRecordText, exactly as RecordTextToGbk gives
    // them, into `gbk`; false where RecordTextToGbk gives nothing.
    bool RecordText(const JsonValue& object, std::string& gbk);

private:
    bool Utf8ToGbk(std::string_view utf8, std::string& gbk);

    RecordedDraw m_draw;
    GbkConverter m_toGbk{GbkConverter::Direction::Utf8ToGbk};
    GbkConverter m_toUtf8{GbkConverter::Direction::GbkToUtf8};
    std::string m_back;
    // Whether every ASCII character converts to itself and back, so ASCII texts need no converter.
    bool m_asciiUnchanged = false;
};

}  // namespace korvani
