/*
 * Converts platform calendar and file times into DateTime records and orders two records. Both
 * file and current times pass through systemTimeToDateTime, and a file time that cannot be
 * converted yields an all-zero record.
 */
#include "support/date_time.h"

#include <cstring>

namespace OSTKIT {

void systemTimeToDateTime(const platform::CalendarTime* time, DateTime* out) {
    // Zeroing first leaves any bytes not assigned below, padding included, at 0.
    std::memset(out, 0, sizeof *out);
    out->year = time->year;
    out->month = static_cast<std::uint8_t>(time->month);
    out->day = static_cast<std::uint8_t>(time->day);
    out->dayOfWeek = static_cast<std::uint8_t>(time->dayOfWeek);
    out->hour = static_cast<std::uint8_t>(time->hour);
    out->minute = static_cast<std::uint8_t>(time->minute);
    out->second = static_cast<std::uint8_t>(time->second);
    out->milliseconds = time->milliseconds;
}

void fileTimeToDateTime(const platform::FileTime* time, DateTime* out) {
    platform::CalendarTime calendar{};
    if (!platform::fileTimeToCalendarTime(*time, &calendar)) {
        std::memset(out, 0, sizeof *out);
        return;
    }
    systemTimeToDateTime(&calendar, out);
}

void currentDateTime(DateTime* out) {
    platform::CalendarTime now{};
    platform::localCalendarTime(&now);
    systemTimeToDateTime(&now, out);
}

int compareDateTime(const DateTime* a, const DateTime* b) {
    // The first nonzero difference decides, and dayOfWeek is left out; e.g. months 3 and 5 answer
    // -2 whatever the later fields hold.
    const int differences[] = {
        a->year - b->year,
        a->month - b->month,
        a->day - b->day,
        a->hour - b->hour,
        a->minute - b->minute,
        a->second - b->second,
        a->milliseconds - b->milliseconds,
    };
    for (int difference : differences) {
        if (difference != 0)
            return difference;
    }
    return 0;
}

}  // namespace OSTKIT
