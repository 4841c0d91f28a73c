/*
 * Builds the progress label's GBK text and derives its width from the byte count, so a two-byte
 * character counts twice.
 */
#include "draw/ProgressText.h"

#include <algorithm>
#include <limits>

#include "platform/GbkLiteral.h"

namespace korvani {

std::string ProgressText(std::string_view tierText, int32_t count) {
    std::string text(tierText);
    text += Gbk(" 已抽取");
    text += std::to_string(count);
    text += Gbk("名");
    return text;
}

int32_t ProgressLabelWidth(std::string_view progressText) {
    // Capping before multiplying keeps the product within int32_t.
    constexpr size_t kMaxBytes = static_cast<size_t>(std::numeric_limits<int32_t>::max() / 11);
    return static_cast<int32_t>(std::min(progressText.size(), kMaxBytes) * 11);
}

}  // namespace korvani
