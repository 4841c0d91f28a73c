/*
 * Builds the Chinese phrases that the verifier's report lines share. GBK text is turned into UTF-8
 * before it is quoted, and nothing here keeps state between calls.
 */
#include "draw/EventVerifierText.h"

#include "platform/GbkConversion.h"

namespace korvani::verifier_detail {

std::string Quoted(std::string_view gbk) {
    return "“" + GbkToUtf8(gbk) + "”";
}

std::string LineLabel(size_t number) {
    return "第" + std::to_string(number) + "行：";
}

std::string OrdinalText(int64_t ordinal) {
    return "第" + std::to_string(ordinal) + "位中奖人";
}

std::string_view ResumeText(ResumeChoice choice) {
    switch (choice) {
        case ResumeChoice::Continued:
            return "继续上次的抽奖";
        case ResumeChoice::StartedAfresh:
            return "重新开始抽奖";
        case ResumeChoice::NothingToResume:
            // Leaves the switch, so the text below is returned.
            break;
    }
    return "没有可继续的进度";
}

}  // namespace korvani::verifier_detail
