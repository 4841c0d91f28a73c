/*
 * Builds the results text that the replayed record leads to and checks a real file against it.
 * AddWinner and AddForfeit append to one buffer, m_text, while m_ends keeps where each line ends
 * and m_runs groups neighbouring lines that share a record line, kind and suffix length. Single
 * lines, winners' entries and the progress text are all cut out of that buffer by these offsets.
 * FileHolds gives a plain yes or no while reading in slices; Compare needs the whole file in
 * memory and words the first difference.
 */
#include "draw/ExpectedResults.h"

#include <algorithm>

#include "draw/Forfeit.h"
#include "platform/FileReader.h"
#include "platform/GbkConversion.h"
#include "platform/GbkLiteral.h"

namespace korvani {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kResultSeparator = "  ------  ";
// A results line quoted in a finding is cut here: a hostile file may hold a line of any length.
constexpr size_t kQuotedBytes = 200;

std::string Quoted(std::string_view gbk) {
    const bool cut = gbk.size() > kQuotedBytes;
    return "“" + GbkToUtf8(gbk.substr(0, kQuotedBytes)) + (cut ? "……" : "") + "”";
}

std::string_view LineKind(bool forfeit) {
    return forfeit ? "放弃领奖" : "中奖记录";
}

}  // namespace

// The shortest forfeit line is the two marks with nothing between them, 2 + 13 = 15 bytes in GBK.
bool IsForfeitResultsLine(std::string_view line) {
    static const std::string open = Gbk("（");
    static const std::string close = Gbk("---放弃领奖）");
    return line.size() >= open.size() + close.size() && line.starts_with(open) && line.ends_with(close);
}

ExpectedResults::ExpectedResults() = default;

// Must run before EndLine, because m_ends.size() is still the index of the line about to be
// written. If the first record line replayed gives three winners, they share one run with
// firstLine 0, and a forfeit after them opens a run with firstLine 3.
void ExpectedResults::StartLine(size_t recordLine, bool forfeit, size_t suffix) {
    if (m_runs.empty() || m_runs.back().recordLine != recordLine || m_runs.back().forfeit != forfeit ||
        m_runs.back().suffix != suffix) {
        m_runs.push_back({m_ends.size(), recordLine, suffix, forfeit});
    }
}

void ExpectedResults::EndLine(bool forfeit) {
    // Taken before the CR LF is appended, so a line's end excludes it and the next line starts two
    // bytes later.
    m_ends.push_back(m_text.size());
    m_text.append(kCrLf);
    if (!forfeit) ++m_winners;
}

void ExpectedResults::AddWinner(std::string_view entry, std::string_view tierText, size_t recordLine) {
    // The suffix is what ForEachEntry cuts off to get the entry back: with a 6-byte tier text it
    // is 10 + 6 = 16 bytes.
    StartLine(recordLine, false, kResultSeparator.size() + tierText.size());
    m_text.append(entry).append(kResultSeparator).append(tierText);
    EndLine(false);
}

void ExpectedResults::AddForfeit(std::string_view recordText, size_t recordLine) {
    StartLine(recordLine, true, 0);
    if (IsForfeitResultsLine(recordText)) {
        m_text.append(recordText);
    } else {
        // ForfeitLine ends its line with CR LF; that is cut here because EndLine appends one
        // itself.
        const std::string line = ForfeitLine(recordText);
        m_text.append(std::string_view(line).substr(0, line.size() - kCrLf.size()));
    }
    EndLine(true);
}

// The hash state and m_hashed are reset together with the text, as they describe its bytes. Views
// taken from the old text must not be used afterwards.
void ExpectedResults::Clear() {
    *this = ExpectedResults();
}

// Relies on the text only growing between clears. With 100 bytes hashed and 40 added, only bytes
// 100 to 139 are fed in. Although const, it changes m_hash and m_hashed, so calls from several
// threads need a lock.
std::string ExpectedResults::Sha256Hex() const {
    m_hash.Update(std::string_view(m_text).substr(m_hashed));
    m_hashed = m_text.size();
    // Finishing works on a copy, so m_hash can still take the lines added later.
    Sha256 copy = m_hash;
    return copy.FinishHex();
}

// The index must be below m_ends.size(). The search finds the first run that starts after the
// index, and the run before it holds the line: with runs starting at 0, 3 and 4, index 3 gives the
// second. The first run starts at 0, so there is one before. The result points into m_text and
// m_runs and must not outlive a change to them.
ExpectedResults::Line ExpectedResults::LineAt(size_t index) const {
    const size_t start = index == 0 ? 0 : m_ends[index - 1] + kCrLf.size();
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                        [](size_t line, const Run& run) { return line < run.firstLine; });
    return {std::string_view(m_text).substr(start, m_ends[index] - start), &*(after - 1)};
}

template <class Visit>
void ExpectedResults::ForEachEntry(Visit visit) const {
    for (size_t r = 0; r < m_runs.size(); ++r) {
        const Run& run = m_runs[r];
        if (run.forfeit) continue;
        // A run stores no length: it reaches to the next run's first line, or to the last line of
        // all.
        const size_t end = r + 1 < m_runs.size() ? m_runs[r + 1].firstLine : m_ends.size();
        for (size_t i = run.firstLine; i < end; ++i) {
            const size_t start = i == 0 ? 0 : m_ends[i - 1] + kCrLf.size();
            visit(std::string_view(m_text).substr(start, m_ends[i] - start - run.suffix));
        }
    }
}

std::string ExpectedResults::ProgressSha256Hex() const {
    // Hashed a slice at a time rather than in two calls per winner.
    constexpr size_t kSlice = size_t{64} << 10;
    Sha256 hash;
    std::string slice;
    slice.reserve(kSlice);
    ForEachEntry([&](std::string_view entry) {
        // Flushing before the slice would overflow keeps it within its reserved 64 KiB, unless a
        // single entry is larger than that.
        if (slice.size() + entry.size() + kCrLf.size() > kSlice) {
            hash.Update(slice);
            slice.clear();
        }
        slice.append(entry).append(kCrLf);
    });
    // Feeds the last, partly filled slice; without it the final entries would be missing from the
    // hash.
    hash.Update(slice);
    return hash.FinishHex();
}

std::vector<std::string_view> ExpectedResults::ProgressLines() const {
    std::vector<std::string_view> lines;
    lines.reserve(m_winners);
    ForEachEntry([&](std::string_view entry) {
        // Only a designated winner's text can hold a CR LF; resuming splits the progress there.
        if (entry.find('\n') == std::string_view::npos) {
            lines.push_back(entry);
            return;
        }
        size_t begin = 0;
        for (size_t end = entry.find(kCrLf); end != std::string_view::npos; end = entry.find(kCrLf, begin)) {
            lines.push_back(entry.substr(begin, end - begin));
            begin = end + kCrLf.size();
        }
        // What follows the last CR LF is a line too, even when empty: "A", CR LF, "B" gives two
        // lines. A lone LF does not split the entry.
        lines.push_back(entry.substr(begin));
    });
    return lines;
}

bool ExpectedResults::FileHolds(const std::filesystem::path& path) const {
    FileReader file;
    if (file.Open(path) != FileReader::OpenResult::Opened) return false;
    const std::string_view text = m_text;
    std::vector<char> slice(size_t{1} << 20);
    size_t at = 0;
    for (;;) {
        const std::optional<size_t> got = file.ReadSome(slice.data(), slice.size());
        if (!got) return false;
        // At the end of the file, the answer is yes only if the whole expected text has been
        // matched; a file that stops early fails here.
        if (*got == 0) return at == text.size();
        // The size is tested first, so a longer file fails at once. It also keeps `at` from
        // passing text.size(), so the subtraction cannot wrap.
        if (*got > text.size() - at || std::string_view(slice.data(), *got) != text.substr(at, *got))
            return false;
        at += *got;
    }
}

std::optional<ExpectedResults::Difference> ExpectedResults::Compare(std::string_view file) const {
    if (file == m_text) return std::nullopt;
    Difference difference;
    size_t fileWinners = 0;
    size_t fileForfeits = 0;
    std::optional<std::string_view> extra;  // the first file line past the expected ones
    size_t at = 0;
    size_t index = 0;
    while (at < file.size()) {
        size_t end = file.find(kCrLf, at);
        // A last line without CR LF still counts as a line; `at` then passes the file's size and
        // the loop ends.
        if (end == std::string_view::npos) end = file.size();
        const std::string_view line = file.substr(at, end - at);
        at = end + kCrLf.size();
        const bool forfeit = IsForfeitResultsLine(line);
        ++(forfeit ? fileForfeits : fileWinners);
        // Only the first difference is described, but the loop runs on to the end so that the
        // winner and forfeit totals cover the whole file.
        if (difference.resultsLine == 0) {
            if (index < m_ends.size()) {
                const Line expected = LineAt(index);
                const std::string_view wanted = expected.text;
                if (line != wanted) {
                    difference.resultsLine = index + 1;
                    difference.recordLine = expected.run->recordLine;
                    difference.forfeit = forfeit || expected.run->forfeit;
                    difference.detail = "抽奖结果.txt第" + std::to_string(index + 1) + "行的" +
                                        std::string(LineKind(difference.forfeit)) + "与审计记录第" +
                                        std::to_string(expected.run->recordLine) + "行不符：文件中是" +
                                        Quoted(line) + "，审计记录中是" + Quoted(wanted);
                }
            } else if (!extra) {
                extra = line;
                difference.resultsLine = index + 1;
                difference.forfeit = forfeit;
                difference.detail = "抽奖结果.txt第" + std::to_string(index + 1) + "行的" +
                                    std::string(LineKind(forfeit)) + Quoted(line) + "在审计记录中没有";
            }
        }
        ++index;
    }
    if (difference.resultsLine == 0 && index < m_ends.size()) {
        const Line missing = LineAt(index);
        difference.resultsLine = index + 1;
        difference.recordLine = missing.run->recordLine;
        difference.forfeit = missing.run->forfeit;
        difference.detail = "抽奖结果.txt在第" + std::to_string(index) + "行后就结束了，缺少审计记录第" +
                            std::to_string(missing.run->recordLine) + "行的" +
                            std::string(LineKind(missing.run->forfeit)) + Quoted(missing.text);
    }
    if (difference.resultsLine == 0) {
        // Every line agrees, so a line end differs: the last line lacks its CR LF or has a stray CR.
        difference.resultsLine = index;
        difference.recordLine = m_runs.empty() ? 0 : m_runs.back().recordLine;
        difference.detail = "抽奖结果.txt的末尾与审计记录不符：最后一行的换行符缺失或多余";
    }
    // The totals are added only when they differ; two winners in swapped places leave them equal.
    if (fileWinners != Winners() || fileForfeits != Forfeits()) {
        difference.detail += "（文件中有" + std::to_string(fileWinners) + "位中奖人、" +
                             std::to_string(fileForfeits) + "条放弃领奖，审计记录中是" +
                             std::to_string(Winners()) + "位、" + std::to_string(Forfeits()) + "条）";
    }
    return difference;
}

}  // namespace korvani
