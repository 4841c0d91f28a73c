#include "draw/RecordSeal.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "draw/AuditLog.h"
#include "draw/Sha256.h"
#include "platform/FileIo.h"
#include "platform/FileReader.h"

namespace korvani {

namespace {

constexpr uint64_t kChunk = 64 * 1024;

// An entry of the torn-lines file: a line saying what follows, then the torn bytes (which hold no
// LF) on a line of their own. "After" is the chain hash of the record's line the torn one followed,
// so a start can tell whether the record still ends there.
constexpr std::string_view kEntryStart = "不完整的一行：";
constexpr std::string_view kAfterMark = "，前一行的SHA-256 ";

struct TornLine {
    std::string after;
    std::string bytes;
};

std::string EntryText(const TornLine& line) {
    return std::string(kEntryStart) + std::to_string(line.bytes.size()) + "字节，SHA-256 " +
           Sha256Hex(line.bytes) + std::string(kAfterMark) + line.after +
           "（写审计记录时中断，不计入活动）\n" + line.bytes + "\n";
}

std::optional<TornLine> LastEntry(std::string_view text) {
    if (!text.ends_with('\n')) return std::nullopt;
    text.remove_suffix(1);
    const size_t bytesStart = text.rfind('\n');
    if (bytesStart == std::string_view::npos) return std::nullopt;
    std::string_view header = text.substr(0, bytesStart);
    const size_t headerStart = header.rfind('\n');
    if (headerStart != std::string_view::npos) header.remove_prefix(headerStart + 1);
    const size_t mark = header.find(kAfterMark);
    if (!header.starts_with(kEntryStart) || mark == std::string_view::npos ||
        header.size() < mark + kAfterMark.size() + kFirstPrev.size())
        return std::nullopt;
    return TornLine{std::string(header.substr(mark + kAfterMark.size(), kFirstPrev.size())),
                    std::string(text.substr(bytesStart + 1))};
}

// The end of the record: where its torn line starts (its size when it ends with an LF), and the
// chain hash of its last whole line (64 zeros when it has none).
struct RecordEnd {
    uint64_t size = 0;
    uint64_t cut = 0;
    std::string head;
};

// The offset of the last LF before `end`, or nothing when there is none; false when reading fails.
bool FindLastLineFeed(FileReader& file, uint64_t end, std::optional<uint64_t>& at) {
    std::vector<char> buffer(static_cast<size_t>(std::min(kChunk, end)));
    at.reset();
    for (uint64_t to = end; to > 0;) {
        const uint64_t from = to > kChunk ? to - kChunk : 0;
        const size_t size = static_cast<size_t>(to - from);
        if (!file.ReadAt(from, buffer.data(), size)) return false;
        const size_t lf = std::string_view(buffer.data(), size).rfind('\n');
        if (lf != std::string_view::npos) {
            at = from + lf;
            return true;
        }
        to = from;
    }
    return true;
}

std::optional<RecordEnd> ReadRecordEnd(FileReader& file) {
    RecordEnd end;
    end.size = file.Size();
    std::optional<uint64_t> lastLf;
    if (!FindLastLineFeed(file, end.size, lastLf)) return std::nullopt;
    end.cut = lastLf ? *lastLf + 1 : 0;
    end.head = std::string(kFirstPrev);
    if (!lastLf) return end;
    std::optional<uint64_t> before;
    if (!FindLastLineFeed(file, *lastLf, before)) return std::nullopt;
    Sha256 hash;
    std::vector<char> buffer(static_cast<size_t>(kChunk));
    for (uint64_t at = before ? *before + 1 : 0; at < *lastLf;) {
        const size_t n = static_cast<size_t>(std::min(kChunk, *lastLf - at));
        if (!file.ReadAt(at, buffer.data(), n)) return std::nullopt;
        hash.Update({buffer.data(), n});
        at += n;
    }
    end.head = hash.FinishHex();
    return end;
}

}  // namespace

std::filesystem::path TornLinesPath(const std::filesystem::path& appDir) {
    return appDir / PathFromText(kTornLinesFileName);
}

std::string SealedTailReport(size_t sessionLine, std::optional<uint64_t> bytes) {
    return (sessionLine > 1 ? "第" + std::to_string(sessionLine - 1) + "行之后："
                            : std::string("审计记录开头：")) +
           "上次运行写审计记录时中断（断电或崩溃），不完整的一行（" +
           (bytes ? std::to_string(*bytes) : std::string("?")) + "字节）已另存到“" +
           std::string(kTornLinesFileName) + "”，不计入本次活动";
}

std::string RestartedFinding(std::optional<uint64_t> winnersBefore) {
    const std::string what =
        "审计记录在程序运行时被删除过，从这一行起重新开始记录，删除之前的记录不在这个文件中"
        "（请从备份中找回）";
    if (winnersBefore == 0u) return what + "；那时还没有中奖人，此后的抽奖照常核对";
    return what + "；那时已有" + (winnersBefore ? std::to_string(*winnersBefore) : std::string("若干")) +
           "位中奖人，此后的抽奖无法从名单重放核对";
}

std::optional<SealedTail> SealTornTail(const std::filesystem::path& appDir) {
    const std::filesystem::path record = AuditLog::RecordPath(appDir);
    FileReader file;
    if (file.Open(record) != FileReader::OpenResult::Opened) return std::nullopt;
    const std::optional<RecordEnd> end = ReadRecordEnd(file);
    const std::filesystem::path kept = TornLinesPath(appDir);
    const std::optional<std::string> keptText =
        PathExists(kept) ? ReadWholeFile(kept) : std::optional<std::string>(std::string());
    const std::optional<TornLine> last = keptText ? LastEntry(*keptText) : std::nullopt;
    if (!end || end->cut == end->size) {
        // A line cut off by a run that ended before its session line named it: the record still
        // ends where it did then.
        if (end && last && last->after == end->head)
            return SealedTail{last->bytes.size(), Sha256Hex(last->bytes)};
        return std::nullopt;
    }

    TornLine torn{end->head, std::string(static_cast<size_t>(end->size - end->cut), '\0')};
    if (!keptText || !file.ReadAt(end->cut, torn.bytes.data(), torn.bytes.size())) return std::nullopt;
    file.Close();
    // Kept aside before anything is cut; a start that finds it kept already only makes sure it is
    // on disk.
    const bool alreadyKept = last && last->after == torn.after && last->bytes == torn.bytes;
    if (!(alreadyKept ? SyncFolder(appDir) : WriteFileAtomic(kept, *keptText + EntryText(torn))) ||
        !WriteTailAt(record, end->cut, {}))
        return std::nullopt;
    return SealedTail{torn.bytes.size(), Sha256Hex(torn.bytes)};
}

}  // namespace korvani
