#pragma once

// The wording the lines of the verifier's report share (UTF-8).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "draw/AuditRecord.h"

namespace korvani::verifier_detail {

// A GBK text of the list or the results file, in quotes.
std::string Quoted(std::string_view gbk);
// "第12行：", before what is said of line 12 of the record.
std::string LineLabel(size_t number);
// "第5位中奖人".
std::string OrdinalText(int64_t ordinal);
// What the operator chose about the last event's progress at a start.
std::string_view ResumeText(ResumeChoice choice);

}  // namespace korvani::verifier_detail
