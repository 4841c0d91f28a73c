#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "draw/ListTable.h"
#include "draw/ReadProgress.h"

struct zip;
struct zip_file;

namespace korvani {

class XmlScanner;

// Decodes the _xHHHH_ escapes with which a spreadsheet writes characters XML cannot carry
// ("李_x56DB_" is "李四"; "_x005F_" is a literal underscore).
void DecodeXlsxEscapes(std::string& text);
// The number of characters of UTF-8 text.
size_t Utf8CharCount(std::string_view utf8);

// Reads the cells of an .xlsx workbook as the sheet shows them: shared and inline strings,
// numbers through their number format (leading zeros, dates, percent, currency), booleans, the
// cached values of formulas, empty cells and rows and gaps in the row numbers. Error values read
// as empty and are counted; hidden rows and rows hidden by the filter are marked; values under a
// merged range other than its first cell are dropped.
//
// The package is opened the standard way (the workbook found through the package's
// relationships, part names matched regardless of letter case). A workbook comes from outside, so
// the reader bounds what it builds as well as what it unzips: kUnzippedLimit bytes in all, at
// most kSharedStringLimit shared strings (four for each row a sheet may have) holding
// kSharedTextLimit bytes, kCellLimit cells, and
// kCellCharLimit characters in a cell (a spreadsheet's own limit). It refuses XML that declares a
// DTD (entity expansion), and an old .xls or encrypted workbook with a message of its own.
class XlsxReader {
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // Opens the workbook and reads its sheet names. False, with Error(), when it cannot.
    // `progress` is told the bytes unzipped so far, of what the parts to read say they hold, and
    // may stop the reading (false, Stopped()); so for ReadSheet.
    bool Open(const std::filesystem::path& file, const ReadProgress& progress = {});
    // The sheets' names (UTF-8) in workbook order.
    const std::vector<std::string>& SheetNames() const { return m_sheetNames; }
    // Whether the sheet at 0-based `index` is hidden (its tab is not shown).
    bool SheetHidden(size_t index) const { return index < m_sheetHidden.size() && m_sheetHidden[index]; }
    // Reads the sheet at 0-based `index` into a fresh table. False, with Error(), when it cannot.
    bool ReadSheet(size_t index, ListTable& table, const ReadProgress& progress = {});
    // Whether the last call failed because its progress stopped it.
    bool Stopped() const { return m_stopped; }
    // Why the last call failed (UTF-8, for the operator).
    const std::string& Error() const { return m_error; }

    static constexpr uint64_t kUnzippedLimit = 512ull * 1024 * 1024;
    static constexpr size_t kSharedStringLimit = 4'000'000;
    static constexpr size_t kSharedTextLimit = 64ull * 1024 * 1024;
    static constexpr size_t kCellLimit = 8'000'000;
    static constexpr size_t kCellCharLimit = 32'767;
    // Tests lower the limit to try the guard without unzipping half a gigabyte; 0 restores it.
    static void SetUnzippedLimitForTesting(uint64_t bytes);

private:
    struct Part;
    bool FindPart(const std::string& name, uint64_t* index) const;
    uint64_t PartSize(const std::string& name) const;
    std::function<int64_t(char*, size_t)> PartSource(zip_file* file);
    std::unique_ptr<Part> OpenPart(const std::string& name);
    bool ReadRelationships(const std::string& part, std::vector<std::pair<std::string, std::string>>& rels,
                           std::unordered_map<std::string, std::string>* byId);
    bool ReadSharedStrings();
    bool ReadStyles();
    bool ParseSheet(XmlScanner& xml, ListTable& table);
    bool XmlFailed(const XmlScanner& xml, const std::string& what);
    bool Fail(std::string message);
    std::string_view FormatOf(uint32_t style) const;

    zip* m_zip = nullptr;
    uint64_t m_unzipped = 0;
    std::unordered_map<std::string, uint64_t> m_parts;  // lower-case part name -> zip index
    std::vector<std::string> m_sheetNames;
    std::vector<std::string> m_sheetPaths;
    std::vector<bool> m_sheetHidden;
    std::string m_sharedPath;
    std::string m_stylesPath;
    bool m_date1904 = false;
    bool m_sharedRead = false;
    bool m_hasShared = false;
    std::shared_ptr<std::string> m_shared;  // every shared string back to back
    std::vector<uint32_t> m_sharedEnds;     // where each ends
    std::vector<uint32_t> m_sharedTooLong;  // strings past kCellCharLimit, kept empty
    bool m_stylesRead = false;
    std::vector<uint32_t> m_styleFormat;  // number format id of each cell style
    std::unordered_map<uint32_t, std::string> m_customFormats;
    std::string m_error;
    ProgressCheck* m_check = nullptr;  // of the call under way
    uint64_t m_checkBase = 0;          // m_unzipped when that call began
    bool m_stopped = false;
};

}  // namespace korvani
