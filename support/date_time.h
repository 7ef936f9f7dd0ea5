// A compact calendar date and time without a time zone: it holds whatever its
// source held (local time from the local clock, Coordinated Universal Time
// from a file time).
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace OSTKIT {

struct DateTime {
    std::uint16_t year;  // the full calendar year, for example 2011
    std::uint16_t milliseconds;
    std::uint8_t month;      // 1 to 12
    std::uint8_t day;        // 1 to 31
    std::uint8_t dayOfWeek;  // 0 (Sunday) to 6
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
};

// Fills out from a calendar time (each 8-bit field takes the low 8 bits).
void systemTimeToDateTime(const platform::CalendarTime* time, DateTime* out);

// Fills out from a file time, without any time-zone shift. A file time that
// names no date (2^63 units and beyond) yields an all-zero record.
void fileTimeToDateTime(const platform::FileTime* time, DateTime* out);

// Fills out with the local date and time now.
void currentDateTime(DateTime* out);

// Orders a against b by year, month, day, hour, minute, second and
// milliseconds (dayOfWeek is ignored): the difference of the first field that
// differs (negative when a is earlier), 0 when none does.
int compareDateTime(const DateTime* a, const DateTime* b);

}  // namespace OSTKIT
