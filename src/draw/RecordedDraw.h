#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/JsonValue.h"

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

// Reads a draw object; on a missing or malformed field, names it in `problem` (UTF-8).
std::optional<RecordedDraw> ReadDraw(const JsonValue& object, std::string& problem);

}  // namespace korvani
