#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// Which winners of the chosen tier a forfeit's typed text names, so the operator confirms the
// forfeit of a person rather than of whatever was typed.

enum class ForfeitMatchKind {
    Empty,    // nothing but blanks was typed
    None,     // no winner of the tier holds the text
    One,      // exactly one winner: the text is that whole entry, or a part of only that entry
    Several,  // the text is a part of several winners' entries
};

struct ForfeitMatch {
    ForfeitMatchKind kind = ForfeitMatchKind::Empty;
    // The winners' whole entries (GBK), in draw order, each once.
    std::vector<std::string> candidates;
};

// The winners of `tierGbk` in the results log (GBK) whom no later forfeit line names yet, in draw
// order.
std::vector<std::string> StandingWinners(std::string_view resultsLogGbk, std::string_view tierGbk);

// Matches the typed text (GBK) against the tier's winners. Blanks around the text are ignored and
// ASCII letters match either case. A text equal to a whole entry names that entry even when it is
// also part of longer ones; otherwise every entry holding the text is a candidate. Parts are found
// on character boundaries only.
ForfeitMatch MatchForfeitText(const std::vector<std::string>& tierWinners, std::string_view typedGbk);

}  // namespace korvani
