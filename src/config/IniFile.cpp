#include "config/IniFile.h"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/FileIo.h"

namespace korvani {

namespace {

// A read gives at most this many bytes, as the Windows functions do with their 10,240-byte buffer.
constexpr size_t kMaxValueBytes = 10239;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLeadByte(char c) {
    return static_cast<unsigned char>(c) >= 0x81;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Section and key names match ignoring ASCII case; the bytes of two-byte GBK characters match
// exactly, since their trail byte may look like an ASCII letter.
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    while (i < a.size()) {
        if (IsLeadByte(a[i])) {
            if (a[i] != b[i]) return false;
            if (i + 1 < a.size() && a[i + 1] != b[i + 1]) return false;
            i += 2;
        } else {
            if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
            ++i;
        }
    }
    return true;
}

// An asked name loses its leading control bytes and blanks (1..32) and its trailing blanks, the
// latter so that a name written with them reads back.
std::string_view NormalizeName(std::string_view name) {
    size_t begin = 0;
    while (begin < name.size() && static_cast<unsigned char>(name[begin]) >= 1 &&
           static_cast<unsigned char>(name[begin]) <= 32)
        ++begin;
    size_t end = name.size();
    while (end > begin && IsBlank(name[end - 1])) --end;
    return name.substr(begin, end - begin);
}

// True when the text ends inside a two-byte character (a lead byte with nothing after it).
bool EndsInsideCharacter(std::string_view text) {
    size_t i = 0;
    while (i + 1 < text.size()) i += IsLeadByte(text[i]) ? 2 : 1;
    return i + 1 == text.size() && IsLeadByte(text[i]);
}

std::string CutValue(std::string_view value) {
    return std::string(value.substr(0, kMaxValueBytes));
}

enum class LineKind : uint8_t { Other, Section, Key };

struct Line {
    size_t begin = 0;
    size_t contentEnd = 0;  // before the line end
    size_t end = 0;         // after the line end
    size_t nameBegin = 0;
    size_t nameEnd = 0;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    LineKind kind = LineKind::Other;
};

struct Section {
    size_t nameBegin = 0;
    size_t nameEnd = 0;
    size_t headerLine = 0;
    size_t lineEnd = 0;  // one past its last line
};

}  // namespace

struct IniFile::Impl {
    // Missing: no file, every key is absent. Unreadable: something is there that cannot be read
    // (a folder, no permission); it reads as absent, and a write is refused so it is not replaced.
    enum class State { Unknown, Missing, Readable, Unreadable };

    std::filesystem::path path;
    State state = State::Unknown;
    FileStamp stamp;
    std::string bytes;
    std::vector<Line> lines;
    std::vector<Section> sections;

    explicit Impl(std::filesystem::path p) : path(std::move(p)) {}

    std::string_view Text(size_t begin, size_t end) const {
        return std::string_view(bytes).substr(begin, end - begin);
    }

    void Parse(std::string newBytes) {
        bytes = std::move(newBytes);
        lines.clear();
        sections.clear();
        const char* data = bytes.data();
        const size_t size = bytes.size();
        size_t pos = 0;
        while (pos < size) {
            Line line;
            line.begin = pos;
            const void* lf = std::memchr(data + pos, '\n', size - pos);
            const size_t limit = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
            const void* cr = std::memchr(data + pos, '\r', limit - pos);
            line.contentEnd = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : limit;
            line.end = line.contentEnd;
            if (line.end < size) {
                line.end +=
                    (data[line.end] == '\r' && line.end + 1 < size && data[line.end + 1] == '\n') ? 2 : 1;
            }
            Classify(line);
            if (line.kind == LineKind::Section) {
                if (!sections.empty()) sections.back().lineEnd = lines.size();
                sections.push_back(Section{line.nameBegin, line.nameEnd, lines.size(), 0});
            }
            lines.push_back(line);
            pos = line.end;
        }
        if (!sections.empty()) sections.back().lineEnd = lines.size();
    }

    void Classify(Line& line) const {
        const char* data = bytes.data();
        size_t start = line.begin;
        while (start < line.contentEnd && IsBlank(data[start])) ++start;
        if (start == line.contentEnd || data[start] == ';') return;
        if (data[start] == '[') {
            // The name runs to the last "]" that is a character of its own, not a GBK trail byte.
            size_t close = line.contentEnd;
            for (size_t i = start + 1; i < line.contentEnd;) {
                if (IsLeadByte(data[i]) && i + 1 < line.contentEnd) {
                    i += 2;
                } else {
                    if (data[i] == ']') close = i;
                    ++i;
                }
            }
            if (close == line.contentEnd) return;
            line.kind = LineKind::Section;
            Trim(start + 1, close, line.nameBegin, line.nameEnd);
            return;
        }
        const void* eq = std::memchr(data + start, '=', line.contentEnd - start);
        if (!eq) return;
        const size_t equals = static_cast<size_t>(static_cast<const char*>(eq) - data);
        line.kind = LineKind::Key;
        Trim(start, equals, line.nameBegin, line.nameEnd);
        Trim(equals + 1, line.contentEnd, line.valueBegin, line.valueEnd);
    }

    void Trim(size_t begin, size_t end, size_t& outBegin, size_t& outEnd) const {
        while (begin < end && IsBlank(bytes[begin])) ++begin;
        while (end > begin && IsBlank(bytes[end - 1])) --end;
        outBegin = begin;
        outEnd = end;
    }

    // Re-reads the file when it changed on disk since it was last parsed (or always, when forced).
    void Refresh(bool force) {
        FileStamp now;
        const StampResult result = TakeFileStamp(path, now);
        if (!force && state != State::Unknown && now == stamp) return;
        stamp = now;
        if (result == StampResult::Missing) {
            state = State::Missing;
            Parse({});
            return;
        }
        std::optional<std::string> content =
            result == StampResult::Present ? ReadWholeFile(path) : std::optional<std::string>{};
        if (!content) {
            state = State::Unreadable;
            Parse({});
            // A failed stat gives no stamp to compare with: try again at the next access.
            if (result == StampResult::Failed) state = State::Unknown;
            return;
        }
        state = State::Readable;
        Parse(std::move(*content));
    }

    const Section* FindSection(std::string_view name) const {
        for (const Section& section : sections) {
            if (NamesEqual(Text(section.nameBegin, section.nameEnd), name)) return &section;
        }
        return nullptr;
    }

    const Line* FindKey(const Section& section, std::string_view key) const {
        for (size_t i = section.headerLine + 1; i < section.lineEnd; ++i) {
            const Line& line = lines[i];
            if (line.kind == LineKind::Key && NamesEqual(Text(line.nameBegin, line.nameEnd), key))
                return &line;
        }
        return nullptr;
    }

    std::string Value(const Line& line) const {
        std::string_view value = Text(line.valueBegin, line.valueEnd);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return CutValue(value);
    }

    // The file's bytes after storing key=value in section.
    std::string Edited(std::string_view section, std::string_view key, std::string_view value) const {
        std::string result;
        result.reserve(bytes.size() + section.size() + key.size() + value.size() + 8);
        const Section* found = FindSection(section);
        if (!found) {
            result = bytes;
            if (!result.empty() && result.back() != '\n' && result.back() != '\r') result += "\r\n";
            result.append("[").append(section).append("]\r\n");
            result.append(key).append("=").append(value).append("\r\n");
            return result;
        }
        if (const Line* line = FindKey(*found, key)) {
            result.append(bytes, 0, line->begin);
            result.append(Text(line->nameBegin, line->nameEnd)).append("=").append(value).append("\r\n");
            result.append(bytes, line->end);
            return result;
        }
        size_t after = found->headerLine;
        for (size_t i = found->headerLine + 1; i < found->lineEnd; ++i) {
            if (lines[i].kind == LineKind::Key) after = i;
        }
        const Line& anchor = lines[after];
        result.append(bytes, 0, anchor.end);
        if (anchor.end == anchor.contentEnd) result += "\r\n";  // the file ended without a line end
        result.append(key).append("=").append(value).append("\r\n");
        result.append(bytes, anchor.end);
        return result;
    }
};

IniFile::IniFile(std::filesystem::path path) : m_impl(std::make_unique<Impl>(std::move(path))) {}

IniFile::~IniFile() = default;

const std::filesystem::path& IniFile::Path() const {
    return m_impl->path;
}

std::string IniFile::ReadSetting(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    section = NormalizeName(section);
    key = NormalizeName(key);
    if (m_impl->path.empty() || section.empty() || key.empty()) return {};
    m_impl->Refresh(false);
    if (const Section* found = m_impl->FindSection(section)) {
        if (const Line* line = m_impl->FindKey(*found, key)) return m_impl->Value(*line);
    }
    return CutValue(defaultValue);
}

namespace {

// The names as a write uses them, or nothing when a name could not be found again once written
// (it would start or break a line). A line break in the value would end the line and let the rest
// of the text pose as new keys, so the value is cut at its first one.
std::optional<IniFile::Setting> PrepareWrite(IniFile::Setting setting) {
    setting.section = NormalizeName(setting.section);
    setting.key = NormalizeName(setting.key);
    if (setting.section.empty() || setting.key.empty()) return std::nullopt;
    if (setting.section.find_first_of("\r\n") != std::string_view::npos ||
        EndsInsideCharacter(setting.section))
        return std::nullopt;
    if (setting.key.find_first_of("=\r\n") != std::string_view::npos || setting.key.front() == ';' ||
        setting.key.front() == '[') {
        return std::nullopt;
    }
    setting.value = setting.value.substr(0, setting.value.find_first_of("\r\n"));
    return setting;
}

}  // namespace

bool IniFile::WriteSetting(std::string_view section, std::string_view key, std::string_view value) {
    return WriteSettings({{section, key, value}});
}

bool IniFile::WriteSettings(const std::vector<Setting>& settings) {
    if (settings.empty()) return true;
    std::optional<std::string> edited = EditedBytes(settings);
    if (!edited) {
        NoteFileError(FileError::Other);
        return false;
    }
    // Rewriting identical bytes would change nothing but cost a sync; the window-size timer
    // stores the same values several times a second.
    if (m_impl->state == Impl::State::Readable && *edited == m_impl->bytes) return true;
    NoteFileError(FileError::None);
    if (!WriteFileAtomic(m_impl->path, *edited)) {
        if (LastFileError() == FileError::None) NoteFileError(FileError::Other);
        m_impl->state = Impl::State::Unknown;
        return false;
    }
    Replaced(std::move(*edited));
    return true;
}

std::optional<std::string> IniFile::EditedBytes(const std::vector<Setting>& settings) const {
    if (m_impl->path.empty()) return std::nullopt;
    std::vector<Setting> writes;
    writes.reserve(settings.size());
    for (const Setting& setting : settings) {
        const std::optional<Setting> write = PrepareWrite(setting);
        if (!write) return std::nullopt;
        writes.push_back(*write);
    }
    // Writes always start from the file as it is on disk now.
    m_impl->Refresh(true);
    if (m_impl->state != Impl::State::Readable && m_impl->state != Impl::State::Missing) return std::nullopt;
    if (writes.empty()) return m_impl->bytes;
    // Each edit works on the parse of the one before, as a read of the file the one before left
    // would; the cache gets the file's own bytes back after.
    std::string edited = m_impl->Edited(writes[0].section, writes[0].key, writes[0].value);
    if (writes.size() == 1) return edited;
    std::string original = std::move(m_impl->bytes);
    for (size_t i = 1; i < writes.size(); ++i) {
        m_impl->Parse(std::move(edited));
        edited = m_impl->Edited(writes[i].section, writes[i].key, writes[i].value);
    }
    m_impl->Parse(std::move(original));
    return edited;
}

void IniFile::Replaced(std::string bytes) {
    FileStamp written;
    if (TakeFileStamp(m_impl->path, written) != StampResult::Present) {
        m_impl->state = Impl::State::Unknown;
        return;
    }
    m_impl->stamp = written;
    m_impl->state = Impl::State::Readable;
    m_impl->Parse(std::move(bytes));
}

}  // namespace korvani
