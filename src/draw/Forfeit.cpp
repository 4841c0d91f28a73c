/*
 * Decides whether a forfeit may be entered, words its results line and books it in the draw state.
 * ApplyForfeit does not repeat the checks of ForfeitRefusal, so those must pass first: they ensure
 * that nextOrdinal is at least 2 before it steps back.
 */
#include "draw/Forfeit.h"

#include <algorithm>

#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/FindTier.h"
#include "draw/ProgressText.h"
#include "platform/GbkLiteral.h"

namespace korvani {

std::optional<DrawMessage> ForfeitRefusal(const DrawState& state, std::string_view chooserText,
                                          bool drawRunning) {
    if (drawRunning) return kForfeitWhileRollingMessage;
    if (chooserText.empty()) return kForfeitNoTierMessage;
    if (state.nextOrdinal <= 1) return kForfeitNobodyDrawnMessage;
    return std::nullopt;
}

std::string ForfeitLine(std::string_view typedGbk) {
    std::string line = Gbk("（");
    line.reserve(line.size() + typedGbk.size() + 32);
    for (size_t i = 0; i < typedGbk.size(); ++i) {
        const char c = typedGbk[i];
        if (c == '\r') {
            if (i + 1 < typedGbk.size() && typedGbk[i + 1] == '\n') ++i;
            line += ' ';
        } else if (c == '\n') {
            line += ' ';
        } else {
            line += c;
            // A trail byte is never a line end, whatever its value.
            if (static_cast<unsigned char>(c) >= 0x80 && i + 1 < typedGbk.size()) line += typedGbk[++i];
        }
    }
    line += Gbk("---放弃领奖）");
    line += "\r\n";
    return line;
}

ForfeitOutcome ApplyForfeit(DrawState& state, const SettingsModel& model, DrawRecords& records,
                            std::string_view chooserText, std::string_view typedGbk) {
    ForfeitOutcome outcome;
    // Checked before any field changes, so a refusal leaves the state and the records as they
    // were.
    if (typedGbk.size() > kMaxForfeitTextBytes) {
        outcome.refusal = kForfeitTextTooLongMessage;
        return outcome;
    }
    // With nextOrdinal at 6, five winners were drawn; it becomes 5, and the progress text and the
    // finished mark both take 4.
    state.nextOrdinal -= 1;
    state.progressText = ProgressText(chooserText, state.nextOrdinal - 1);
    outcome.progressText = state.progressText;
    // When no tier has the chooser's name, the ordinal still steps back and the line is still
    // written; only the tier's counters stay.
    if (const std::optional<int> tier = FindTier(model, chooserText)) {
        const size_t k = static_cast<size_t>(*tier - 1);
        state.finishedMark[k] = state.nextOrdinal - 1;
        state.drawnCount[k] = std::max(0, state.drawnCount[k] - 1);
    }
    records.AppendResultsText(ForfeitLine(typedGbk));
    return outcome;
}

}  // namespace korvani
