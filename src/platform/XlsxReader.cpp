#include "platform/XlsxReader.h"

#include <zip.h>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <map>

namespace korvani {

namespace {

uint64_t g_limitForTesting = 0;

uint64_t UnzippedLimit() {
    return g_limitForTesting != 0 ? g_limitForTesting : XlsxReader::kUnzippedLimit;
}

const std::string kTooBig = "Excel文件解压后超过512MB，可能是恶意构造的压缩炸弹，拒绝读取。";
const std::string kNotWorkbook =
    "这不是一个有效的Excel工作簿（."
    "xlsx）：文件不是zip格式，或者已经损坏、不完整。设置了打开密码的文件请先在Excel里取消密码。";

std::string Utf8(QStringView text) {
    return text.toUtf8().toStdString();
}

QByteArray View(const std::string& bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Joins a relationship target to the folder of the part that names it ("xl/").
std::string ResolveTarget(const std::string& target) {
    if (!target.empty() && target.front() == '/') return target.substr(1);
    std::string path = "xl/" + target;
    // Fold "dir/../" pairs; anything left that climbs out is not a part of this workbook.
    size_t up;
    while ((up = path.find("/../")) != std::string::npos) {
        const size_t start = path.rfind('/', up == 0 ? 0 : up - 1);
        path.erase(start == std::string::npos ? 0 : start + 1,
                   up + 4 - (start == std::string::npos ? 0 : start + 1));
    }
    return path;
}

// A number cell's text as a person reads it: an integer without ".0", anything else with at most
// 15 significant digits, as a spreadsheet shows it. Text that is not a number stays as it is.
std::string NumberText(const std::string& raw) {
    double value = 0;
    const char* end = raw.data() + raw.size();
    const auto parsed = std::from_chars(raw.data(), end, value);
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value)) return raw;
    char buffer[64];
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        const auto out = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        return std::string(buffer, out.ptr);
    }
    const auto out = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, out.ptr);
}

// The XML guard shared by every part: no DTD, and the reader's own errors reported.
bool RefuseDtd(const QXmlStreamReader& xml) {
    return xml.tokenType() == QXmlStreamReader::DTD || xml.tokenType() == QXmlStreamReader::EntityReference;
}

const std::string kDtdRefused =
    "文件里含有DTD或实体声明，正常的Excel文件不会有这些内容，为安全起见拒绝读取。";

}  // namespace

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

XlsxReader::Entry XlsxReader::ReadEntry(const std::string& name, std::string& bytes) {
    bytes.clear();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, name.c_str(), 0, &stat) != 0) return Entry::Missing;
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > UnzippedLimit() - m_unzipped) {
        Fail(kTooBig);
        return Entry::Failed;
    }
    zip_file_t* file = zip_fopen(m_zip, name.c_str(), 0);
    if (file == nullptr) {
        Fail(kNotWorkbook);
        return Entry::Failed;
    }
    if ((stat.valid & ZIP_STAT_SIZE) != 0) bytes.reserve(stat.size);
    char buffer[1 << 16];
    bool ok = true;
    while (true) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            ok = Fail(kNotWorkbook);
            break;
        }
        if (got == 0) break;
        // The sizes in the zip's directory may lie: count what really comes out.
        m_unzipped += static_cast<uint64_t>(got);
        if (m_unzipped > UnzippedLimit()) {
            ok = Fail(kTooBig);
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    zip_fclose(file);
    if (!ok) {
        bytes.clear();
        bytes.shrink_to_fit();
    }
    return ok ? Entry::Read : Entry::Failed;
}

bool XlsxReader::Open(const std::filesystem::path& file) {
    if (m_zip != nullptr) zip_discard(m_zip);
    m_zip = nullptr;
    m_sheetNames.clear();
    m_sheetPaths.clear();
    m_sharedRead = m_hasShared = false;
    m_unzipped = 0;
    int error = 0;
    m_zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (m_zip == nullptr) {
        if (error == ZIP_ER_OPEN || error == ZIP_ER_NOENT || error == ZIP_ER_READ)
            return Fail("无法打开文件：" + file.string());
        return Fail(kNotWorkbook);
    }

    // The sheets in workbook order and where their parts lie.
    std::string rels;
    std::map<std::string, std::string> targets;
    const Entry relsRead = ReadEntry("xl/_rels/workbook.xml.rels", rels);
    if (relsRead == Entry::Failed) return false;
    if (relsRead == Entry::Read) {
        QXmlStreamReader xml(View(rels));
        while (!xml.atEnd()) {
            xml.readNext();
            if (RefuseDtd(xml)) return Fail(kDtdRefused);
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                targets[Utf8(xml.attributes().value(QLatin1String("Id")))] =
                    ResolveTarget(Utf8(xml.attributes().value(QLatin1String("Target"))));
            }
        }
    }
    std::string workbook;
    const Entry workbookRead = ReadEntry("xl/workbook.xml", workbook);
    if (workbookRead == Entry::Failed) return false;
    if (workbookRead == Entry::Missing) return Fail(kNotWorkbook);
    QXmlStreamReader xml(View(workbook));
    while (!xml.atEnd()) {
        xml.readNext();
        if (RefuseDtd(xml)) return Fail(kDtdRefused);
        if (xml.isStartElement() && xml.name() == u"sheet") {
            const QXmlStreamAttributes attributes = xml.attributes();
            QStringView id;
            for (const QXmlStreamAttribute& attribute : attributes) {
                if (attribute.name() == u"id") id = attribute.value();
            }
            const auto target = targets.find(Utf8(id));
            m_sheetNames.push_back(Utf8(attributes.value(QLatin1String("name"))));
            m_sheetPaths.push_back(target != targets.end()
                                       ? target->second
                                       : "xl/worksheets/sheet" + std::to_string(m_sheetPaths.size() + 1) +
                                             ".xml");
        }
    }
    if (xml.hasError()) return Fail("Excel文件的工作簿部分已经损坏：" + Utf8(xml.errorString()));
    if (m_sheetNames.empty()) return Fail("这个Excel文件里没有工作表。");
    m_error.clear();
    return true;
}

bool XlsxReader::ReadSharedStrings() {
    m_sharedRead = true;
    m_shared.clear();
    m_sharedEnds.clear();
    std::string bytes;
    const Entry read = ReadEntry("xl/sharedStrings.xml", bytes);
    m_hasShared = read == Entry::Read;
    // Without the table a sheet may still hold numbers and inline strings; a cell that names a
    // shared string is refused when it is met.
    if (!m_hasShared) return read == Entry::Missing;
    QXmlStreamReader xml(View(bytes));
    bool inText = false;
    int phonetic = 0;  // the reading aids of East Asian text are not part of the value
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"t" && phonetic == 0) inText = true;
                if (xml.name() == u"rPh") ++phonetic;
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"t") inText = false;
                if (xml.name() == u"rPh") --phonetic;
                if (xml.name() == u"si") m_sharedEnds.push_back(m_shared.size());
                break;
            case QXmlStreamReader::Characters:
                if (inText) m_shared += Utf8(xml.text());
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return Fail(kDtdRefused);
            default:
                break;
        }
    }
    if (xml.hasError()) return Fail("Excel文件的共享字符串部分已经损坏：" + Utf8(xml.errorString()));
    return true;
}

bool XlsxReader::ReadSheet(size_t index, ListTable& table) {
    table = ListTable();
    if (m_zip == nullptr) return Fail(kNotWorkbook);
    if (index >= m_sheetPaths.size())
        return Fail("没有第" + std::to_string(index + 1) + "个工作表（共" +
                    std::to_string(m_sheetPaths.size()) + "个）。");
    if (!m_sharedRead && !ReadSharedStrings()) return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, m_sheetPaths[index].c_str(), 0, &stat) != 0)
        return Fail("Excel文件里缺少工作表" + m_sheetPaths[index] + "，文件不完整或已经损坏。");
    zip_file_t* sheet = zip_fopen(m_zip, m_sheetPaths[index].c_str(), 0);
    if (sheet == nullptr) return Fail(kNotWorkbook);
    const bool ok = ParseSheet(sheet, table);
    zip_fclose(sheet);
    if (!ok) table = ListTable();
    return ok;
}

bool XlsxReader::ParseSheet(zip_file_t* sheet, ListTable& table) {
    // The sheet is unzipped and parsed a slice at a time, so its XML is never held whole.
    QXmlStreamReader xml;
    std::string failure;
    bool ended = false;
    std::vector<char> buffer(1 << 18);
    const auto feed = [&]() {
        const zip_int64_t got = zip_fread(sheet, buffer.data(), buffer.size());
        if (got < 0) {
            failure = kNotWorkbook;
            return false;
        }
        if (got == 0) {
            ended = true;
            return true;
        }
        m_unzipped += static_cast<uint64_t>(got);
        if (m_unzipped > UnzippedLimit()) {
            failure = kTooBig;
            return false;
        }
        xml.addData(QByteArray(buffer.data(), static_cast<qsizetype>(got)));
        return true;
    };
    enum class Inside { None, Value, InlineText };
    Inside inside = Inside::None;
    int phonetic = 0;
    int64_t lastRow = 0;     // 1-based number of the last row begun
    int64_t nextColumn = 0;  // 0-based column a cell without a reference takes
    int64_t column = 0;
    enum class CellType { Number, Shared, Inline, Boolean, Text };
    CellType type = CellType::Number;
    std::string value;
    std::string inlineText;
    bool inRow = false;
    const auto rowError = [&](const std::string& what) {
        return Fail("工作表第" + std::to_string(lastRow) + "行：" + what);
    };
    while (true) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || ended) break;
            if (!feed()) return Fail(failure);
            continue;
        }
        if (token == QXmlStreamReader::EndDocument) break;
        switch (token) {
            case QXmlStreamReader::StartElement: {
                const QStringView name = xml.name();
                if (name == u"row") {
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    int64_t number = lastRow + 1;
                    if (!r.isEmpty()) {
                        bool ok = false;
                        number = r.toLongLong(&ok);
                        if (!ok) number = -1;
                    }
                    if (number <= lastRow || number > kSheetRowLimit)
                        return Fail("工作表的行号" + Utf8(r) + "不正确（行号必须递增，且不超过1048576）。");
                    // Rows missing from the sheet are empty rows.
                    while (static_cast<int64_t>(table.RowCount()) < number - 1) table.BeginRow();
                    table.BeginRow();
                    lastRow = number;
                    nextColumn = 0;
                    inRow = true;
                } else if (name == u"c") {
                    if (!inRow) {
                        table.BeginRow();
                        lastRow = static_cast<int64_t>(table.RowCount());
                        inRow = true;
                    }
                    const QXmlStreamAttributes attributes = xml.attributes();
                    const QStringView reference = attributes.value(QLatin1String("r"));
                    column = nextColumn;
                    if (!reference.isEmpty()) {
                        qsizetype letters = 0;
                        while (letters < reference.size() && reference[letters].isLetter()) ++letters;
                        column = ColumnFromLetters(Utf8(reference.left(letters)));
                    }
                    if (column < 0 || column < nextColumn || column >= kSheetColumnLimit)
                        return rowError("单元格位置" + Utf8(reference) + "不正确。");
                    const QStringView t = attributes.value(QLatin1String("t"));
                    type = t == u"s"                                 ? CellType::Shared
                           : t == u"inlineStr"                       ? CellType::Inline
                           : t == u"b"                               ? CellType::Boolean
                           : (t == u"str" || t == u"e" || t == u"d") ? CellType::Text
                                                                     : CellType::Number;
                    value.clear();
                    inlineText.clear();
                } else if (name == u"v") {
                    inside = Inside::Value;
                } else if (name == u"rPh") {
                    ++phonetic;
                } else if (name == u"t" && phonetic == 0) {
                    inside = Inside::InlineText;
                }
                break;
            }
            case QXmlStreamReader::EndElement: {
                const QStringView name = xml.name();
                if (name == u"v" || name == u"t") {
                    inside = Inside::None;
                } else if (name == u"rPh") {
                    --phonetic;
                } else if (name == u"row") {
                    inRow = false;
                } else if (name == u"c") {
                    std::string text;
                    if (type == CellType::Shared) {
                        if (!m_hasShared)
                            return Fail("Excel文件缺少共享字符串表（sharedStrings.xml），无法读出文字。");
                        size_t at = 0;
                        const auto parsed = std::from_chars(value.data(), value.data() + value.size(), at);
                        if (parsed.ec != std::errc() || at >= m_sharedEnds.size())
                            return rowError("共享字符串编号" + value + "不存在。");
                        const size_t start = at == 0 ? 0 : m_sharedEnds[at - 1];
                        text = m_shared.substr(start, m_sharedEnds[at] - start);
                    } else if (type == CellType::Inline) {
                        text = inlineText;
                    } else if (type == CellType::Boolean) {
                        text = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
                    } else if (type == CellType::Text) {
                        text = value;
                    } else {
                        text = NumberText(value);
                    }
                    table.AddCell(static_cast<uint32_t>(column), text);
                    nextColumn = column + 1;
                }
                break;
            }
            case QXmlStreamReader::Characters:
                if (inside == Inside::Value) value += Utf8(xml.text());
                if (inside == Inside::InlineText) inlineText += Utf8(xml.text());
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return Fail(kDtdRefused);
            default:
                break;
        }
    }
    if (xml.hasError()) return Fail("Excel工作表已经损坏：" + Utf8(xml.errorString()));
    return true;
}

}  // namespace korvani
