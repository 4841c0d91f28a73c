#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvani {

// The forms a settings password takes in zbt/password. Texts are GBK bytes.
//
// - Empty: no password; only the empty text opens the panel.
// - Hashed (what this program writes for a non-empty password): a salted Argon2id hash, always of
//   odd length so it can never be taken for a scrambled value:
//     "1" + hex(salt, 16 bytes) + hex(hash, 32 bytes)            97 characters
//   "1" names the parameters: Argon2id v1.3, 2 passes, 19 MiB, one lane; hex digits are lower
//   case. Stronger parameters later take a new leading digit. The hash input is the password's GBK bytes.
// - Scrambled (written by earlier versions; always of even length): read through
//   UnscramblePassword, so such a file keeps working until the password is next changed.
// Any other value (odd length that is not a hash of ours, foreign characters) matches nothing.

// The 62 characters of the scrambled form; hex digits are among them, so the hashed form uses
// only these too.
inline constexpr std::string_view PasswordAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";

// The scrambled form: two characters per byte, random, so two calls on one text differ.
std::string ScramblePassword(std::string_view password);
// The same with the random values 0 .. 5 drawn from `drawR` (taken modulo 6).
std::string ScramblePassword(std::string_view password, const std::function<unsigned()>& drawR);

// The password a scrambled form stands for, or nothing when `stored` is no text that
// ScramblePassword can give (odd length, a foreign character, a pair out of range).
std::optional<std::string> UnscramblePassword(std::string_view stored);

// The value to store for a new password: empty for the empty password, otherwise a new hashed form
// (fresh salt, so one password stored twice gives two values). Nothing when hashing failed (out of
// memory); then nothing must be stored.
std::optional<std::string> MakeStoredPassword(std::string_view password);

// Whether `typed` is the password that the stored value stands for. Comparisons take the same time
// whatever bytes differ; a value of no known form refuses everything.
bool PasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace korvani
