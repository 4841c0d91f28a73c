#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// One INI file with the rules of the Windows private-profile functions, over GBK bytes.
//
// Reading: section and key names match regardless of ASCII case; leading bytes 1..32 (and trailing
// blanks) of the asked section and key names are ignored, and an empty name reads as the empty
// text; the value is the text after the first "=", blanks and tabs trimmed, one pair of enclosing
// quotes removed, cut to 10,239 bytes; the first of two equal sections (and the first of two equal
// keys) is the one read; a line starting with ";" is a comment. A missing file, section or key
// reads as the default. Lines may end with CR LF, LF or CR.
//
// Writing edits the file in place: an existing key's line is replaced, a missing key is added after
// the last key line of its section, a missing section is added at the end, a missing file is
// created; every other line keeps its bytes. Lines written end with CR LF. A value is cut at its
// first CR or LF, so it cannot break the file's lines; a name that could not be found again once
// written (empty, a key holding "=" or starting with ";" or "[", a line break) is refused. Each
// write replaces the file atomically at once, so what one part writes the next read sees, and an
// immediate exit loses nothing; a write that would leave the bytes as they are is skipped. A file
// that exists but cannot be read is never replaced.
//
// The parsed file is cached and re-read only when the file on disk changes (size, mtime, ctime or
// inode); a write always starts from the file as it is on disk.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    struct Setting {
        std::string_view section;
        std::string_view key;
        std::string_view value;
    };

    std::string ReadSetting(std::string_view section, std::string_view key,
                            std::string_view defaultValue = {}) const;
    // Returns false when the file could not be written (the caller may ignore it); LastFileError()
    // then tells why.
    bool WriteSetting(std::string_view section, std::string_view key, std::string_view value);
    // Several settings at once: the file is left as the same writes one by one would leave it, but
    // it is replaced once, so they reach the disk together or not at all. A refused name refuses
    // the whole list. On failure the file and what reads give stay as they were. An empty list
    // writes nothing.
    bool WriteSettings(const std::vector<Setting>& settings);

    const std::filesystem::path& Path() const;

    // For files that must reach the disk together with others: the file's bytes as the given
    // writes, in order, would leave them (with the same rules as WriteSetting), without writing
    // anything. Nothing when the file exists but cannot be read or a name is refused. The caller
    // writes the bytes and then calls Replaced().
    std::optional<std::string> EditedBytes(const std::vector<Setting>& settings) const;
    // Tells the cache that `bytes` now stand in the file, written by someone else.
    void Replaced(std::string bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace korvani
