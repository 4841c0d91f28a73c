#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace korvani {

// The one conversion between the GBK bytes that files and the core hold and the QString that
// widgets show. Use it for what is displayed or typed in, never to carry file data back to a
// file: a text read from a file is written back from its original bytes, so bytes that are not
// valid GBK are kept as they are instead of being "repaired" by a round trip through QString.
// Plain C++ code converts between GBK and UTF-8 through GbkConversion.h instead.

// Invalid or truncated sequences never fail; each becomes one replacement character (a lone
// 0xFF shows as U+F8F5, a broken two-byte sequence as U+FFFD).
QString FromGbk(std::string_view gbk);

// Characters GBK cannot hold become '?'.
std::string ToGbk(const QString& text);

}  // namespace korvani
