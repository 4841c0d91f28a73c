#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/Sha256.h"
#include "platform/LargeMemory.h"

namespace korvani {

// Storage that grows to the size of the results file: large blocks on huge pages where the system
// offers them, as a million winners take tens of megabytes.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeLargeBlock(p, n * sizeof(T)); }
    friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

// The text 抽奖结果.txt must hold after the record lines replayed so far (GBK, CR LF line ends):
// a winner line per replayed winner and a forfeit line per forfeit, each knowing the record line
// it comes from. The winners' entries are also what 进度.a holds, so the progress is read from here.
class ExpectedResults {
public:
    ExpectedResults();

    void AddWinner(std::string_view entry, std::string_view tierText, size_t recordLine);
    // `recordText`: the forfeit as the record names it, either the results line without its line
    // end or, in records of older versions, only the text the operator typed.
    void AddForfeit(std::string_view recordText, size_t recordLine);
    void Clear();

    std::string_view Text() const { return m_text; }
    // Hashes what was added since the last call, not the whole text again.
    std::string Sha256Hex() const;
    size_t Winners() const { return m_winners; }
    size_t Forfeits() const { return m_ends.size() - m_winners; }

    // 进度.a as these winners leave it: each winner's entry and CR LF, in order. Its SHA-256, and
    // its lines as resuming applies them (SplitProgressLines), as views into this text.
    std::string ProgressSha256Hex() const;
    std::vector<std::string_view> ProgressLines() const;

    // How the results file `file` differs from the expected text, at its first line that differs;
    // nothing when the two are the same bytes.
    struct Difference {
        size_t resultsLine = 0;  // 1-based line of the results file
        size_t recordLine = 0;   // the record line the expected line comes from; 0 when none
        bool forfeit = false;    // a forfeit line is missing, added or changed
        std::string detail;      // UTF-8
    };
    std::optional<Difference> Compare(std::string_view file) const;
    // Whether the file at `path` holds exactly Text(), read a slice at a time; false also when it
    // cannot be read.
    bool FileHolds(const std::filesystem::path& path) const;

private:
    // Lines in a row from one record line and of one kind; in a winner line, `suffix` bytes (the
    // separator and the tier) follow the entry.
    struct Run {
        size_t firstLine = 0;
        size_t recordLine = 0;
        size_t suffix = 0;
        bool forfeit = false;
    };
    struct Line {
        std::string_view text;  // without its CR LF
        const Run* run = nullptr;
    };
    Line LineAt(size_t index) const;
    // A line is started (in a new run unless it goes on with the last), its text appended to
    // m_text, and ended.
    void StartLine(size_t recordLine, bool forfeit, size_t suffix);
    void EndLine(bool forfeit);
    template <class Visit>
    void ForEachEntry(Visit visit) const;

    std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>> m_text;
    std::vector<size_t, LargeBlockAllocator<size_t>>
        m_ends;  // where each line ends in m_text, before its CR LF
    std::vector<Run> m_runs;
    size_t m_winners = 0;
    mutable Sha256 m_hash;
    mutable size_t m_hashed = 0;  // bytes of m_text in m_hash
};

// True when a line of a results file (without its line end) is a forfeit line.
bool IsForfeitResultsLine(std::string_view line);

}  // namespace korvani
