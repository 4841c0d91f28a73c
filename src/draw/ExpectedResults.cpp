#include "draw/ExpectedResults.h"

#include "draw/Forfeit.h"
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

bool IsForfeitResultsLine(std::string_view line) {
    static const std::string open = Gbk("（");
    static const std::string close = Gbk("---放弃领奖）");
    return line.size() >= open.size() + close.size() && line.starts_with(open) && line.ends_with(close);
}

ExpectedResults::ExpectedResults() = default;

void ExpectedResults::Append(std::string_view line, size_t recordLine, bool forfeit) {
    m_lines.push_back({m_text.size(), line.size(), recordLine, forfeit});
    m_text.append(line).append(kCrLf);
    m_hash.Update(line);
    m_hash.Update(kCrLf);
    if (!forfeit) ++m_winners;
}

void ExpectedResults::AddWinner(std::string_view entry, std::string_view tierText, size_t recordLine) {
    std::string line;
    line.reserve(entry.size() + kResultSeparator.size() + tierText.size());
    line.append(entry).append(kResultSeparator).append(tierText);
    Append(line, recordLine, false);
}

void ExpectedResults::AddForfeit(std::string_view recordText, size_t recordLine) {
    if (IsForfeitResultsLine(recordText)) return Append(recordText, recordLine, true);
    std::string line = ForfeitLine(recordText);
    line.resize(line.size() - kCrLf.size());
    Append(line, recordLine, true);
}

void ExpectedResults::Clear() {
    *this = ExpectedResults();
}

std::string ExpectedResults::Sha256Hex() const {
    Sha256 copy = m_hash;
    return copy.FinishHex();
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
        if (end == std::string_view::npos) end = file.size();
        const std::string_view line = file.substr(at, end - at);
        at = end + kCrLf.size();
        const bool forfeit = IsForfeitResultsLine(line);
        ++(forfeit ? fileForfeits : fileWinners);
        if (difference.resultsLine == 0) {
            if (index < m_lines.size()) {
                const Line& expected = m_lines[index];
                const std::string_view wanted =
                    std::string_view(m_text).substr(expected.start, expected.size);
                if (line != wanted) {
                    difference.resultsLine = index + 1;
                    difference.recordLine = expected.recordLine;
                    difference.forfeit = forfeit || expected.forfeit;
                    difference.detail = "抽奖结果.txt第" + std::to_string(index + 1) + "行的" +
                                        std::string(LineKind(difference.forfeit)) + "与审计记录第" +
                                        std::to_string(expected.recordLine) + "行不符：文件中是" +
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
    if (difference.resultsLine == 0 && index < m_lines.size()) {
        const Line& missing = m_lines[index];
        difference.resultsLine = index + 1;
        difference.recordLine = missing.recordLine;
        difference.forfeit = missing.forfeit;
        difference.detail = "抽奖结果.txt在第" + std::to_string(index) + "行后就结束了，缺少审计记录第" +
                            std::to_string(missing.recordLine) + "行的" +
                            std::string(LineKind(missing.forfeit)) +
                            Quoted(std::string_view(m_text).substr(missing.start, missing.size));
    }
    if (difference.resultsLine == 0) {
        // Every line agrees, so a line end differs: the last line lacks its CR LF or has a stray CR.
        difference.resultsLine = index;
        difference.recordLine = m_lines.empty() ? 0 : m_lines.back().recordLine;
        difference.detail = "抽奖结果.txt的末尾与审计记录不符：最后一行的换行符缺失或多余";
    }
    if (fileWinners != Winners() || fileForfeits != Forfeits()) {
        difference.detail += "（文件中有" + std::to_string(fileWinners) + "位中奖人、" +
                             std::to_string(fileForfeits) + "条放弃领奖，审计记录中是" +
                             std::to_string(Winners()) + "位、" + std::to_string(Forfeits()) + "条）";
    }
    return difference;
}

}  // namespace korvani
