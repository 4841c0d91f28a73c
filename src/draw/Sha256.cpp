/*
 * Computes SHA-256 over data given in parts and returns it as lower-case hex, for memory and for
 * files. Each object picks one of two engines when it is built, the block code here or libsodium,
 * and both keep their state in the same raw buffer m_state. The flag m_instructions says which
 * type lives there, so Update and FinishHex must branch on it before touching the buffer. The
 * order is construct, any number of updates, then one finish.
 */
#include "draw/Sha256.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "platform/FileReader.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define KORVANI_SHA_INSTRUCTIONS 1
#else
#define KORVANI_SHA_INSTRUCTIONS 0
#endif

namespace korvani {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The hashing done with the processor's SHA instructions: the chaining value, the bytes hashed so
// far and the bytes of an unfinished block, kept in the object's state buffer.
struct BlockState {
    uint32_t h[8];
    // Counts every byte ever given, not only the pending ones: modulo 64 it tells how full
    // `pending` is, and times 8 it is the length the padding needs.
    uint64_t bytes;
    unsigned char pending[64];
};
static_assert(sizeof(BlockState) <= 128);

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

#if KORVANI_SHA_INSTRUCTIONS

// HashBlocks reads this with the aligned load, which faults on an address that is not a multiple
// of 16.
alignas(16) constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// HashBlocks is compiled for SHA, SSE4.1 and SSSE3, so all three bits must be set, or its
// instructions would be illegal on this processor. A CPUID leaf the processor lacks counts as no
// support.
bool HasShaInstructions() {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    const bool ssse3 = (ecx & (1u << 9)) != 0;
    const bool sse41 = (ecx & (1u << 19)) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
    const bool sha = (ebx & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

// Hashes `blocks` whole blocks of 64 bytes into `h`. The state is held as the instructions want
// it, ABEF and CDGH; each SHA256RNDS2 does two of the 64 rounds.
__attribute__((target("sha,sse4.1,ssse3"))) void HashBlocks(uint32_t h[8], const unsigned char* data,
                                                            size_t blocks) {
    // SHA-256 reads its message words big-endian while x86 loads them little-endian, so this mask
    // reverses the bytes within each 32-bit word.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    const __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        // Each block's result is added to the state from before it, so that state is kept aside.
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        // The message schedule, four words at a time in a ring of four.
        __m128i words[4];
        for (int i = 0; i < 4; ++i) {
            words[i] =
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        }
        // Each step does four rounds, so 16 steps make the 64.
        for (int t = 0; t < 16; ++t) {
            // The first 16 words are the block itself. Later steps overwrite the oldest four: at t
            // = 4, W0..W3 in words[0] become W16..W19, with W9..W12 taken across words[2] and
            // words[3] by the 4-byte shift.
            if (t >= 4) {
                __m128i next = _mm_sha256msg1_epu32(words[t & 3], words[(t + 1) & 3]);
                next = _mm_add_epi32(next, _mm_alignr_epi8(words[(t + 3) & 3], words[(t + 2) & 3], 4));
                words[t & 3] = _mm_sha256msg2_epu32(next, words[(t + 3) & 3]);
            }
            __m128i wk =
                _mm_add_epi32(words[t & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * t)));
            // Two rounds yield a new ABEF, and the old ABEF serves as the new CDGH. So the
            // variables swap roles after this call and swap back after the second, which takes the
            // upper two words of wk.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            wk = _mm_shuffle_epi32(wk, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the shuffles made on entry, so h is again a..h in memory order; with no blocks to
    // hash it comes back unchanged.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#else

bool HasShaInstructions() {
    return false;
}

// Lets the shared block code compile on other targets; HasShaInstructions is false there, so no
// object takes that path.
void HashBlocks(uint32_t*, const unsigned char*, size_t) {}

#endif

bool UseShaInstructions() {
    // The processor is asked once; initialization of a local static is thread-safe.
    static const bool use = HasShaInstructions();
    return use;
}

// Valid only for an object built with m_instructions set, since only then was a BlockState
// constructed in the buffer.
BlockState& Blocks(unsigned char* state) {
    return *std::launder(reinterpret_cast<BlockState*>(state));
}

void UpdateBlocks(BlockState& state, const unsigned char* data, size_t size) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (size == 0) return;
    size_t used = static_cast<size_t>(state.bytes % 64);
    state.bytes += size;
    // A partly filled block is completed first, to keep the bytes in order. With 6 pending and 60
    // arriving, 58 fill the block, it is hashed, and 2 remain for the tail copy.
    if (used > 0) {
        const size_t take = std::min(size, 64 - used);
        std::memcpy(state.pending + used, data, take);
        data += take;
        size -= take;
        if (used + take < 64) return;
        HashBlocks(state.h, state.pending, 1);
    }
    // Whole blocks are hashed straight from the caller's memory; only the remainder, at most 63
    // bytes, is copied.
    HashBlocks(state.h, data, size / 64);
    std::memcpy(state.pending, data + size / 64 * 64, size % 64);
}

// The padding (a one bit, zeros, and the length in bits) and the last block or two.
void FinishBlocks(BlockState& state, unsigned char digest[32]) {
    size_t used = static_cast<size_t>(state.bytes % 64);
    state.pending[used++] = 0x80;
    // The length takes the last 8 bytes of a block. A remainder of 55 bytes plus the marker ends
    // at 56 and fits; 56 bytes end at 57, so this block is zero-filled and hashed, and the length
    // goes into another.
    if (used > 56) {
        std::memset(state.pending + used, 0, 64 - used);
        HashBlocks(state.h, state.pending, 1);
        used = 0;
    }
    std::memset(state.pending + used, 0, 56 - used);
    // The length is stored big-endian: 3 bytes are 24 bits, so the last byte is 0x18 and the seven
    // before it are zero.
    const uint64_t bits = state.bytes * 8;
    for (int i = 0; i < 8; ++i) state.pending[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    HashBlocks(state.h, state.pending, 1);
    for (int i = 0; i < 32; ++i) digest[i] = static_cast<unsigned char>(state.h[i / 4] >> (24 - 8 * (i % 4)));
}

}  // namespace

// The header only forward-declares libsodium's type, so its buffer of 128 bytes aligned to 16 is
// checked here, where the real size is known.
static_assert(sizeof(crypto_hash_sha256_state) <= sizeof(unsigned char[128]));
static_assert(alignof(crypto_hash_sha256_state) <= 16);

Sha256::Sha256() : m_instructions(UseShaInstructions()) {
    if (m_instructions) {
        BlockState& state = *::new (static_cast<void*>(m_state)) BlockState{};
        std::copy(std::begin(kInitial), std::end(kInitial), state.h);
        return;
    }
    ::new (static_cast<void*>(m_state)) crypto_hash_sha256_state{};
    crypto_hash_sha256_init(State());
}

crypto_hash_sha256_state* Sha256::State() {
    return std::launder(reinterpret_cast<crypto_hash_sha256_state*>(m_state));
}

void Sha256::Update(std::string_view bytes) {
    if (m_instructions) {
        UpdateBlocks(Blocks(m_state), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return;
    }
    crypto_hash_sha256_update(State(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Sha256::FinishHex() {
    unsigned char digest[crypto_hash_sha256_BYTES];
    if (m_instructions) {
        FinishBlocks(Blocks(m_state), digest);
    } else {
        crypto_hash_sha256_final(State(), digest);
    }
    std::string hex;
    hex.reserve(2 * sizeof digest);
    for (const unsigned char byte : digest) {
        hex.push_back(kHexDigits[byte >> 4]);
        hex.push_back(kHexDigits[byte & 0x0F]);
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.FinishHex();
}

std::optional<std::string> FileSha256Hex(const std::filesystem::path& path, const std::atomic<bool>* cancel) {
    FileReader file;
    if (file.Open(path) != FileReader::OpenResult::Opened) return std::nullopt;
    Sha256 hash;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // Looked at before each slice of at most 1 MiB, so a cancel takes effect after the read in
        // progress.
        if (cancel != nullptr && cancel->load()) return std::nullopt;
        const std::optional<size_t> got = file.ReadSome(buffer.data(), buffer.size());
        if (!got) return std::nullopt;
        if (*got == 0) break;
        hash.Update({buffer.data(), *got});
    }
    return hash.FinishHex();
}

}  // namespace korvani
