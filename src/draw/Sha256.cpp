#include "draw/Sha256.h"

#include <sodium.h>

#include <new>
#include <vector>

#include "platform/FileReader.h"

namespace korvani {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

static_assert(sizeof(crypto_hash_sha256_state) <= sizeof(unsigned char[128]));
static_assert(alignof(crypto_hash_sha256_state) <= 16);

Sha256::Sha256() {
    ::new (static_cast<void*>(m_state)) crypto_hash_sha256_state{};
    crypto_hash_sha256_init(State());
}

crypto_hash_sha256_state* Sha256::State() {
    return std::launder(reinterpret_cast<crypto_hash_sha256_state*>(m_state));
}

void Sha256::Update(std::string_view bytes) {
    crypto_hash_sha256_update(State(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Sha256::FinishHex() {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(State(), digest);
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
        if (cancel != nullptr && cancel->load()) return std::nullopt;
        const std::optional<size_t> got = file.ReadSome(buffer.data(), buffer.size());
        if (!got) return std::nullopt;
        if (*got == 0) break;
        hash.Update({buffer.data(), *got});
    }
    return hash.FinishHex();
}

}  // namespace korvani
