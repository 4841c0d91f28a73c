/*
 * Reads the clock and shifts localtime_r's year (counted from 1900) and month (from 0) to calendar
 * numbers.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace korvani {

LocalDateTime CurrentLocalDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (localtime_r(&now, &parts) == nullptr) return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace korvani
