/*
 * Breaks the system clock down with localtime_r, adding 1900 to the year and 1 to the month.
 */
#include <ctime>

#include "platform/LocalTime.h"

namespace korvani {

LocalDateTime CurrentLocalDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (localtime_r(&now, &parts) == nullptr) return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

LocalInstant CurrentLocalInstant() {
    // One clock reading supplies both the seconds and the milliseconds, so they can't straddle a
    // second's change.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalInstant instant;
    instant.dateTime = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                        parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    instant.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    // tm_gmtoff is in seconds: 19800 becomes 330 minutes.
    instant.utcOffsetMinutes = static_cast<int>(parts.tm_gmtoff / 60);
    return instant;
}

}  // namespace korvani
