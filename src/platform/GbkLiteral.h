#pragma once

#include <string>
#include <string_view>

#include "platform/GbkConversion.h"

namespace korvani {

// The program's own fixed texts (keys, defaults, parts of result lines) are written in the
// sources as UTF-8; files and the core hold GBK bytes. Gbk("界面大小") gives the GBK bytes of
// such a text. Conversions are cached, so a call costs one lookup after the first.
const std::string& Gbk(std::string_view utf8);

}  // namespace korvani
