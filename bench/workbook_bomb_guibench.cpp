// Workbooks built to exhaust the reader: 500 MiB of empty shared strings in a zip of under a
// megabyte, shared strings that expand past what the reader keeps, one string of 500 MiB, and a
// string of a megabyte used by 12,000 cells. Each is read in a child
// process, so the figures are the time and the peak memory of that one read; the baseline is
// unzipping the same part without reading it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchData.h"
#include "platform/ListFile.h"

namespace korvani {
namespace {

const std::string kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

enum class Bomb { EmptyStrings, ManyStrings, OneHugeString, OneLongStringManyCells };

// Writes the parts the reader needs to get from the workbook through rId1 to its one sheet, and
// from the sheet's cells to the shared strings. The relationship's target is relative to xl/.
void WriteWorkbook(const std::filesystem::path& file, const std::string& shared, const std::string& cells) {
    const std::string workbook =
        "<workbook " + kMain +
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const std::string sheet = "<worksheet " + kMain + "><sheetData>" + cells + "</sheetData></worksheet>";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const std::pair<const char*, const std::string*> parts[] = {{"xl/workbook.xml", &workbook},
                                                                {"xl/_rels/workbook.xml.rels", &rels},
                                                                {"xl/worksheets/sheet1.xml", &sheet},
                                                                {"xl/sharedStrings.xml", &shared}};
    for (const auto& [name, bytes] : parts) {
        // The final 0 leaves the bytes with the caller: libzip keeps the pointer and reads through
        // it in zip_close, so the four strings must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
        // The strongest deflate level, which shrinks such repetitive text to a tiny share of its
        // size.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    zip_close(archive);
}

// Made in a child process, so building the bomb costs this process nothing.
void MakeInChild(const std::filesystem::path& file, Bomb bomb) {
    const pid_t child = ::fork();
    // The child must end inside this branch; if it returned, it would carry on with the parent's
    // loop in main.
    if (child == 0) {
        std::string shared = "<sst " + kMain + ">";
        // By default a single cell uses shared string 0, so the load lies in the string table and
        // not in the sheet.
        std::string cells = "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>";
        if (bomb == Bomb::EmptyStrings) {
            // An entry is 13 bytes, so 500 MiB hold about 40 million strings without a single
            // character of text.
            const std::string one = "<si><t/></si>";
            while (shared.size() < 500ull * 1024 * 1024) shared += one;
        } else if (bomb == Bomb::ManyStrings) {
            char text[64];
            // The number makes each string different. Padded to 20 digits it fits the largest
            // uint64_t, so an entry is 51 bytes in UTF-8, within the 64 of the buffer, and 120 MiB
            // hold about 2.5 million of them.
            for (uint64_t i = 0; shared.size() < 120ull * 1024 * 1024; ++i) {
                std::snprintf(text, sizeof text, "<si><t>员工%020llu号名单</t></si>",
                              static_cast<unsigned long long>(i));
                shared += text;
            }
        } else if (bomb == Bomb::OneHugeString) {
            shared += "<si><t>" + std::string(500ull * 1024 * 1024, 'a') + "</t></si>";
        } else {
            // Small on disk and in the table, but 12'000 cells times 1 MiB would come to nearly 12
            // GiB if the text were copied out for each cell.
            shared += "<si><t>" + std::string(1024 * 1024, 'a') + "</t></si>";
            cells.clear();
            for (int row = 1; row <= 12'000; ++row)
                cells += "<row r=\"" + std::to_string(row) + "\"><c t=\"s\"><v>0</v></c></row>";
        }
        shared += "</sst>";
        WriteWorkbook(file, shared, cells);
        // Leaves without flushing stdio: the child has a copy of the lines the parent has printed
        // but not yet flushed, and a normal exit could print them twice.
        std::_Exit(0);
    }
    // Waiting here means the child has ended before the caller opens the workbook.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Sent through a pipe as raw bytes, so the message is a fixed array; a std::string would arrive as
// a pointer into the child's memory.
struct Figures {
    double seconds = 0;
    long peakKb = 0;
    char message[512] = {};
};

// Reads the workbook in a child process: its time, its peak memory and what it said.
Figures ReadInChild(const std::filesystem::path& file) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        Figures figures;
        const auto start = std::chrono::steady_clock::now();
        ListFile list;
        ListTable table;
        // A workbook refused by Open is never passed to Read. The refusal may come from either
        // step, and Error() supplies its words.
        const bool read = list.Open(file) && list.Read(0, table);
        figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // On Linux ru_maxrss is in KiB and is the highest level the process reached, so memory
        // already released still counts.
        figures.peakKb = usage.ru_maxrss;
        // Cuts a longer message at 511 characters and always ends it with a zero.
        std::snprintf(figures.message, sizeof figures.message, "%s",
                      read ? "(read without complaint)" : list.Error().c_str());
        if (::write(pipeEnds[1], &figures, sizeof figures) != sizeof figures) std::_Exit(1);
        std::_Exit(0);
    }
    ::close(pipeEnds[1]);
    Figures figures;
    // The parent has closed its own write end, so a child that dies before writing, for instance
    // killed for its memory use, gives end of file here instead of a wait without end. The time
    // and peak then stay 0.
    if (::read(pipeEnds[0], &figures, sizeof figures) != sizeof figures)
        std::snprintf(figures.message, 64, "(the child failed)");
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return figures;
}

// Unpacks the part in pieces of 64 KiB that overwrite each other, so the memory stays flat however
// large the part is. Opening the archive is included in the time.
double UnzipSeconds(const std::filesystem::path& file) {
    const auto start = std::chrono::steady_clock::now();
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    zip_file_t* part = zip_fopen(archive, "xl/sharedStrings.xml", 0);
    static char buffer[1 << 16];
    // Both the end of the part (0) and a read error (-1) end the loop.
    while (zip_fread(part, buffer, sizeof buffer) > 0) {
    }
    zip_fclose(part);
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace
}  // namespace korvani

int main() {
    using namespace korvani;
    bench::ScratchDir dir{"korvani_workbook_bomb_bench"};
    // The target is only printed beside the measured figures; nothing compares them, and the exit
    // code does not depend on it.
    const struct {
        const char* name;
        const char* file;
        Bomb bomb;
        const char* target;
    } bombs[] = {
        {"500 MiB of empty shared strings", "empty-strings.xlsx", Bomb::EmptyStrings,
         "refused in under 2 s at under 200 MB"},
        {"shared strings past the kept bound", "many-strings.xlsx", Bomb::ManyStrings,
         "refused in under 2 s"},
        {"one shared string of 500 MiB", "huge-string.xlsx", Bomb::OneHugeString, "refused in under 2 s"},
        {"a 1 MiB shared string in 12,000 cells", "repeated-string.xlsx", Bomb::OneLongStringManyCells,
         "refused in under 2 s"},
    };
    // The workbook has to be made first; reading and plain unzipping then work on the same file,
    // so the two times can be set side by side.
    for (const auto& bomb : bombs) {
        const std::filesystem::path file = dir.Path() / bomb.file;
        MakeInChild(file, bomb.bomb);
        const Figures figures = ReadInChild(file);
        const double unzip = UnzipSeconds(file);
        std::printf(
            "%s: %.0f KB zipped\n  read in %.2f s (unzipping the whole part alone: %.2f s), peak %.1f MB"
            " (target: %s)\n  said: %s\n",
            bomb.name, static_cast<double>(std::filesystem::file_size(file)) / 1024.0, figures.seconds, unzip,
            static_cast<double>(figures.peakKb) / 1024.0, bomb.target, figures.message);
    }
    return 0;
}
