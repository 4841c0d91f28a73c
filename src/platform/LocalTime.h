#pragma once

namespace korvani {

// A local calendar date and time of day, to the second.
struct LocalDateTime {
    int year = 0;
    int month = 0;   // 1 .. 12
    int day = 0;     // 1 .. 31
    int hour = 0;    // 0 .. 23
    int minute = 0;  // 0 .. 59
    int second = 0;  // 0 .. 60
};

// The host's local date and time now.
LocalDateTime CurrentLocalDateTime();

// The local time now to the millisecond, with the local offset from UTC.
struct LocalInstant {
    LocalDateTime dateTime;
    int millisecond = 0;       // 0 .. 999
    int utcOffsetMinutes = 0;  // east of UTC is positive
};
LocalInstant CurrentLocalInstant();

}  // namespace korvani
