#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/ListTable.h"

struct zip;
struct zip_file;

namespace korvani {

// Reads the cells of an .xlsx workbook: shared and inline strings, numbers (an integer-valued
// number without ".0"; a long ID number stored as text stays text), booleans, the cached values of
// formulas, empty cells and rows and gaps in the row numbers.
//
// A workbook comes from outside, so the reader guards itself: it refuses a file that is not a zip
// or is damaged, stops unzipping past kUnzippedLimit bytes in all (a zip bomb claims gigabytes in
// a few megabytes), and refuses XML that declares a DTD (entity expansion).
class XlsxReader {
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    // Opens the workbook and reads its sheet names. False, with Error(), when it cannot.
    bool Open(const std::filesystem::path& file);
    // The sheets' names (UTF-8) in workbook order.
    const std::vector<std::string>& SheetNames() const { return m_sheetNames; }
    // Reads the sheet at 0-based `index` into a fresh table. False, with Error(), when it cannot.
    bool ReadSheet(size_t index, ListTable& table);
    // Why the last call failed (UTF-8, for the operator).
    const std::string& Error() const { return m_error; }

    static constexpr uint64_t kUnzippedLimit = 512ull * 1024 * 1024;
    // Tests lower the limit to try the guard without unzipping half a gigabyte; 0 restores it.
    static void SetUnzippedLimitForTesting(uint64_t bytes);

private:
    enum class Entry { Read, Missing, Failed };
    Entry ReadEntry(const std::string& name, std::string& bytes);
    bool ReadSharedStrings();
    bool ParseSheet(zip_file* sheet, ListTable& table);
    bool Fail(std::string message);

    zip* m_zip = nullptr;
    uint64_t m_unzipped = 0;
    std::vector<std::string> m_sheetNames;
    std::vector<std::string> m_sheetPaths;
    bool m_sharedRead = false;
    bool m_hasShared = false;
    std::string m_shared;                // every shared string back to back
    std::vector<uint64_t> m_sharedEnds;  // where each ends
    std::string m_error;
};

}  // namespace korvani
