#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// The columns a participant list was joined from at its import (工号, 姓名, 部门 …) and the text
// between them, kept beside the list so an export can give the columns back. Texts are GBK.
struct ListColumns {
    std::string joiner;
    std::vector<std::string> names;
    bool operator==(const ListColumns&) const = default;
};

// The INI file beside 抽奖号码库.txt that holds them.
std::filesystem::path ListColumnsPath(const std::filesystem::path& appDir);

// The columns of the list in `appDir`; nothing when the file is missing or does not describe at
// least two columns and a joiner.
std::optional<ListColumns> ReadListColumns(const std::filesystem::path& appDir);
// Replaces the file (atomically). False when it could not be written.
bool WriteListColumns(const std::filesystem::path& appDir, const ListColumns& columns);
// Removes the file, so a list written next is never read with another list's columns. False when
// it is still there afterwards.
bool RemoveListColumns(const std::filesystem::path& appDir);

// The entry's cells: the entry cut at every joiner (found on character boundaries). Nothing when
// that does not give exactly `count` cells (a row with an empty cell, a cell holding the joiner, an
// entry added by hand).
std::optional<std::vector<std::string>> SplitEntry(std::string_view entry, std::string_view joiner,
                                                   size_t count);

}  // namespace korvani
