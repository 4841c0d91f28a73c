/*
 * Opens an .xlsx package as a zip and streams its XML parts into a table, one sheet at a time.
 * Open must come first: it indexes the zip entries, follows the relationships to the workbook and
 * notes each sheet's name and path. ReadSheet then loads the shared strings and styles if they are
 * not loaded yet, and parses the sheet. Parts flow from OpenPart through PartSource into an
 * XmlScanner, which is where the size limit and the progress check act. A failing step leaves its
 * message in m_error and returns false.
 */
#include "platform/XlsxReader.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <new>

#include "draw/NumberFormat.h"
#include "platform/XmlScanner.h"
#include "platform/FileIo.h"

namespace korvani {

namespace {

// Zero means no override, so the real limit holds.
uint64_t g_limitForTesting = 0;

uint64_t UnzippedLimit() {
    return g_limitForTesting != 0 ? g_limitForTesting : XlsxReader::kUnzippedLimit;
}

// XmlFailed recognises this text in m_error, so PartSource must store it unchanged.
const std::string kTooBig = "Excel文件解压后超过512MB，可能是恶意构造的压缩炸弹，拒绝读取。";
const std::string kNotWorkbook =
    "这不是一个有效的Excel工作簿（."
    "xlsx）：文件不是zip格式，或者已经损坏、不完整。设置了打开密码的文件请先在Excel里取消密码。";
const std::string kCompoundFile =
    "这是旧版Excel格式（.xls）的文件，或者是设置了打开密码的工作簿（两者的文件格式相同），无法直接读取。"
    "请在Excel里打开它，取消密码后另存为“Excel工作簿（.xlsx）”或CSV，再导入。";
const std::string kDtdRefused =
    "文件里含有DTD或实体声明，正常的Excel文件不会有这些内容，为安全起见拒绝读取。";
const std::string kNoMemory = "内存不足，无法读完这个文件。名单过大或者文件被恶意构造，没有读取。";

// Makes the key under which parts are stored and looked up: "\XL\Workbook.xml" becomes
// "xl/workbook.xml". Only ASCII letters change, so the bytes of UTF-8 names stay intact.
std::string Lower(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '\\') c = '/';
    }
    if (!lower.empty() && lower.front() == '/') lower.erase(0, 1);
    return lower;
}

// Joins a relationship target to the folder of the part that names it; "dir/../" pairs fold.
std::string ResolveTarget(const std::string& folder, std::string_view target) {
    // A leading slash means the target starts at the package's root, so the folder is left out.
    std::string path = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                : folder + std::string(target);
    // With folder "xl/" and target "../docProps/a.xml" the pieces are "xl", removed again by "..",
    // then "docProps" and "a.xml", giving "docProps/a.xml". A ".." at the root is ignored, and so
    // are empty pieces and ".".
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string piece = path.substr(start, end - start);
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    std::string joined;
    for (const std::string& piece : pieces) joined += (joined.empty() ? "" : "/") + piece;
    return joined;
}

// Keeps the slash, so a file name can be appended directly: "xl/workbook.xml" gives "xl/", and a
// name without a slash gives an empty folder.
std::string FolderOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsTrue(std::string_view flag) {
    return flag == "1" || flag == "true";
}

}  // namespace

// A part of the package being unzipped, counted against the limit as it comes out.
struct XlsxReader::Part {
    zip_file_t* file = nullptr;
    ~Part() {
        if (file != nullptr) zip_fclose(file);
    }
};

void XlsxReader::SetUnzippedLimitForTesting(uint64_t bytes) {
    g_limitForTesting = bytes;
}

XlsxReader::XlsxReader() = default;

XlsxReader::~XlsxReader() {
    if (m_zip != nullptr) zip_discard(m_zip);
}

bool XlsxReader::Fail(std::string message) {
    m_error = std::move(message);
    return false;
}

// Picks the message by cause, and the order matters. When the limit or the progress check ended
// the reading, PartSource has already stored the reason, and the scanner's general failure must
// not overwrite it. Only a real XML error gets `what` in front.
bool XlsxReader::XmlFailed(const XmlScanner& xml, const std::string& what) {
    if (xml.DtdRefused()) return Fail(kDtdRefused);
    if (m_error == kTooBig || m_stopped) return false;
    if (xml.SourceFailed()) return Fail(kNotWorkbook);
    return Fail(what + xml.Error());
}

bool XlsxReader::FindPart(const std::string& name, uint64_t* index) const {
    const auto found = m_parts.find(Lower(name));
    if (found == m_parts.end()) return false;
    *index = found->second;
    return true;
}

std::unique_ptr<XlsxReader::Part> XlsxReader::OpenPart(const std::string& name) {
    uint64_t index = 0;
    if (!FindPart(name, &index)) return nullptr;
    auto part = std::make_unique<Part>();
    part->file = zip_fopen_index(m_zip, index, 0);
    if (part->file == nullptr) return nullptr;
    return part;
}

// The size the zip's directory claims, used for the progress total only. It is capped at the
// limit, so a false size cannot inflate the total without bound; a missing part or an unknown size
// counts as 0.
uint64_t XlsxReader::PartSize(const std::string& name) const {
    uint64_t index = 0;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!FindPart(name, &index) || zip_stat_index(m_zip, index, 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0)
        return 0;
    return std::min<uint64_t>(stat.size, UnzippedLimit());
}

// The returned function holds `this` and the open file, so the Part must outlive the scanner that
// reads from it.
XmlScanner::Source XlsxReader::PartSource(zip_file_t* file) {
    return [this, file](char* buffer, size_t size) -> int64_t {
        const zip_int64_t got = zip_fread(file, buffer, size);
        if (got < 0) return -1;
        // The sizes in the zip's directory may lie: count what really comes out.
        m_unzipped += static_cast<uint64_t>(got);
        // The sum runs on over all parts read since Open, so many parts each below the limit can
        // still reach it together.
        if (m_unzipped > UnzippedLimit()) {
            m_error = kTooBig;
            return -1;
        }
        // Progress counts from the start of the current call: with a base of 3 MB and 5 MB
        // unzipped in all, it is told 2 MB.
        if (m_check != nullptr && !m_check->At(m_unzipped - m_checkBase)) {
            m_stopped = true;
            m_error = std::string(kReadingStopped);
            return -1;
        }
        return got;
    };
}

bool XlsxReader::ReadRelationships(const std::string& part,
                                   std::vector<std::pair<std::string, std::string>>& rels,
                                   std::unordered_map<std::string, std::string>* byId) {
    // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels".
    const std::string folder = FolderOf(part);
    // For the package itself `part` is empty, and this gives "_rels/.rels".
    const std::string relsName = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    const std::unique_ptr<Part> file = OpenPart(relsName);
    // A part without relationships is normal, so the lists stay as they are and the callers use
    // the usual paths.
    if (!file) return true;
    XmlScanner xml(PartSource(file->file));
    while (true) {
        const XmlScanner::Token token = xml.Next();
        if (token == XmlScanner::Token::End) return true;
        if (token == XmlScanner::Token::Error) return XmlFailed(xml, "Excel文件的关系部分已经损坏：");
        if (token != XmlScanner::Token::StartElement || xml.Name() != "Relationship") continue;
        // An external target lies outside the package, so no part could be found for it.
        if (xml.Attribute("TargetMode") == "External") continue;
        const std::string target = ResolveTarget(folder, xml.Attribute("Target"));
        // `rels` keeps every entry in file order for matching by type; in `byId` a repeated id
        // keeps its last target.
        rels.emplace_back(std::string(xml.Attribute("Type")), target);
        if (byId != nullptr) (*byId)[std::string(xml.Attribute("Id"))] = target;
    }
}

// The try block spans the whole body, so running out of memory at any step becomes an ordinary
// failure with a message.
bool XlsxReader::Open(const std::filesystem::path& file, const ReadProgress& progress) try {
    // The parts read here are small; the bar moves by the whole file's size.
    std::error_code sizeError;
    const uintmax_t fileSize = std::filesystem::file_size(file, sizeError);
    ProgressCheck check(progress, sizeError ? 0 : fileSize, 64 * 1024);
    m_check = &check;
    m_checkBase = 0;
    m_stopped = false;
    // `check` is a local, so the member pointing to it must be cleared on every way out, early
    // returns and exceptions included.
    struct Unwatch {
        ProgressCheck*& check;
        ~Unwatch() { check = nullptr; }
    } unwatch{m_check};
    // Discarding closes the archive without writing anything back. Everything below it is reset
    // too, so nothing of an earlier workbook mixes with the new one.
    if (m_zip != nullptr) zip_discard(m_zip);
    m_zip = nullptr;
    m_parts.clear();
    m_sheetNames.clear();
    m_sheetPaths.clear();
    m_sheetHidden.clear();
    m_sharedRead = m_hasShared = m_stylesRead = m_date1904 = false;
    m_sharedPath.clear();
    m_stylesPath.clear();
    m_unzipped = 0;
    {
        // An OLE compound file: an old .xls, or any workbook with an opening password.
        std::ifstream in(file, std::ios::binary);
        // Looked at before the zip library, which could only report that this is no zip. A file
        // shorter than 8 bytes fails the read and goes on to the zip check.
        char signature[8] = {};
        if (in.read(signature, sizeof signature) &&
            std::string_view(signature, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            return Fail(kCompoundFile);
    }
    int error = 0;
    m_zip = zip_open(PathText(file).c_str(), ZIP_RDONLY, &error);
    if (m_zip == nullptr) {
        // Separates a file that cannot be opened or read from one that is not a sound zip.
        if (error == ZIP_ER_OPEN || error == ZIP_ER_NOENT || error == ZIP_ER_READ)
            return Fail("无法打开文件：" + PathText(file));
        return Fail(kNotWorkbook);
    }
    const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // When two names differ only in case or slashes, emplace keeps the first entry.
        if (name != nullptr) m_parts.emplace(Lower(name), static_cast<uint64_t>(i));
    }

    // The package names its main part; a package without that note is looked into where it is usual.
    std::vector<std::pair<std::string, std::string>> rels;
    if (!ReadRelationships("", rels, nullptr)) return false;
    std::string workbookPath = "xl/workbook.xml";
    for (const auto& [type, target] : rels) {
        // Only the ending is compared, because the strict and transitional forms of the standard
        // begin these type names differently.
        if (EndsWith(type, "/officeDocument")) workbookPath = target;
    }
    uint64_t index = 0;
    // A relationship may name a part the package does not hold; the usual path is tried before
    // giving up.
    if (!FindPart(workbookPath, &index)) {
        if (!FindPart("xl/workbook.xml", &index)) return Fail(kNotWorkbook);
        workbookPath = "xl/workbook.xml";
    }
    std::unordered_map<std::string, std::string> targets;
    rels.clear();
    if (!ReadRelationships(workbookPath, rels, &targets)) return false;
    const std::string folder = FolderOf(workbookPath);
    // The usual names stand unless a relationship below gives others.
    m_sharedPath = folder + "sharedStrings.xml";
    m_stylesPath = folder + "styles.xml";
    for (const auto& [type, target] : rels) {
        if (EndsWith(type, "/sharedStrings")) m_sharedPath = target;
        if (EndsWith(type, "/styles")) m_stylesPath = target;
    }

    const std::unique_ptr<Part> workbook = OpenPart(workbookPath);
    if (!workbook) return Fail(kNotWorkbook);
    XmlScanner xml(PartSource(workbook->file));
    while (true) {
        const XmlScanner::Token token = xml.Next();
        if (token == XmlScanner::Token::End) break;
        if (token == XmlScanner::Token::Error) return XmlFailed(xml, "Excel文件的工作簿部分已经损坏：");
        if (token != XmlScanner::Token::StartElement) continue;
        if (xml.Name() == "workbookPr") m_date1904 = IsTrue(xml.Attribute("date1904"));
        if (xml.Name() != "sheet") continue;
        const auto target = targets.find(std::string(xml.Attribute("id")));
        // Name, hidden flag and path are pushed together, so one index serves all three lists.
        m_sheetNames.emplace_back(xml.Attribute("name"));
        m_sheetHidden.push_back(xml.Attribute("state") == "hidden" || xml.Attribute("state") == "veryHidden");
        // A sheet whose id has no relationship gets the usual path by position: with two sheets
        // already noted, the third becomes "worksheets/sheet3.xml" in the workbook's folder.
        m_sheetPaths.push_back(target != targets.end()
                                   ? target->second
                                   : folder + "worksheets/sheet" + std::to_string(m_sheetPaths.size() + 1) +
                                         ".xml");
    }
    if (m_sheetNames.empty()) return Fail("这个Excel文件里没有工作表。");
    m_error.clear();
    return true;
} catch (const std::bad_alloc&) {
    return Fail(kNoMemory);
}

bool XlsxReader::ReadSharedStrings() {
    m_sharedRead = true;
    // A new string instead of clearing the old one, which a table filled earlier may still share.
    m_shared = std::make_shared<std::string>();
    // String i runs from the end of string i - 1 to its own end: "ab" and "c" are stored as "abc"
    // with ends 2 and 3. Offsets fit in 32 bits because kSharedTextLimit is 64 MB.
    m_sharedEnds.clear();
    m_sharedTooLong.clear();
    const std::unique_ptr<Part> part = OpenPart(m_sharedPath);
    m_hasShared = part != nullptr;
    // Without the table a sheet may still hold numbers and inline strings; a cell that names a
    // shared string is refused when it is met.
    if (!m_hasShared) return true;
    XmlScanner xml(PartSource(part->file));
    std::string& shared = *m_shared;
    bool inText = false;
    int phonetic = 0;  // the reading aids of East Asian text are not part of the value
    size_t start = 0;
    bool tooLong = false;
    const std::string broken = "Excel文件的共享字符串部分已经损坏：";
    while (true) {
        const XmlScanner::Token token = xml.Next();
        if (token == XmlScanner::Token::End) break;
        if (token == XmlScanner::Token::Error) return XmlFailed(xml, broken);
        const std::string_view name = xml.Name();
        if (token == XmlScanner::Token::StartElement) {
            if (name == "si") {
                start = shared.size();
                tooLong = false;
            }
            // One string may have several text runs, which are appended one after another until
            // its "si" element ends.
            if (name == "t" && phonetic == 0) inText = true;
            if (name == "rPh") ++phonetic;
        } else if (token == XmlScanner::Token::EndElement) {
            if (name == "t") inText = false;
            if (name == "rPh") --phonetic;
            if (name == "si") {
                if (m_sharedEnds.size() >= kSharedStringLimit)
                    return Fail("Excel文件的共享字符串超过" + std::to_string(kSharedStringLimit) +
                                "个，远超一份名单所需，文件可能是恶意构造的，拒绝读取。");
                // Decoding waits until the runs are joined, so an escape split between two of them
                // is still recognised. The search first spares a copy for strings that have no
                // escape.
                if (std::string_view(shared).substr(start).find("_x") != std::string_view::npos) {
                    std::string text = shared.substr(start);
                    DecodeXlsxEscapes(text);
                    shared.replace(start, std::string::npos, text);
                }
                if (tooLong || Utf8CharCount(std::string_view(shared).substr(start)) > kCellCharLimit) {
                    // The size before the push is this string's own index. Its end is still
                    // recorded below, with no text, so the strings after it keep their numbers.
                    m_sharedTooLong.push_back(static_cast<uint32_t>(m_sharedEnds.size()));
                    shared.resize(start);
                }
                m_sharedEnds.push_back(static_cast<uint32_t>(shared.size()));
            }
        } else if (token == XmlScanner::Token::Text && inText && !tooLong) {
            // A string past a cell's limit is only kept as too long: its text is never held.
            if (shared.size() - start + xml.Text().size() > kCellCharLimit * 4) {
                // UTF-8 takes at most four bytes a character, so more than 131,068 bytes must
                // exceed 32,767 characters, counted before escapes are decoded. Dropping the text
                // here keeps one huge string from filling memory.
                tooLong = true;
                shared.resize(start);
            } else {
                shared += xml.Text();
            }
            // Checked after each piece of text, so the total can pass the limit by no more than
            // one piece.
            if (shared.size() > kSharedTextLimit)
                return Fail("Excel文件的共享字符串超过" + std::to_string(kSharedTextLimit / 1024 / 1024) +
                            "MB，远超一份名单所需，文件可能是恶意构造的，拒绝读取。");
        }
    }
    return true;
}

bool XlsxReader::ReadStyles() {
    m_stylesRead = true;
    m_styleFormat.clear();
    m_customFormats.clear();
    const std::unique_ptr<Part> part = OpenPart(m_stylesPath);
    if (!part) return true;  // every number then shows as General
    XmlScanner xml(PartSource(part->file));
    // A cell's style number is a position in cellXfs. The xf elements of cellStyleXfs must not be
    // counted, or every position would shift.
    bool inCellXfs = false;
    constexpr size_t kStyleLimit = 65'536;
    while (true) {
        const XmlScanner::Token token = xml.Next();
        if (token == XmlScanner::Token::End) return true;
        if (token == XmlScanner::Token::Error) return XmlFailed(xml, "Excel文件的样式部分已经损坏：");
        const std::string_view name = xml.Name();
        if (token == XmlScanner::Token::EndElement && name == "cellXfs") inCellXfs = false;
        if (token != XmlScanner::Token::StartElement) continue;
        uint32_t id = 0;
        const std::string_view idText = xml.Attribute("numFmtId");
        const auto parsed = std::from_chars(idText.data(), idText.data() + idText.size(), id);
        // The whole attribute must be a number; a missing, empty or partly numeric one gives no
        // id.
        const bool hasId = parsed.ec == std::errc() && parsed.ptr == idText.data() + idText.size();
        if (name == "numFmt" && hasId && m_customFormats.size() < kStyleLimit) {
            m_customFormats[id] = std::string(xml.Attribute("formatCode"));
        } else if (name == "cellXfs") {
            inCellXfs = true;
        } else if (name == "xf" && inCellXfs && m_styleFormat.size() < kStyleLimit) {
            // An entry without a usable id is stored as 0 instead of skipped, which keeps later
            // styles at their positions.
            m_styleFormat.push_back(hasId ? id : 0);
        }
    }
}

// A format the workbook defines goes before the built-in one with the same id. A style number past
// the list gives an empty format. A view of a custom format stays valid until the styles are read
// again.
std::string_view XlsxReader::FormatOf(uint32_t style) const {
    if (style >= m_styleFormat.size()) return {};
    const uint32_t id = m_styleFormat[style];
    const auto custom = m_customFormats.find(id);
    if (custom != m_customFormats.end()) return custom->second;
    return BuiltInNumberFormat(id);
}

bool XlsxReader::ReadSheet(size_t index, ListTable& table, const ReadProgress& progress) try {
    // Emptied first, so no failure below leaves rows of an earlier sheet in it.
    table = ListTable();
    m_stopped = false;
    if (m_zip == nullptr) return Fail(kNotWorkbook);
    if (index >= m_sheetPaths.size())
        return Fail("没有第" + std::to_string(index + 1) + "个工作表（共" +
                    std::to_string(m_sheetPaths.size()) + "个）。");
    // The bar moves by the bytes unzipped of every part this reading needs.
    uint64_t total = PartSize(m_sheetPaths[index]);
    // Shared strings and styles count only while still unread: with parts of 10, 4 and 1 MB the
    // first sheet's total is 15 MB, and a later sheet's is just its own size.
    if (!m_sharedRead) total += PartSize(m_sharedPath);
    if (!m_stylesRead) total += PartSize(m_stylesPath);
    ProgressCheck check(progress, total, 256 * 1024);
    m_check = &check;
    // Earlier calls have already added to m_unzipped, so this call's progress is measured from
    // here.
    m_checkBase = m_unzipped;
    struct Unwatch {
        ProgressCheck*& check;
        ~Unwatch() { check = nullptr; }
    } unwatch{m_check};
    // A part whose reading was stopped is read again next time.
    if (!m_sharedRead && !ReadSharedStrings()) {
        m_sharedRead = !m_stopped;
        return false;
    }
    if (!m_stylesRead && !ReadStyles()) {
        m_stylesRead = !m_stopped;
        return false;
    }
    const std::unique_ptr<Part> sheet = OpenPart(m_sheetPaths[index]);
    if (!sheet) return Fail("Excel文件里缺少工作表" + m_sheetPaths[index] + "，文件不完整或已经损坏。");
    // Given before parsing, so that cells can refer to the shared text instead of copying it.
    table.SetSharedText(m_shared);
    XmlScanner xml(PartSource(sheet->file));
    const bool ok = ParseSheet(xml, table);
    // Rows read before the failure are dropped, so the caller gets a whole sheet or an empty
    // table.
    if (!ok) table = ListTable();
    return ok;
} catch (const std::bad_alloc&) {
    // Frees the partly filled table before the message is built.
    table = ListTable();
    return Fail(kNoMemory);
}

}  // namespace korvani
