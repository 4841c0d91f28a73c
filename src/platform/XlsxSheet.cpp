/*
 * Turns the XML of one worksheet into rows and cells of a ListTable. ParseSheet pulls tokens from
 * an XmlScanner and keeps a small state machine: a cell's start tag records its place and storage
 * type, text tokens gather its content, and its end tag converts that content and adds it to the
 * table. Rows and cells must come in ascending order, because the table is only appended to while
 * reading. Hidden rows, the filter range and merged ranges are set aside and applied after the
 * last token. The helpers undo text escapes, count characters and parse cell ranges.
 */
#include <zip.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "draw/NumberFormat.h"
#include "draw/TextDecoding.h"
#include "platform/XlsxReader.h"
#include "platform/XmlScanner.h"

namespace korvani {

// Replaces each _xHHHH_ escape, a UTF-16 unit in four hex digits, by its UTF-8 character in one
// pass. Output is not scanned again, which is how a literal escape survives: in _x005F_x0041_ the
// first seven bytes give an underscore and x0041_ is copied as it stands, so the result is
// _x0041_.
void DecodeXlsxEscapes(std::string& text) {
    if (text.find("_x") == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'                     ? c - '0'
               : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                        : -1;
    };
    // Value of the escape starting at i, or -1 when there is none. The length test comes first and
    // keeps the indexing inside the text, also when asked about the position after a final escape.
    const auto unitAt = [&](size_t i) -> int32_t {
        if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
        int32_t unit = 0;
        for (size_t k = i + 2; k < i + 6; ++k) {
            const int digit = hex(text[k]);
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    };
    size_t i = 0;
    while (i < text.size()) {
        int32_t unit = unitAt(i);
        if (unit < 0) {
            out.push_back(text[i++]);
            continue;
        }
        i += 7;
        uint32_t cp = static_cast<uint32_t>(unit);
        // Characters beyond U+FFFF are escaped as two surrogates in a row. For _xD83D__xDE00_ the
        // high half adds 0x3D << 10 = 0xF400 and the low half 0x200, giving 0x1F600. The second
        // escape is consumed only when it is a low half.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const int32_t low = unitAt(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
                i += 7;
            }
        }
        // A surrogate left without its partner has no UTF-8 form, so it becomes the replacement
        // character.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    text = std::move(out);
}

// Skips continuation bytes (10xxxxxx), so a character counts once, at its lead byte: an ASCII
// letter and a three-byte CJK character are four bytes and count two.
size_t Utf8CharCount(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

namespace {

std::string_view TrimSpace(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::string TooLong(int64_t row, std::string_view column) {
    return "工作表第" + std::to_string(row) + "行" + std::string(column) + "列的文字超过" +
           std::to_string(XlsxReader::kCellCharLimit) +
           "个字符（Excel单元格的上限），文件可能是恶意构造的，拒绝读取。";
}

// "A1:C20" as 0-based first and last row and column.
bool ParseRange(std::string_view ref, int64_t range[4]) {
    // Reads one reference: letters, then a row number that must run to the end of the text. B7
    // gives row 6 and column 1; a bare column, row 0 or a $ sign fails.
    const auto cell = [](std::string_view text, int64_t* row, int64_t* column) {
        size_t letters = 0;
        while (letters < text.size() && ((text[letters] | 0x20) >= 'a' && (text[letters] | 0x20) <= 'z'))
            ++letters;
        *column = ColumnFromLetters(text.substr(0, letters));
        int64_t number = 0;
        const auto parsed = std::from_chars(text.data() + letters, text.data() + text.size(), number);
        if (*column < 0 || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || number < 1)
            return false;
        *row = number - 1;
        return true;
    };
    // Without a colon both corners are the same cell. A1:C20 gives 0, 0, 19, 2. A failed call may
    // leave range partly filled, so it may be used only after true.
    const size_t colon = ref.find(':');
    const std::string_view first = ref.substr(0, colon);
    const std::string_view last = colon == std::string_view::npos ? first : ref.substr(colon + 1);
    return cell(first, &range[0], &range[1]) && cell(last, &range[2], &range[3]) && range[0] <= range[2] &&
           range[1] <= range[3];
}

// The two spellings of true in an XML boolean; a missing attribute reads as empty and so as false.
bool IsTrue(std::string_view flag) {
    return flag == "1" || flag == "true";
}

// Rows that all merged ranges together may visit. Many tall, overlapping ranges would otherwise
// multiply the work of the clearing loop.
constexpr size_t kMergeRowBudget = 20'000'000;

}  // namespace

// Expects an empty table and keeps its row index equal to the sheet's row number minus one,
// because hidden rows, the filter and merges are all looked up by that index. On failure the table
// keeps what was added so far.
bool XlsxReader::ParseSheet(XmlScanner& xml, ListTable& table) {
    enum class Inside { None, Value, InlineText };
    enum class CellType { Number, Shared, Inline, Boolean, Error, Text, Date };
    // The element whose text is being collected; text tokens elsewhere, such as a formula's, are
    // dropped.
    Inside inside = Inside::None;
    CellType type = CellType::Number;
    // Depth inside phonetic guides (rPh), whose text must not be mixed into the cell's.
    int phonetic = 0;
    bool inInline = false;
    bool inSheetData = false;
    bool inRow = false;
    int64_t lastRow = 0;     // 1-based number of the last row begun
    int64_t nextColumn = 0;  // 0-based column a cell without a reference takes
    int64_t column = 0;
    uint32_t style = 0;
    std::string value;
    std::string inlineText;
    // 0-based table rows. Whether the filter hid them is known only later, since autoFilter
    // follows sheetData.
    std::vector<size_t> hiddenRows;
    std::vector<std::array<int64_t, 4>> merges;
    int64_t filter[4] = {0, 0, 0, 0};
    bool filtered = false;
    // Byte cap on the raw text of one cell, at four bytes (the longest UTF-8 form) for each
    // permitted character. It stops growth while text is still arriving; addText counts the
    // characters afterwards.
    constexpr size_t kValueBytes = kCellCharLimit * 4;
    const auto rowError = [&](const std::string& what) {
        return Fail("工作表第" + std::to_string(lastRow) + "行：" + what);
    };
    const auto tooLong = [&]() {
        return Fail(TooLong(lastRow, ColumnLetters(static_cast<uint32_t>(column))));
    };
    const auto addText = [&](std::string& text) {
        DecodeXlsxEscapes(text);
        if (Utf8CharCount(text) > kCellCharLimit) return tooLong();
        table.AddCell(static_cast<uint32_t>(column), text);
        return true;
    };
    std::string shown;
    while (true) {
        const XmlScanner::Token token = xml.Next();
        if (token == XmlScanner::Token::End) break;
        if (token == XmlScanner::Token::Error) return XmlFailed(xml, "Excel工作表已经损坏：");
        const std::string_view name = xml.Name();
        if (token == XmlScanner::Token::Text) {
            std::string* into = inside == Inside::Value        ? &value
                                : inside == Inside::InlineText ? &inlineText
                                                               : nullptr;
            if (into == nullptr) continue;
            if (into->size() + xml.Text().size() > kValueBytes) return tooLong();
            // Text can arrive in several tokens, cut by a slice of input or by rich-text runs, so
            // it is appended.
            into->append(xml.Text());
        } else if (token == XmlScanner::Token::StartElement) {
            if (name == "sheetData") {
                inSheetData = true;
            } else if (name == "row" && inSheetData) {
                const std::string_view r = TrimSpace(xml.Attribute("r"));
                // A row without a number follows the previous one. An unreadable or overflowing
                // number becomes -1 and fails the order check below.
                int64_t number = lastRow + 1;
                if (!r.empty()) {
                    const auto parsed = std::from_chars(r.data(), r.data() + r.size(), number);
                    if (parsed.ec != std::errc() || parsed.ptr != r.data() + r.size()) number = -1;
                }
                // A repeated or earlier row could not be placed, as the table only grows. The
                // upper bound also limits how many empty rows are added next.
                if (number <= lastRow || number > kSheetRowLimit)
                    return Fail("工作表的行号" + std::string(r) +
                                "不正确（行号必须递增，且不超过1048576）。");
                // Rows missing from the sheet are empty rows.
                while (static_cast<int64_t>(table.RowCount()) < number - 1) table.BeginRow();
                table.BeginRow();
                if (IsTrue(xml.Attribute("hidden"))) hiddenRows.push_back(table.RowCount() - 1);
                lastRow = number;
                nextColumn = 0;
                inRow = true;
            } else if (name == "c" && inSheetData) {
                // A cell outside a row element opens a row itself; lastRow follows the table so
                // that messages and later row numbers stay in step.
                if (!inRow) {
                    table.BeginRow();
                    lastRow = static_cast<int64_t>(table.RowCount());
                    inRow = true;
                }
                const std::string_view reference = xml.Attribute("r");
                column = nextColumn;
                bool pastLast = false;
                if (!reference.empty()) {
                    size_t letters = 0;
                    while (letters < reference.size() && (reference[letters] | 0x20) >= 'a' &&
                           (reference[letters] | 0x20) <= 'z')
                        ++letters;
                    column = ColumnFromLetters(reference.substr(0, letters));
                    // Tells letters that name no usable column from a reference without letters,
                    // so that each gets its own message.
                    pastLast = column < 0 && letters > 0;
                }
                if (pastLast || column >= kSheetColumnLimit)
                    return rowError("单元格" + std::string(reference) +
                                    "超出了表格的最后一列（XFD列，第16384列），文件已经损坏。");
                // Cells must move to the right: after column 2 nextColumn is 3, so a second cell
                // in column 2 is refused.
                if (column < 0 || column < nextColumn)
                    return rowError("单元格位置" + std::string(reference) + "不正确。");
                const std::string_view t = xml.Attribute("t");
                type = t == "s"           ? CellType::Shared
                       : t == "inlineStr" ? CellType::Inline
                       : t == "b"         ? CellType::Boolean
                       : t == "e"         ? CellType::Error
                       : t == "str"       ? CellType::Text
                       : t == "d"         ? CellType::Date
                                          : CellType::Number;
                const std::string_view s = TrimSpace(xml.Attribute("s"));
                // from_chars leaves its target alone when it fails, so a missing or unreadable
                // style stays 0.
                style = 0;
                std::from_chars(s.data(), s.data() + s.size(), style);
                // The buffers are reused; without this a cell with no content would show the
                // previous cell's.
                value.clear();
                inlineText.clear();
            } else if (name == "v") {
                inside = Inside::Value;
            } else if (name == "is") {
                inInline = true;
            } else if (name == "rPh") {
                ++phonetic;
            } else if (name == "t" && phonetic == 0 && inInline) {
                inside = Inside::InlineText;
            } else if (name == "mergeCell") {
                std::array<int64_t, 4> range{};
                if (ParseRange(xml.Attribute("ref"), range.data()) && merges.size() < kSheetRowLimit)
                    merges.push_back(range);
            } else if (name == "autoFilter") {
                filtered = ParseRange(xml.Attribute("ref"), filter);
            }
        } else if (token == XmlScanner::Token::EndElement) {
            if (name == "v" || name == "t") {
                inside = Inside::None;
            } else if (name == "is") {
                inInline = false;
            } else if (name == "rPh") {
                --phonetic;
            } else if (name == "row") {
                inRow = false;
            } else if (name == "sheetData") {
                inSheetData = false;
            } else if (name == "c" && inSheetData) {
                nextColumn = column + 1;
                // Trimmed for numbers, indexes and flags. The text types use the untrimmed
                // strings, since spaces there belong to the cell.
                const std::string_view raw = TrimSpace(value);
                switch (type) {
                    case CellType::Shared: {
                        if (raw.empty()) break;  // an empty shared-string cell is an empty cell
                        if (!m_hasShared)
                            return Fail("Excel文件缺少共享字符串表（sharedStrings.xml），无法读出文字。");
                        size_t at = 0;
                        const auto parsed = std::from_chars(raw.data(), raw.data() + raw.size(), at);
                        if (parsed.ec != std::errc() || parsed.ptr != raw.data() + raw.size() ||
                            at >= m_sharedEnds.size())
                            return rowError("共享字符串编号" + std::string(raw) + "不存在。");
                        // The search needs m_sharedTooLong sorted. An over-long shared string
                        // fails the sheet only when a cell uses it.
                        if (std::binary_search(m_sharedTooLong.begin(), m_sharedTooLong.end(), at))
                            return tooLong();
                        // m_sharedEnds holds where each string ends in one joined text, so a
                        // string starts where the one before it ends: with ends 3 and 8, index 1
                        // gives start 3 and length 5.
                        const uint32_t start = at == 0 ? 0 : m_sharedEnds[at - 1];
                        table.AddSharedCell(static_cast<uint32_t>(column), start, m_sharedEnds[at] - start);
                        break;
                    }
                    case CellType::Inline:
                        if (!addText(inlineText)) return false;
                        break;
                    case CellType::Text:
                        if (!addText(value)) return false;
                        break;
                    case CellType::Boolean:
                        table.AddCell(static_cast<uint32_t>(column), raw == "1"   ? std::string_view("TRUE")
                                                                     : raw == "0" ? std::string_view("FALSE")
                                                                                  : raw);
                        break;
                    case CellType::Error:
                        if (!raw.empty()) ++table.Notes().errorCells;
                        break;
                    case CellType::Date: {
                        const std::optional<double> serial = IsoDateSerial(raw, m_date1904);
                        std::string_view code = FormatOf(style);
                        // When the style is no date format, one is picked from the value: 45000
                        // has no fraction and shows the date alone, 45000.5 shows date and time,
                        // 0.25 the time alone.
                        if (serial && !IsDateFormat(code)) {
                            code = *serial != static_cast<double>(static_cast<int64_t>(*serial))
                                       ? (*serial < 1 ? "hh:mm:ss" : "yyyy-mm-dd hh:mm:ss")
                                       : "yyyy-mm-dd";
                        }
                        shown = serial ? FormatNumber(*serial, code, m_date1904) : std::string(raw);
                        table.AddCell(static_cast<uint32_t>(column), shown);
                        break;
                    }
                    case CellType::Number: {
                        const std::optional<double> number = ParseStrictNumber(raw);
                        shown =
                            !number ? std::string(raw) : FormatNumber(*number, FormatOf(style), m_date1904);
                        table.AddCell(static_cast<uint32_t>(column), shown);
                        break;
                    }
                }
                // Checked at each cell, so that growth stops near the limit and not at the end of
                // the sheet.
                if (table.CellCount() > kCellLimit)
                    return Fail("工作表的单元格超过" + std::to_string(kCellLimit) +
                                "个，远超一份名单所需，文件可能是恶意构造的，拒绝读取。");
            }
        }
    }
    // Rows the filter hides lie below the filter's header row and inside its range.
    for (const size_t row : hiddenRows) {
        // With a filter on A1:D10 the bounds are 0 and 9: hidden rows 1 to 9 are marked Filtered,
        // row 0 and rows from 10 on Hidden.
        const bool byFilter =
            filtered && static_cast<int64_t>(row) > filter[0] && static_cast<int64_t>(row) <= filter[2];
        table.MarkRow(row, byFilter ? RowMark::Filtered : RowMark::Hidden);
    }
    size_t budget = kMergeRowBudget;
    for (const auto& range : merges) {
        // A merge may reach past the last row read. With an empty table last is -1 and the loop
        // does not run.
        const int64_t last = std::min<int64_t>(range[2], static_cast<int64_t>(table.RowCount()) - 1);
        for (int64_t row = range[0]; row <= last; ++row) {
            if (budget-- == 0) return Fail("工作表的合并单元格太多，文件可能是恶意构造的，拒绝读取。");
            // The top-left cell holds the merged value and is kept. B2:C3 is 1, 1, 2, 2: row 1
            // clears column 2 only, row 2 clears columns 1 and 2. In a one-column merge the first
            // row has nothing to clear, hence the test below.
            const auto first = static_cast<uint32_t>(row == range[0] ? range[1] + 1 : range[1]);
            if (first <= range[3])
                table.Notes().mergedValues +=
                    table.ClearCells(static_cast<size_t>(row), first, static_cast<uint32_t>(range[3]));
        }
    }
    return true;
}

}  // namespace korvani
