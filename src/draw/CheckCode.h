#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvani {

// A short check code that people can read aloud, write down and compare: the first twelve hex
// digits of a SHA-256 in three groups of four, "3fa2 91c0 7be1". Forty-eight bits keep a forger
// from searching out another record that ends at the same code. Published for the audit record's newest
// line (its chain hash, the "prev" the next line would carry) it anchors the record's end, so a
// record cut short or extended afterwards no longer ends at the published code; published for the
// participant list before the first draw it names the list.

// The code of a SHA-256 given as hex (either case); empty when `sha256Hex` holds fewer than twelve
// hex digits at its start.
std::string ShortCheckCode(std::string_view sha256Hex);

// A code as a person types it: twelve hex digits, either case, with or without blanks between them.
// Gives the twelve digits in lower case, or nothing when the text is no such code.
std::optional<std::string> ParseCheckCode(std::string_view typed);

// True when `sha256Hex` starts with the twelve digits of `code` (as ParseCheckCode gives them).
bool CheckCodeMatches(std::string_view code, std::string_view sha256Hex);

}  // namespace korvani
