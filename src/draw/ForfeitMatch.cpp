/*
 * Turns what an operator typed into the winners it may mean. StandingWinners narrows the results
 * log to one tier's winners that are not forfeited, and MatchForfeitText looks the typed text up
 * in such a list. Whole entries are tried before parts, and the number of distinct candidates left
 * decides the kind. The text is GBK, so the search for parts steps by character, not by byte.
 */
#include "draw/ForfeitMatch.h"

#include <algorithm>

#include "draw/ResultsLogRows.h"
#include "platform/GbkLiteral.h"

namespace korvani {

namespace {

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// A byte from 0x81 to 0xFE leads a two-byte GBK character. As the last byte of the text it counts
// as one, so a step never goes past the end.
size_t CharacterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

// Whether `part` stands in `entry` starting at one of its characters.
bool HoldsPart(std::string_view entry, std::string_view part) {
    if (part.size() > entry.size()) return false;
    for (size_t at = 0; at + part.size() <= entry.size(); at += CharacterLength(entry, at)) {
        if (EqualFolded(entry.substr(at, part.size()), part)) return true;
    }
    return false;
}

// Blanks, tabs and the full-width blank around the text.
std::string_view Trimmed(std::string_view text) {
    const std::string& wide = Gbk("　");
    // Each pass takes at most one blank from either end. Passes repeat until nothing changes,
    // because the kinds can alternate, as in a tab before a full-width blank.
    for (bool changed = true; changed && !text.empty();) {
        changed = false;
        if (text.front() == ' ' || text.front() == '\t') {
            text.remove_prefix(1);
            changed = true;
        } else if (text.starts_with(wide)) {
            text.remove_prefix(wide.size());
            changed = true;
        }
        // The front step may have taken the last character, and back() on an empty view is
        // undefined.
        if (text.empty()) break;
        if (text.back() == ' ' || text.back() == '\t') {
            text.remove_suffix(1);
            changed = true;
        } else if (text.size() >= wide.size() && text.ends_with(wide)) {
            // Only a real full-width blank: its first byte must start a character.
            size_t at = 0;
            while (at < text.size() - wide.size()) at += CharacterLength(text, at);
            if (at == text.size() - wide.size()) {
                text.remove_suffix(wide.size());
                changed = true;
            }
        }
    }
    return text;
}

void AddOnce(std::vector<std::string>& list, const std::string& entry) {
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

}  // namespace

std::vector<std::string> StandingWinners(std::string_view resultsLogGbk, std::string_view tierGbk) {
    std::vector<std::string> winners;
    for (const ResultRow& row : ParseResultsLog(resultsLogGbk)) {
        if (row.kind == ResultRow::Kind::Winner && !row.forfeited && row.tier == tierGbk)
            winners.push_back(row.entry);
    }
    return winners;
}

ForfeitMatch MatchForfeitText(const std::vector<std::string>& tierWinners, std::string_view typedGbk) {
    ForfeitMatch match;
    const std::string_view typed = Trimmed(typedGbk);
    if (typed.empty()) return match;
    for (const std::string& entry : tierWinners) {
        if (EqualFolded(Trimmed(entry), typed)) AddOnce(match.candidates, entry);
    }
    if (match.candidates.empty()) {
        for (const std::string& entry : tierWinners) {
            if (HoldsPart(entry, typed)) AddOnce(match.candidates, entry);
        }
    }
    // Candidates are distinct, so an entry that won twice in the tier still gives One. Entries
    // that differ only in ASCII case stay apart and give Several.
    match.kind = match.candidates.empty()       ? ForfeitMatchKind::None
                 : match.candidates.size() == 1 ? ForfeitMatchKind::One
                                                : ForfeitMatchKind::Several;
    return match;
}

}  // namespace korvani
