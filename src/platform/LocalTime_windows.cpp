/*
 * Reads the Windows clock as SYSTEMTIME and derives the UTC offset by comparing the local and UTC
 * forms of one instant.
 */
#include <windows.h>

#include <cstdint>

#include "platform/LocalTime.h"

namespace korvani {

namespace {

LocalDateTime FromSystemTime(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

int64_t Minutes(const SYSTEMTIME& time) {
    FILETIME file{};
    ::SystemTimeToFileTime(&time, &file);
    // FILETIME counts 100-nanosecond ticks, 600,000,000 to the minute.
    const uint64_t ticks = (uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime;
    return static_cast<int64_t>(ticks / 600'000'000ULL);
}

}  // namespace

LocalDateTime CurrentLocalDateTime() {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return FromSystemTime(local);
}

LocalInstant CurrentLocalInstant() {
    SYSTEMTIME utc{};
    ::GetSystemTime(&utc);
    SYSTEMTIME local{};
    // Without a conversion the UTC time stands in for the local one, and the offset below comes
    // out as 0.
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    LocalInstant instant;
    instant.dateTime = FromSystemTime(local);
    instant.millisecond = local.wMilliseconds;
    // 17:30 local against 12:00 UTC gives 330; a date change between them is covered, as whole
    // timestamps are subtracted.
    instant.utcOffsetMinutes = static_cast<int>(Minutes(local) - Minutes(utc));
    return instant;
}

}  // namespace korvani
