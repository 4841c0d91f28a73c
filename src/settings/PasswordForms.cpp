/*
 * Turns passwords into the text kept in the settings and checks typed ones against it.
 * MakeStoredPassword draws a salt, hashes the password with it and writes both as hex.
 * PasswordMatches picks the reader by the shape of the stored value: empty, odd length or even
 * length. The odd kind is checked by hashing the typed text with the salt it carries; the even
 * kind is decoded back to the password and compared through digests. When libsodium cannot start,
 * hashing gives no value and these two checks refuse.
 */
#include "settings/PasswordForms.h"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace korvani {

namespace {

constexpr char kHashVersion = '1';
constexpr size_t kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr size_t kHashBytes = 32;
// 1 + 2 * (16 + 32) = 97 characters: the version digit, then two hex digits per byte.
constexpr size_t kHashedLength = 1 + 2 * (kSaltBytes + kHashBytes);
static_assert(kHashedLength % 2 == 1, "a hashed form must never look like a scrambled one");
// Form "1": Argon2id with 2 passes over 19 MiB (the OWASP baseline), a few hundredths of a second
// per check here, so the window answers at once and a brute-force attack still pays dearly.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t{19} << 20;
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Highest position of a scrambled pair's second character: (255 div 62) * 8 + 5.
constexpr int kMaxSecondPosition = 37;
constexpr int kMaxScrambleR = 5;

bool SodiumReady() {
    // The static runs sodium_init once, on first use, and keeps its answer. A result of 1 means
    // already initialised, so only a negative one is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

int AlphabetPosition(char c) {
    const size_t position = PasswordAlphabet.find(c);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

std::string Hex(const unsigned char* bytes, size_t count) {
    std::string text;
    text.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Lower-case hex only, exactly 2 * count digits.
bool FromHex(std::string_view text, unsigned char* bytes, size_t count) {
    if (text.size() != 2 * count) return false;
    // A bad digit can leave `bytes` partly filled, so a caller must drop them on false.
    for (size_t i = 0; i < count; ++i) {
        const size_t high = kHexDigits.find(text[2 * i]);
        const size_t low = kHexDigits.find(text[2 * i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos) return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// libsodium wants a pointer whatever the length; an empty view may hold a null one.
const char* BytesOf(std::string_view text) {
    return text.empty() ? "" : text.data();
}

// `salt` must hold kSaltBytes and `hash` have room for kHashBytes. False also covers a failed
// allocation of the memory the hash works in.
bool Argon2(std::string_view password, const unsigned char* salt, unsigned char* hash) {
    if (!SodiumReady()) return false;
    return crypto_pwhash(hash, kHashBytes, BytesOf(password), password.size(), salt, kOpsLimit, kMemLimit,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// Equal texts, compared through their digests so neither the bytes nor the length where they
// differ shows in the time taken.
bool SameText(std::string_view a, std::string_view b) {
    if (!SodiumReady()) return false;
    std::array<unsigned char, crypto_generichash_BYTES> digestA{};
    std::array<unsigned char, crypto_generichash_BYTES> digestB{};
    crypto_generichash(digestA.data(), digestA.size(), reinterpret_cast<const unsigned char*>(BytesOf(a)),
                       a.size(), nullptr, 0);
    crypto_generichash(digestB.data(), digestB.size(), reinterpret_cast<const unsigned char*>(BytesOf(b)),
                       b.size(), nullptr, 0);
    return sodium_memcmp(digestA.data(), digestB.data(), digestA.size()) == 0;
}

bool HashedMatches(std::string_view stored, std::string_view typed) {
    // The length is settled first, which keeps front() and both substr calls in range: salt digits
    // at 1 .. 32, hash digits at 33 .. 96.
    if (stored.size() != kHashedLength || stored.front() != kHashVersion) return false;
    std::array<unsigned char, kSaltBytes> salt{};
    std::array<unsigned char, kHashBytes> expected{};
    if (!FromHex(stored.substr(1, 2 * kSaltBytes), salt.data(), salt.size())) return false;
    if (!FromHex(stored.substr(1 + 2 * kSaltBytes), expected.data(), expected.size())) return false;
    std::array<unsigned char, kHashBytes> actual{};
    if (!Argon2(typed, salt.data(), actual.data())) return false;
    const bool same = sodium_memcmp(actual.data(), expected.data(), actual.size()) == 0;
    sodium_memzero(actual.data(), actual.size());
    return same;
}

}  // namespace

std::string ScramblePassword(std::string_view password) {
    // Without libsodium each r is 0: the result can still be read back but no longer varies.
    return ScramblePassword(password, [] { return SodiumReady() ? randombytes_uniform(6) : 0u; });
}

std::string ScramblePassword(std::string_view password, const std::function<unsigned()>& drawR) {
    std::string stored;
    stored.reserve(2 * password.size());
    for (const char c : password) {
        const unsigned r = drawR() % 6;
        // Since r is below 8, the XOR changes only the low three bits and v stays within 0 .. 255.
        // With 'A' (65) and r = 3: v = 66, 66 % 62 = 4 gives 'E', (66 / 62) * 8 + 3 = 11 gives
        // 'L', so the pair is "EL".
        const unsigned v = static_cast<unsigned char>(c) ^ r;
        stored += PasswordAlphabet[v % 62];
        stored += PasswordAlphabet[(v / 62) * 8 + r];
    }
    return stored;
}

std::optional<std::string> UnscramblePassword(std::string_view stored) {
    if (stored.size() % 2 != 0) return std::nullopt;
    std::string password;
    password.reserve(stored.size() / 2);
    for (size_t i = 0; i < stored.size(); i += 2) {
        const int p1 = AlphabetPosition(stored[i]);
        const int p2 = AlphabetPosition(stored[i + 1]);
        if (p1 < 0 || p2 < 0 || p2 > kMaxSecondPosition) return std::nullopt;
        const int q = p2 / 8;
        const int r = p2 % 8;
        const int v = q * 62 + p1;
        // The pair "EL" gives p1 = 4 and p2 = 11, so q = 1, r = 3, v = 66, and 66 ^ 3 = 65 is 'A'
        // again. With q = 4 the base is 248, so a p1 above 7 would pass 255 and is refused.
        if (r > kMaxScrambleR || v > 255) return std::nullopt;
        password += static_cast<char>(static_cast<unsigned char>(v ^ r));
    }
    return password;
}

std::optional<std::string> MakeStoredPassword(std::string_view password) {
    if (password.empty()) return std::string();
    if (!SodiumReady()) return std::nullopt;
    std::array<unsigned char, kSaltBytes> salt{};
    randombytes_buf(salt.data(), salt.size());
    std::array<unsigned char, kHashBytes> hash{};
    if (!Argon2(password, salt.data(), hash.data())) return std::nullopt;
    std::string stored(1, kHashVersion);
    stored += Hex(salt.data(), salt.size());
    stored += Hex(hash.data(), hash.size());
    return stored;
}

bool PasswordMatches(std::string_view stored, std::string_view typed) {
    // Settled without libsodium, so a program with no password set still opens when the library
    // cannot start.
    if (stored.empty()) return typed.empty();
    if (stored.size() % 2 != 0) return HashedMatches(stored, typed);
    const std::optional<std::string> legacy = UnscramblePassword(stored);
    return legacy && SameText(*legacy, typed);
}

}  // namespace korvani
