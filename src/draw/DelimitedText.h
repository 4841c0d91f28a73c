#pragma once

#include <string>
#include <string_view>

#include "draw/ListTable.h"
#include "draw/ReadProgress.h"

namespace korvani {

// A list read from text: its rows, or why it could not be read (UTF-8, for the operator).
struct ParsedText {
    ListTable table;
    std::string error;
    bool stopped = false;  // the reading was stopped by its progress; error says so
};

// Comma- or tab-separated values with RFC 4180 quoting: a field that starts with a quote runs to
// the closing quote, may hold separators and line breaks, and writes a quote as two. A record
// ends at CR LF, LF or a lone CR, so files with mixed line ends read as the lines they show.
// Refused: a quote that is never closed, NUL characters (the file is not text) and a non-empty
// field past the last column a sheet may have.
// `progress` is told the bytes read of the text and may stop the reading.
ParsedText ParseDelimitedText(std::string_view utf8, char separator, const ReadProgress& progress = {});

// One entry per line, in column A; lines end at CR LF, LF or a lone CR. NUL characters are refused.
ParsedText ParseTextLines(std::string_view utf8, const ReadProgress& progress = {});

}  // namespace korvani
