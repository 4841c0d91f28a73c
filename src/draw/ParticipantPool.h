#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// The ordered list of entries a draw may still pick. Entries are non-empty GBK byte strings kept
// exactly as their line stands in the participant file. Positions are 0-based and count only the
// entries still in the pool: removing position p moves every later entry one place up.
//
// Storage is compact: every entry's bytes once, back to back, plus a few bytes of index per entry.
// Removal marks the entry gone and updates a counting tree, so removal and lookup by position stay
// logarithmic at millions of entries.
class ParticipantPool {
public:
    ParticipantPool();
    ~ParticipantPool();
    ParticipantPool(ParticipantPool&&) noexcept;
    ParticipantPool& operator=(ParticipantPool&&) noexcept;
    ParticipantPool(const ParticipantPool&) = delete;
    ParticipantPool& operator=(const ParticipantPool&) = delete;

    size_t Count() const;
    // The entry at position p; an empty view when p is outside 0 .. Count()-1. The view stays valid
    // until the next Append, Clear or load.
    std::string_view EntryAt(size_t p) const;
    // Removes the entry at position p; does nothing when p is out of range.
    void RemoveAt(size_t p);
    // Removes the entries at `positions` in turn, as RemoveAt of each would (a position counts the
    // entries left once the ones before it are gone), and puts the entries taken in `taken`, in the
    // same order: views as EntryAt gives them, empty for a position out of range. Finding them all
    // first lets their bytes be fetched from memory together rather than one after another.
    void TakeAt(const std::vector<size_t>& positions, std::vector<std::string_view>& taken);
    void Append(std::string_view entry);
    void Clear();

    // Puts every entry taken out back in its place: the pool is again as its load left it.
    void RestoreAll();

    // Takes out, in one pass over the pool, exactly one entry for each text of `lines` (the first
    // entry still in the pool equal to it, byte for byte). Empty texts remove nothing; a text with no
    // equal entry left removes nothing. Returns the number of entries removed.
    size_t RemoveOnePerLine(const std::vector<std::string_view>& lines);

    // Bytes held by the pool's storage (entry bytes and index), for the memory benchmark.
    size_t MemoryBytes() const;

    // Data longer than this many bytes is indexed with 64-bit offsets instead of 32-bit ones. Tests
    // lower it to cover the 64-bit index without gigabytes of data; 0 restores the normal limit.
    static void SetNarrowOffsetLimitForTesting(uint64_t bytes);
    // RemoveOnePerLine takes more than about four billion lines a part at a time. Tests lower the
    // part to cover that without gigabytes of lines; 0 restores the normal size.
    static void SetLinesAtOnceForTesting(size_t lines);

private:
    friend class PoolLoader;
    struct Impl;
    Impl* m_impl;
};

// Splits the participant file into entries and appends them to a pool, a slice at a time so the
// caller can repaint a splash between slices.
//
// Line rules: an LF ends a line and is consumed; the CRs that end a line are dropped (the CR of a
// CRLF pair, CRs right before the end of the file, a NUL or a 0x1A, and any run of them), so no
// entry ends in a CR and a line of nothing but CRs is an empty line; a CR elsewhere belongs to the
// entry. A NUL or 0x1A byte ends the line before it and is then passed over like a
// line end. A byte of 0x80 or above is a lead byte and takes the next byte with it, so that byte is
// never a line end, and a CR taken that way is kept. The last line needs no line end; empty lines
// are skipped; nothing is trimmed.
class PoolLoader {
public:
    // `excluded`: texts that are not admitted (the designated winners when repeats are off);
    // empty texts in it are ignored. The loader takes over the file's bytes.
    PoolLoader(ParticipantPool& pool, std::string fileBytes, std::vector<std::string> excluded = {});
    // Reads the file itself (never waiting on one that is not a regular file: a FIFO or a device
    // loads as an unreadable file), straight into memory the pool keeps (large lists on huge pages where
    // the system offers them, which makes a long list several times quicker to read where page
    // faults are dear). When the file cannot be read the pool stays empty and FileRead() is false.
    PoolLoader(ParticipantPool& pool, const std::filesystem::path& file,
               std::vector<std::string> excluded = {});
    ~PoolLoader();
    PoolLoader(const PoolLoader&) = delete;
    PoolLoader& operator=(const PoolLoader&) = delete;

    // Reads up to `maxBytes` more bytes of the file (always finishing the line it is in). Returns
    // true while there is more to read.
    bool Step(size_t maxBytes);
    bool Done() const;
    // False when the loader was given a file that could not be read (missing, a folder, unreadable).
    bool FileRead() const;
    // Reads everything that is left.
    void Finish();

private:
    struct State;
    State* m_state;
};

// Loads a whole file image into a fresh pool (convenience for tests and tools).
void LoadPoolFromBytes(ParticipantPool& pool, std::string fileBytes, std::vector<std::string> excluded = {});
// Reads and loads a participant file into a fresh pool; false when the file cannot be read.
bool LoadPoolFromFile(ParticipantPool& pool, const std::filesystem::path& file,
                      std::vector<std::string> excluded = {});
// The participant list of the folder: 抽奖号码库.txt.
std::filesystem::path ParticipantListPath(const std::filesystem::path& appDir);

}  // namespace korvani
