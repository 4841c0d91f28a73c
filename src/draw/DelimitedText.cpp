/*
 * Turns text into table rows in one forward pass. Both parsers ask the progress check before each
 * record and count lines for their messages. A stop gives up the rows read so far, while a parse
 * error returns with them still in the table, so a caller has to look at the error before using
 * the rows.
 */
#include "draw/DelimitedText.h"

namespace korvani {

namespace {

std::string NulMessage(size_t line) {
    return "第" + std::to_string(line) + "行含有空字符（NUL），这不是文本文件。";
}

ParsedText Stopped() {
    ParsedText out;
    out.error = std::string(kReadingStopped);
    out.stopped = true;
    return out;
}

constexpr uint64_t kProgressStep = 256 * 1024;

}  // namespace

ParsedText ParseDelimitedText(std::string_view text, char separator, const ReadProgress& progress) {
    ProgressCheck check(progress, text.size(), kProgressStep);
    ParsedText out;
    ListTable& table = out.table;
    const size_t n = text.size();
    size_t pos = 0;
    size_t line = 1;
    std::string field;
    // A line end that closes the text starts no further row: "a" and LF give one row, a second LF
    // gives one more.
    while (pos < n) {
        if (!check.At(pos)) return Stopped();
        // One record.
        table.BeginRow();
        uint32_t column = 0;
        bool recordDone = false;
        while (!recordDone) {
            field.clear();
            if (pos < n && text[pos] == '"') {
                // An unclosed quote runs on to the end of the text, so the message needs the line
                // where it began.
                const size_t openedOn = line;
                ++pos;
                bool closed = false;
                while (pos < n) {
                    const char c = text[pos];
                    if (c == '"') {
                        if (pos + 1 < n && text[pos + 1] == '"') {
                            field.push_back('"');
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    if (c == '\0') {
                        out.error = NulMessage(line);
                        return out;
                    }
                    // Counts line breaks inside quotes: CR LF once, at its LF, and a lone CR by
                    // itself. The break that ends the record is counted after the field loop.
                    if (c == '\n' || (c == '\r' && (pos + 1 >= n || text[pos + 1] != '\n'))) ++line;
                    field.push_back(c);
                    ++pos;
                }
                if (!closed) {
                    out.error = "第" + std::to_string(openedOn) + "行的引号没有闭合，文件不完整或格式有误。";
                    return out;
                }
            }
            // Unquoted text, or what follows a closing quote, up to the separator or line end.
            const size_t start = pos;
            while (pos < n) {
                const char c = text[pos];
                if (c == separator || c == '\n' || c == '\r') break;
                if (c == '\0') {
                    out.error = NulMessage(line);
                    return out;
                }
                ++pos;
            }
            // Surplus separators are let through while the fields behind them are empty; only
            // content past the limit is refused, since it would be lost.
            if (column >= kSheetColumnLimit && (pos > start || !field.empty())) {
                out.error = "第" + std::to_string(line) + "行超过了" + std::to_string(kSheetColumnLimit) +
                            "列（表格最多这么多列），这一行的内容读不全，没有读取。请检查分隔符是否正确。";
                return out;
            }
            if (column < kSheetColumnLimit) {
                if (field.empty()) {
                    table.AddCell(column, text.substr(start, pos - start));
                } else {
                    // Text after a closing quote is joined to the quoted part, so "ab"c reads as
                    // abc.
                    field.append(text.substr(start, pos - start));
                    table.AddCell(column, field);
                }
            }
            ++column;
            if (pos < n && text[pos] == separator) {
                // Going round again even at the end of the text gives a trailing separator its
                // empty last field: "a," has two.
                ++pos;
                continue;
            }
            // The line end: CR LF, LF or a lone CR.
            if (pos < n && text[pos] == '\r') ++pos;
            if (pos < n && text[pos] == '\n') ++pos;
            recordDone = true;
        }
        ++line;
    }
    return out;
}

ParsedText ParseTextLines(std::string_view text, const ReadProgress& progress) {
    ProgressCheck check(progress, text.size(), kProgressStep);
    ParsedText out;
    const size_t n = text.size();
    size_t pos = 0;
    size_t line = 1;
    while (pos < n) {
        if (!check.At(pos)) return Stopped();
        size_t end = pos;
        while (end < n && text[end] != '\n' && text[end] != '\r') {
            if (text[end] == '\0') {
                out.error = NulMessage(line);
                return out;
            }
            ++end;
        }
        out.table.BeginRow();
        out.table.AddCell(0, text.substr(pos, end - pos));
        // CR and LF are each taken at most once, in this order. CR LF is therefore one line end,
        // while LF CR makes two, with an empty line between them.
        if (end < n && text[end] == '\r') ++end;
        if (end < n && text[end] == '\n') ++end;
        pos = end;
        ++line;
    }
    return out;
}

}  // namespace korvani
