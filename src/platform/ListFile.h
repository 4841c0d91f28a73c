#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "draw/ListTable.h"
#include "draw/ReadProgress.h"

namespace korvani {

class XlsxReader;

// A participant list to import, whatever its kind: an .xlsx workbook (one of its sheets), a .csv
// or .tsv file, or a .txt file with one entry per line. Text files are decoded from the encoding
// they are detected in; files past kListFileLimit bytes are refused before they are read.
class ListFile {
public:
    enum class Kind { Workbook, Csv, Tsv, Text };

    ListFile();
    ~ListFile();

    // Opens the file: reads a workbook's sheet names, or a text file whole. False, with Error().
    // `progress` is told the bytes read and may stop the reading (false, Stopped()); so for Read.
    bool Open(const std::filesystem::path& file, const ReadProgress& progress = {});
    Kind FileKind() const { return m_kind; }
    // Workbooks: the sheets' names. Text files: none.
    const std::vector<std::string>& SheetNames() const;
    // Workbooks: whether the sheet at 0-based `sheet` is hidden.
    bool SheetHidden(size_t sheet) const;
    // The 0-based sheet of the `ordinal`-th (from 1) sheet a person sees, hidden ones not counted.
    std::optional<size_t> VisibleSheet(size_t ordinal) const;
    // Text files: the encoding found, as shown to the operator (UTF-8). Workbooks: empty.
    const std::string& EncodingName() const { return m_encodingName; }
    // Reads the rows: of the sheet at 0-based `sheet` for a workbook (ignored otherwise).
    bool Read(size_t sheet, ListTable& table, const ReadProgress& progress = {});
    const std::string& Error() const { return m_error; }
    // Whether the last Open or Read failed because its progress stopped it.
    bool Stopped() const { return m_stopped; }

    static constexpr uint64_t kListFileLimit = 512ull * 1024 * 1024;

private:
    bool Stop();

    Kind m_kind = Kind::Text;
    std::unique_ptr<XlsxReader> m_workbook;
    std::string m_text;  // a text file decoded to UTF-8
    std::string m_encodingName;
    std::string m_error;
    bool m_stopped = false;
};

}  // namespace korvani
