#include "platform/clock.h"

#include <time.h>

namespace platform {

namespace {

constexpr std::uint64_t kUnitsPerSecond = 10000000;  // 100-nanosecond units
constexpr std::uint64_t kSecondsPerDay = 86400;

// The calendar date of a day counted from 1601-01-01 (day 0), proleptic
// Gregorian. Works in 400-year eras of 146,097 days, counting years from
// March so that the leap day ends each year.
void dateOfDay(std::uint64_t dayNumber, CalendarTime* out) {
    // Shift the origin to 1600-03-01, the start of an era.
    const std::uint64_t days = dayNumber + 306;
    const std::uint64_t era = days / 146097;
    const std::uint64_t dayOfEra = days % 146097;
    const std::uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::uint64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const std::uint64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const std::uint64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const std::uint64_t year = 1600 + era * 400 + yearOfEra + (month <= 2 ? 1 : 0);
    out->year = static_cast<std::uint16_t>(year);
    out->month = static_cast<std::uint16_t>(month);
    out->day = static_cast<std::uint16_t>(day);
    // 1601-01-01 was a Monday.
    out->dayOfWeek = static_cast<std::uint16_t>((dayNumber + 1) % 7);
}

}  // namespace

void localCalendarTime(CalendarTime* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    out->year = static_cast<std::uint16_t>(local.tm_year + 1900);
    out->month = static_cast<std::uint16_t>(local.tm_mon + 1);
    out->dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
    out->day = static_cast<std::uint16_t>(local.tm_mday);
    out->hour = static_cast<std::uint16_t>(local.tm_hour);
    out->minute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second shows as 60; the record holds 0 to 59.
    out->second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    out->milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
}

std::uint32_t millisecondsSinceSystemStart() {
    timespec now{};
    // The boot-time clock keeps counting while the system is suspended, as a
    // tick count since start-up should; the monotonic clock does not.
#ifdef CLOCK_BOOTTIME
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
#endif
        clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
    return static_cast<std::uint32_t>(milliseconds);
}

bool fileTimeToCalendarTime(const FileTime& time, CalendarTime* out) {
    const std::uint64_t units = (static_cast<std::uint64_t>(time.high) << 32) | time.low;
    if (units >> 63)
        return false;
    const std::uint64_t seconds = units / kUnitsPerSecond;
    const std::uint64_t secondOfDay = seconds % kSecondsPerDay;
    dateOfDay(seconds / kSecondsPerDay, out);
    out->hour = static_cast<std::uint16_t>(secondOfDay / 3600);
    out->minute = static_cast<std::uint16_t>(secondOfDay / 60 % 60);
    out->second = static_cast<std::uint16_t>(secondOfDay % 60);
    out->milliseconds = static_cast<std::uint16_t>(units % kUnitsPerSecond / 10000);
    return true;
}

}  // namespace platform
