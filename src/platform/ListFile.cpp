/*
 * Turns a file into table rows in two steps: Open settles the kind and loads the content, then
 * Read builds a ListTable from what Open kept, so Read needs a successful Open first. Workbooks
 * are handed to an XlsxReader, whose error and stopped flag are copied out on failure. Text files
 * are read in slices, decoded to UTF-8 and held in m_text, which Read parses without going back to
 * the disk. Running out of memory in either step is caught and reported as an ordinary failure.
 */
#include "platform/ListFile.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <system_error>

#include "draw/DelimitedText.h"
#include "draw/TextDecoding.h"
#include "platform/FileIo.h"
#include "platform/FileReader.h"
#include "platform/XlsxReader.h"

namespace korvani {

namespace {

// Lowers ASCII letters only, independent of the locale; the bytes of other characters stay as they
// are.
std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = PathText(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

const std::string kNoMemory = "内存不足，无法读完这个文件。名单过大或者文件被恶意构造，没有读取。";

std::string ReadFileHead(const std::filesystem::path& file, size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    // Shrinks to what was really read: a shorter file gives fewer bytes and one that can't be
    // opened gives none, so a signature comparison simply fails.
    head.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return head;
}

// The whole file in slices, so that the reading can be followed and stopped; nothing when it
// cannot be read or was stopped.
std::optional<std::string> ReadInSlices(const std::filesystem::path& file, uint64_t size,
                                        ProgressCheck& check) {
    FileReader reader;
    if (reader.Open(file) != FileReader::OpenResult::Opened) return std::nullopt;
    constexpr size_t kSlice = 1024 * 1024;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    std::string slice(kSlice, '\0');
    while (true) {
        if (!check.At(bytes.size())) return std::nullopt;
        const std::optional<size_t> got = reader.ReadSome(slice.data(), kSlice);
        if (!got) return std::nullopt;
        if (*got == 0) return bytes;
        bytes.append(slice.data(), *got);
        // The size was taken before the reading began; a file that has grown since is still held
        // to the limit here.
        if (bytes.size() > ListFile::kListFileLimit) return std::nullopt;
    }
}

// "第3、7、12行" with at most ten lines named.
std::string LineList(const std::vector<size_t>& lines) {
    std::string text = "第";
    // Twelve lines give the first ten numbers followed by "等12行", so the message stays short but
    // tells the full count.
    for (size_t i = 0; i < lines.size() && i < 10; ++i)
        text += (i > 0 ? "、" : "") + std::to_string(lines[i]);
    text += "行";
    if (lines.size() > 10) text += "等" + std::to_string(lines.size()) + "行";
    return text;
}

}  // namespace

ListFile::ListFile() = default;
ListFile::~ListFile() = default;

const std::vector<std::string>& ListFile::SheetNames() const {
    // The function returns a reference, so the empty list for text files has to outlive the call.
    static const std::vector<std::string> kNone;
    return m_workbook ? m_workbook->SheetNames() : kNone;
}

bool ListFile::Open(const std::filesystem::path& file, const ReadProgress& progress) try {
    // Clears what an earlier Open left, so one object can open several files in turn.
    m_workbook.reset();
    m_text.clear();
    m_encodingName.clear();
    m_error.clear();
    m_stopped = false;
    std::error_code sizeError;
    if (!IsRegularFile(file)) {
        m_error = "找不到文件，或者它不是一个普通文件：" + PathText(file);
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(file, sizeError);
    if (sizeError || size > kListFileLimit) {
        m_error = "文件太大（超过512MB），不像是一份名单，没有读取。";
        return false;
    }
    const std::string extension = LowerExtension(file);
    // A workbook saved under the old name is still a workbook: the zip signature tells.
    const bool zipNamedXls = extension == ".xls" && ReadFileHead(file, 4) == "PK\x03\x04";
    if (extension == ".xlsx" || extension == ".xlsm" || zipNamedXls) {
        m_kind = Kind::Workbook;
        m_workbook = std::make_unique<XlsxReader>();
        if (!m_workbook->Open(file, progress)) {
            // The message and the flag live in the reader, so they are copied before it is
            // destroyed.
            m_error = m_workbook->Error();
            m_stopped = m_workbook->Stopped();
            m_workbook.reset();
            return false;
        }
        return true;
    }
    // Reached only by an .xls without the zip signature, since the others were taken as workbooks
    // above.
    if (extension == ".xls") {
        m_error = "不支持旧的Excel格式（.xls）。请在Excel里另存为.xlsx或.csv后再导入。";
        return false;
    }
    m_kind = extension == ".csv" ? Kind::Csv : extension == ".tsv" ? Kind::Tsv : Kind::Text;
    ProgressCheck check(progress, size, 1024 * 1024);
    std::optional<std::string> bytes = ReadInSlices(file, size, check);
    // Must come before the test of `bytes`: a stopped reading also returns nothing and would
    // otherwise be reported as an unreadable file.
    if (check.Stopped()) return Stop();
    if (!bytes) {
        m_error = "无法读取文件：" + PathText(file);
        return false;
    }
    const TextEncoding encoding = DetectEncoding(*bytes);
    // Asks once more after the encoding scan, so a stop requested in the meantime is honoured
    // before the decoding starts.
    if (progress && !progress(size, size)) return Stop();
    m_encodingName = std::string(korvani::EncodingName(encoding));
    if (encoding == TextEncoding::Mixed) {
        // A mixed file is accepted only when no line is in doubt; a single unclear line refuses
        // the whole file, with the line numbers in the message.
        const std::vector<size_t> unclear = UnclearMixedLines(*bytes);
        if (!unclear.empty()) {
            m_error = "文件里既有UTF-8编码的行，也有GBK编码的行，其中" + LineList(unclear) +
                      "无法确定是哪种编码，为免乱码没有读取。请在编辑器里把整个文件另存为同一种编码（如UTF-"
                      "8）后再导入。";
            return false;
        }
        m_encodingName += "：" + LineList(GbkLinesOfMixed(*bytes)) + "是GBK";
    }
    if (encoding == TextEncoding::Utf8) {
        // Already checked to be valid UTF-8 while the encoding was found: taken as it is.
        m_text = std::move(*bytes);
    } else {
        m_text = DecodeToUtf8(*bytes, encoding);
    }
    return true;
} catch (const std::bad_alloc&) {
    m_text.clear();
    m_error = kNoMemory;
    return false;
}

bool ListFile::Stop() {
    m_text.clear();
    m_encodingName.clear();
    m_error = std::string(kReadingStopped);
    m_stopped = true;
    return false;
}

bool ListFile::Read(size_t sheet, ListTable& table, const ReadProgress& progress) try {
    m_stopped = false;
    if (m_kind == Kind::Workbook) {
        if (!m_workbook) return false;
        if (!m_workbook->ReadSheet(sheet, table, progress)) {
            m_error = m_workbook->Error();
            m_stopped = m_workbook->Stopped();
            return false;
        }
        return true;
    }
    ParsedText parsed = m_kind == Kind::Text
                            ? ParseTextLines(m_text, progress)
                            : ParseDelimitedText(m_text, m_kind == Kind::Csv ? ',' : '\t', progress);
    // The parser reports failure through a non-empty error. The caller's table is then emptied, so
    // no rows of an earlier or partial reading remain in it.
    if (!parsed.error.empty()) {
        m_stopped = parsed.stopped;
        m_error = parsed.error;
        table = ListTable();
        return false;
    }
    table = std::move(parsed.table);
    return true;
} catch (const std::bad_alloc&) {
    table = ListTable();
    m_error = kNoMemory;
    return false;
}

bool ListFile::SheetHidden(size_t sheet) const {
    return m_workbook && m_workbook->SheetHidden(sheet);
}

// Counts visible sheets from 1 but returns the index among all sheets. With the second of three
// sheets hidden, ordinal 2 gives index 2. Ordinal 0, an ordinal past the last visible sheet and a
// text file give nothing.
std::optional<size_t> ListFile::VisibleSheet(size_t ordinal) const {
    size_t seen = 0;
    for (size_t i = 0; i < SheetNames().size(); ++i) {
        if (SheetHidden(i)) continue;
        if (++seen == ordinal) return i;
    }
    return std::nullopt;
}

}  // namespace korvani
