#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/Sha256.h"

namespace korvani {

// The text 抽奖结果.txt must hold after the record lines replayed so far (GBK, CR LF line ends):
// a winner line per replayed winner and a forfeit line per forfeit, each knowing the record line
// it comes from, and the SHA-256 of the whole text kept up to date as lines join.
class ExpectedResults {
public:
    ExpectedResults();

    void AddWinner(std::string_view entry, std::string_view tierText, size_t recordLine);
    // `recordText`: the forfeit as the record names it, either the results line without its line
    // end or, in records of older versions, only the text the operator typed.
    void AddForfeit(std::string_view recordText, size_t recordLine);
    void Clear();

    const std::string& Text() const { return m_text; }
    std::string Sha256Hex() const;
    size_t Winners() const { return m_winners; }
    size_t Forfeits() const { return m_lines.size() - m_winners; }

    // How the results file `file` differs from the expected text, at its first line that differs;
    // nothing when the two are the same bytes.
    struct Difference {
        size_t resultsLine = 0;  // 1-based line of the results file
        size_t recordLine = 0;   // the record line the expected line comes from; 0 when none
        bool forfeit = false;    // a forfeit line is missing, added or changed
        std::string detail;      // UTF-8
    };
    std::optional<Difference> Compare(std::string_view file) const;

private:
    struct Line {
        size_t start = 0;  // in m_text; the line runs up to its CR LF
        size_t size = 0;
        size_t recordLine = 0;
        bool forfeit = false;
    };
    void Append(std::string_view line, size_t recordLine, bool forfeit);

    std::string m_text;
    std::vector<Line> m_lines;
    size_t m_winners = 0;
    Sha256 m_hash;
};

// True when a line of a results file (without its line end) is a forfeit line.
bool IsForfeitResultsLine(std::string_view line);

}  // namespace korvani
