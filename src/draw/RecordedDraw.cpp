#include "draw/RecordedDraw.h"

#include "draw/AuditRecord.h"
#include "platform/GbkConversion.h"

namespace korvani {

namespace {

const JsonValue* Field(const JsonValue& object, std::string_view key, JsonValue::Kind kind) {
    const JsonValue* value = object.Find(key);
    return value != nullptr && value->kind == kind ? value : nullptr;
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

std::optional<uint64_t> UnsignedField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value == nullptr ? std::nullopt : value->AsUnsigned();
}

std::optional<int64_t> IntegerField(const JsonValue& object, std::string_view key) {
    const JsonValue* value = object.Find(key);
    return value == nullptr ? std::nullopt : value->AsInteger();
}

std::optional<RecordedDraw> ReadDraw(const JsonValue& object, std::string& problem) {
    RecordedDraw draw;
    auto missing = [&](std::string_view field) {
        problem = "字段“" + std::string(field) + "”缺失或格式有误";
        return std::nullopt;
    };
    const std::optional<uint64_t> tier = UnsignedField(object, "tier");
    if (!tier || *tier > 8) return missing("tier");
    draw.tier = *tier;
    if (const JsonValue* gbk = Field(object, "tierNameGbk", JsonValue::Kind::String)) {
        JsonValue holder;
        holder.kind = JsonValue::Kind::Object;
        holder.members.emplace_back("gbk", *gbk);
        std::optional<std::string> text = RecordTextToGbk(holder);
        if (!text) return missing("tierNameGbk");
        draw.tierText = std::move(*text);
    } else {
        const std::optional<std::string> name = StringField(object, "tierName");
        std::optional<std::string> text = name ? Utf8ToGbkExact(*name) : std::nullopt;
        if (!text) return missing("tierName");
        draw.tierText = std::move(*text);
    }
    const std::optional<int64_t> first = IntegerField(object, "first");
    const std::optional<int64_t> last = IntegerField(object, "last");
    const std::optional<uint64_t> seed = UnsignedField(object, "seed");
    const std::optional<uint64_t> poolCount = UnsignedField(object, "poolCount");
    const std::optional<int64_t> quota = IntegerField(object, "quota");
    const std::optional<bool> allowRepeat = BoolField(object, "allowRepeat");
    if (!first) return missing("first");
    if (!last) return missing("last");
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
    for (const JsonValue& item : positions->items) {
        const std::optional<uint64_t> position = item.AsUnsigned();
        if (!position) return missing("positions");
        draw.positions.push_back(*position);
    }
    const JsonValue* winners = Field(object, "winners", JsonValue::Kind::Array);
    if (winners == nullptr) return missing("winners");
    for (const JsonValue& item : winners->items) {
        std::optional<std::string> text =
            item.kind == JsonValue::Kind::Object ? RecordTextToGbk(item) : std::nullopt;
        const std::optional<bool> designated =
            item.kind == JsonValue::Kind::Object ? BoolField(item, "designated") : std::nullopt;
        if (!text || !designated) return missing("winners");
        draw.winners.push_back(std::move(*text));
        draw.designated.push_back(*designated);
    }
    const JsonValue* designatedTexts = Field(object, "designatedTexts", JsonValue::Kind::Array);
    if (designatedTexts == nullptr || designatedTexts->items.size() != 3) return missing("designatedTexts");
    for (size_t i = 0; i < 3; ++i) {
        const JsonValue& item = designatedTexts->items[i];
        std::optional<std::string> text =
            item.kind == JsonValue::Kind::Object ? RecordTextToGbk(item) : std::nullopt;
        if (!text) return missing("designatedTexts");
        draw.designatedTexts[i] = std::move(*text);
    }
    draw.resultsSha256 = StringField(object, "resultsSha256");
    return draw;
}

}  // namespace korvani
