#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct crypto_hash_sha256_state;

namespace korvani {

// Every SHA-256 the program takes (the audit record's chain, the participant list's fingerprint,
// the progress applied on resuming) comes from here: computed with the processor's SHA instructions
// where it has them (several times quicker: --verify hashes every byte of an event), by libsodium
// otherwise. Digests are given as lower-case hex.

// SHA-256 over data given in parts.
class Sha256 {
public:
    Sha256();
    void Update(std::string_view bytes);
    // Lower-case hex of the digest; the object is spent afterwards.
    std::string FinishHex();

private:
    crypto_hash_sha256_state* State();
    // libsodium's state, kept here without its header (checked against its size where it is used),
    // or, where the processor has SHA instructions, the state of the hashing that uses them.
    alignas(16) unsigned char m_state[128];
    bool m_instructions = false;
};

std::string Sha256Hex(std::string_view bytes);

// The SHA-256 of a file's bytes, read in slices; nothing when it is no readable regular file, or
// when `cancel` is set while it reads.
std::optional<std::string> FileSha256Hex(const std::filesystem::path& path,
                                         const std::atomic<bool>* cancel = nullptr);

}  // namespace korvani
