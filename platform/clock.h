// Calendar clock, system tick count and file-time conversion.
#pragma once

#include <cstdint>

namespace platform {

// A broken-down calendar date and time, every field as a whole number.
struct CalendarTime {
    std::uint16_t year;          // the full year, for example 2011
    std::uint16_t month;         // 1 to 12
    std::uint16_t dayOfWeek;     // 0 (Sunday) to 6
    std::uint16_t day;           // 1 to 31
    std::uint16_t hour;          // 0 to 23
    std::uint16_t minute;        // 0 to 59
    std::uint16_t second;        // 0 to 59
    std::uint16_t milliseconds;  // 0 to 999
};

// A point in time as the file system records it: 100-nanosecond units since
// 1601-01-01 00:00:00 Coordinated Universal Time, split into two 32-bit words.
struct FileTime {
    std::uint32_t low;
    std::uint32_t high;
};

// Fills out with the local date and time now. Never fails; any thread may call it.
void localCalendarTime(CalendarTime* out);

// Milliseconds since the system started, wrapping to 0 after 2^32 (about
// 49.7 days). Only differences and the changing low bits mean anything. Never
// fails; any thread may call it.
std::uint32_t millisecondsSinceSystemStart();

// Converts a file time to the calendar date and time it names, without any
// time-zone shift (a file time stays in Coordinated Universal Time). Returns
// false, leaving out unspecified, for values of 2^63 units and beyond, which
// name no representable date. Pure computation; any thread may call it.
bool fileTimeToCalendarTime(const FileTime& time, CalendarTime* out);

}  // namespace platform
