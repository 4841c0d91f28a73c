/*
 * Stores which columns a list's entries were joined from, in an INI file beside the list, and cuts
 * entries back into those columns. Writing and reading hold to the same limits: a joiner that is
 * not empty and 2 to 256 named columns. SplitEntry needs no file; it takes the joiner and the
 * column count from its caller.
 */
#include "draw/ListColumns.h"

#include <system_error>

#include "config/IniFile.h"
#include "platform/FileIo.h"
#include "platform/GbkLiteral.h"

namespace korvani {

namespace {

constexpr size_t kMaxColumns = 256;

std::string_view Section() {
    return Gbk("名单列");
}

// Values are quoted so that a joiner of blanks keeps its blanks.
std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string NameKey(size_t index) {
    return Gbk("列") + std::to_string(index + 1);
}

// Needed because the second byte of a GBK character can equal an ASCII one such as '|' (0x7C),
// which a bytewise search would take for a joiner.
size_t CharacterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

std::filesystem::path ListColumnsPath(const std::filesystem::path& appDir) {
    return appDir / u8"抽奖号码库_列.ini";
}

std::optional<ListColumns> ReadListColumns(const std::filesystem::path& appDir) {
    const std::filesystem::path path = ListColumnsPath(appDir);
    if (!IsRegularFile(path)) return std::nullopt;
    const IniFile file(path);
    ListColumns columns;
    columns.joiner = file.ReadSetting(Section(), Gbk("连接符"));
    const std::string count = file.ReadSetting(Section(), Gbk("列数"));
    size_t n = 0;
    for (const char c : count) {
        // Testing n before each multiplication keeps it below 2570, so a long row of digits cannot
        // overflow. An empty count leaves n at 0 and is refused below.
        if (c < '0' || c > '9' || n > kMaxColumns) return std::nullopt;
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    if (columns.joiner.empty() || n < 2 || n > kMaxColumns) return std::nullopt;
    for (size_t i = 0; i < n; ++i) {
        std::string name = file.ReadSetting(Section(), NameKey(i));
        if (name.empty()) return std::nullopt;
        columns.names.push_back(std::move(name));
    }
    return columns;
}

bool WriteListColumns(const std::filesystem::path& appDir, const ListColumns& columns) {
    // Checked before the removal, so a refused call leaves the existing file as it was.
    if (columns.joiner.empty() || columns.names.size() < 2 || columns.names.size() > kMaxColumns)
        return false;
    // A fresh file: keys of an earlier, wider list must not linger.
    if (!RemoveListColumns(appDir)) return false;
    IniFile file(ListColumnsPath(appDir));
    std::vector<std::string> values;
    std::vector<std::string> keys;
    values.push_back(Quoted(columns.joiner));
    values.push_back(std::to_string(columns.names.size()));
    for (size_t i = 0; i < columns.names.size(); ++i) {
        keys.push_back(NameKey(i));
        values.push_back(Quoted(columns.names[i]));
    }
    std::vector<IniFile::Setting> settings;
    settings.push_back({Section(), Gbk("连接符"), values[0]});
    settings.push_back({Section(), Gbk("列数"), values[1]});
    // values holds the joiner at 0, the count at 1 and the name of column i at i + 2. Settings are
    // built only once both vectors are full, so no later growth moves the strings handed over.
    for (size_t i = 0; i < keys.size(); ++i) settings.push_back({Section(), keys[i], values[i + 2]});
    return file.WriteSettings(settings);
}

bool RemoveListColumns(const std::filesystem::path& appDir) {
    const std::filesystem::path path = ListColumnsPath(appDir);
    if (!PathExists(path)) return true;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // Whether the file is still there decides the result, not the error code.
    if (PathExists(path)) return false;
    SyncFolder(appDir);
    return true;
}

std::optional<std::vector<std::string>> SplitEntry(std::string_view entry, std::string_view joiner,
                                                   size_t count) {
    if (joiner.empty() || count == 0) return std::nullopt;
    std::vector<std::string> cells;
    size_t begin = 0;
    size_t at = 0;
    while (at < entry.size()) {
        if (entry.substr(at, joiner.size()) == joiner) {
            // The rest after this joiner is one more cell. With count 2, the second joiner in
            // "a-b-c" already means three cells, so the entry is refused.
            if (cells.size() + 1 >= count) return std::nullopt;
            cells.emplace_back(entry.substr(begin, at - begin));
            at += joiner.size();
            begin = at;
        } else {
            at += CharacterLength(entry, at);
        }
    }
    cells.emplace_back(entry.substr(begin));
    if (cells.size() != count) return std::nullopt;
    for (const std::string& cell : cells) {
        if (cell.empty()) return std::nullopt;
    }
    return cells;
}

}  // namespace korvani
