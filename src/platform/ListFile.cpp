#include "platform/ListFile.h"

#include <algorithm>
#include <system_error>

#include "draw/DelimitedText.h"
#include "draw/TextDecoding.h"
#include "platform/FileIo.h"
#include "platform/XlsxReader.h"

namespace korvani {

namespace {

std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

}  // namespace

ListFile::ListFile() = default;
ListFile::~ListFile() = default;

const std::vector<std::string>& ListFile::SheetNames() const {
    static const std::vector<std::string> kNone;
    return m_workbook ? m_workbook->SheetNames() : kNone;
}

bool ListFile::Open(const std::filesystem::path& file) {
    m_workbook.reset();
    m_text.clear();
    m_encodingName.clear();
    m_error.clear();
    std::error_code sizeError;
    if (!IsRegularFile(file)) {
        m_error = "找不到文件，或者它不是一个普通文件：" + file.string();
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(file, sizeError);
    if (sizeError || size > kListFileLimit) {
        m_error = "文件太大（超过512MB），不像是一份名单，没有读取。";
        return false;
    }
    const std::string extension = LowerExtension(file);
    if (extension == ".xlsx" || extension == ".xlsm") {
        m_kind = Kind::Workbook;
        m_workbook = std::make_unique<XlsxReader>();
        if (!m_workbook->Open(file)) {
            m_error = m_workbook->Error();
            m_workbook.reset();
            return false;
        }
        return true;
    }
    if (extension == ".xls") {
        m_error = "不支持旧的Excel格式（.xls）。请在Excel里另存为.xlsx或.csv后再导入。";
        return false;
    }
    m_kind = extension == ".csv" ? Kind::Csv : extension == ".tsv" ? Kind::Tsv : Kind::Text;
    std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) {
        m_error = "无法读取文件：" + file.string();
        return false;
    }
    const TextEncoding encoding = DetectEncoding(*bytes);
    m_encodingName = std::string(korvani::EncodingName(encoding));
    if (encoding == TextEncoding::Utf8) {
        // Already checked to be valid UTF-8 while the encoding was found: taken as it is.
        m_text = std::move(*bytes);
    } else {
        m_text = DecodeToUtf8(*bytes, encoding);
    }
    return true;
}

bool ListFile::Read(size_t sheet, ListTable& table) {
    if (m_kind == Kind::Workbook) {
        if (!m_workbook) return false;
        if (!m_workbook->ReadSheet(sheet, table)) {
            m_error = m_workbook->Error();
            return false;
        }
        return true;
    }
    ParsedText parsed = m_kind == Kind::Text ? ParseTextLines(m_text)
                                             : ParseDelimitedText(m_text, m_kind == Kind::Csv ? ',' : '\t');
    if (!parsed.error.empty()) {
        m_error = parsed.error;
        table = ListTable();
        return false;
    }
    table = std::move(parsed.table);
    return true;
}

}  // namespace korvani
