/*
 * Turns the system's local clock and file times into CalendarTime by copying each SYSTEMTIME field
 * one for one, and hands on the millisecond tick count unchanged.
 */
#include "platform/clock.h"

#include "platform/win32/windows_api.h"

namespace platform {

namespace {

void fromSystemTime(const SYSTEMTIME& time, CalendarTime* out) {
    out->year = time.wYear;
    out->month = time.wMonth;
    out->dayOfWeek = time.wDayOfWeek;
    out->day = time.wDay;
    out->hour = time.wHour;
    out->minute = time.wMinute;
    out->second = time.wSecond;
    out->milliseconds = time.wMilliseconds;
}

}  // namespace

void localCalendarTime(CalendarTime* out) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    fromSystemTime(now, out);
}

std::uint32_t millisecondsSinceSystemStart() {
    // The count is 32 bits of milliseconds, so it wraps to 0 about 49.7 days after the system
    // starts.
    return GetTickCount();
}

bool fileTimeToCalendarTime(const FileTime& time, CalendarTime* out) {
    // The system refuses values from 2^63 units on; say so without asking it.
    if (time.high & 0x80000000u)
        return false;
    // FILETIME lists its low word before its high word.
    const FILETIME fileTime{time.low, time.high};
    SYSTEMTIME calendar{};
    if (!FileTimeToSystemTime(&fileTime, &calendar))
        return false;
    fromSystemTime(calendar, out);
    return true;
}

}  // namespace platform
