/*
 * Tests the conversions that fill a DateTime record from a platform calendar time, a file time and
 * the current clock, and tests compareDateTime. Records are built field by field through dateTime
 * and checked with expectSame, so every field, the day of the week included, is compared. Tests
 * that depend on the local zone set TZ through ScopedEnvironment.
 */
#include "support/date_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/scoped_environment.h"

namespace OSTKIT {
namespace {

// Narrows each value to its field's width; dayOfWeek defaults to 0, which compareDateTime ignores.
DateTime dateTime(int year, int month, int day, int hour, int minute, int second, int milliseconds,
                  int dayOfWeek = 0) {
    DateTime value{};
    value.year = static_cast<std::uint16_t>(year);
    value.month = static_cast<std::uint8_t>(month);
    value.day = static_cast<std::uint8_t>(day);
    value.hour = static_cast<std::uint8_t>(hour);
    value.minute = static_cast<std::uint8_t>(minute);
    value.second = static_cast<std::uint8_t>(second);
    value.milliseconds = static_cast<std::uint16_t>(milliseconds);
    value.dayOfWeek = static_cast<std::uint8_t>(dayOfWeek);
    return value;
}

void expectSame(const DateTime& actual, const DateTime& expected) {
    EXPECT_EQ(actual.year, expected.year);
    EXPECT_EQ(actual.month, expected.month);
    EXPECT_EQ(actual.day, expected.day);
    EXPECT_EQ(actual.dayOfWeek, expected.dayOfWeek);
    EXPECT_EQ(actual.hour, expected.hour);
    EXPECT_EQ(actual.minute, expected.minute);
    EXPECT_EQ(actual.second, expected.second);
    EXPECT_EQ(actual.milliseconds, expected.milliseconds);
}

TEST(DateTime, ConvertsACalendarTimeFieldByField) {
    // The day of the week is copied as it stands, not worked out from the date.
    const platform::CalendarTime calendar{2011, 11, 5, 1, 10, 7, 5, 250};
    // Prefilled with other values so the test proves every field is overwritten; the calendar's
    // third value, 5, must land in dayOfWeek.
    DateTime out = dateTime(1999, 9, 9, 9, 9, 9, 999, 6);
    systemTimeToDateTime(&calendar, &out);
    expectSame(out, dateTime(2011, 11, 1, 10, 7, 5, 250, 5));
}

TEST(DateTime, ConvertsAFileTimeWithoutShiftingToLocalTime) {
    // POSIX "UTC-9" puts local time nine hours east, so a result in UTC shows the conversion did
    // not shift it.
    const ScopedEnvironment nineHoursEast("TZ", "UTC-9");
    const platform::FileTime written{0x01ecd020u, 0x01cc987eu};  // 2011-11-01 10:07:05.250 UTC
    DateTime out{};
    fileTimeToDateTime(&written, &out);
    expectSame(out, dateTime(2011, 11, 1, 10, 7, 5, 250, 2));
}

TEST(DateTime, AFileTimeThatNamesNoDateGivesAnEmptyRecord) {
    // Prefilled so the test can show the conversion clears every field.
    const platform::FileTime tooLate{0, 0x80000000u};
    DateTime out = dateTime(2011, 11, 1, 10, 7, 5, 250, 2);
    fileTimeToDateTime(&tooLate, &out);
    expectSame(out, DateTime{});
}

TEST(DateTime, CurrentDateTimeIsTheLocalClock) {
    const ScopedEnvironment nineHoursEast("TZ", "UTC-9");
    // Shifting by nine hours and reading with gmtime gives the local wall clock under UTC-9:
    // 00:00:00 UTC reads as 09:00:00.
    const std::time_t before = std::time(nullptr) + 9 * 3600;
    DateTime now{};
    currentDateTime(&now);
    const std::time_t after = std::time(nullptr) + 9 * 3600;

    auto asDateTime = [](std::time_t stamp, int milliseconds) {
        const std::tm t = *std::gmtime(&stamp);
        return dateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                        milliseconds, t.tm_wday);
    };
    // Milliseconds 0 and 999 stretch the two whole-second bounds so that now falls between them.
    const DateTime earliest = asDateTime(before, 0);
    const DateTime latest = asDateTime(after, 999);
    EXPECT_LE(compareDateTime(&earliest, &now), 0);
    EXPECT_LE(compareDateTime(&now, &latest), 0);
    EXPECT_LE(now.milliseconds, 999);
}

// compareDateTime returns the difference of the first field that differs, from year down, and
// ignores the day of the week. For example, minutes 7 and 9 give -2 even though the seconds, 5 and
// 1, differ the other way.
TEST(DateTime, ComparesFromTheMostSignificantFieldAndGivesItsDifference) {
    struct Case {
        const char* what;
        DateTime a;
        DateTime b;
        int expected;
    };
    const Case cases[] = {
        {"only the day of the week differs", dateTime(2011, 11, 1, 10, 7, 5, 250, 2),
         dateTime(2011, 11, 1, 10, 7, 5, 250, 4), 0},
        {"minutes", dateTime(2011, 11, 1, 10, 7, 5, 0), dateTime(2011, 11, 1, 10, 9, 1, 0), -2},
        {"milliseconds", dateTime(2011, 11, 1, 10, 7, 5, 100), dateTime(2011, 11, 1, 10, 7, 5, 900), -800},
        {"years, whatever the rest holds", dateTime(2010, 12, 31, 23, 59, 59, 999),
         dateTime(2011, 1, 1, 0, 0, 0, 0), -1},
        {"later year first", dateTime(2020, 1, 1, 0, 0, 0, 0), dateTime(2011, 12, 31, 23, 59, 59, 999), 9},
        {"months", dateTime(2011, 12, 1, 0, 0, 0, 0), dateTime(2011, 2, 28, 23, 0, 0, 0), 10},
        {"days", dateTime(2011, 2, 3, 0, 0, 0, 0), dateTime(2011, 2, 28, 0, 0, 0, 0), -25},
        {"hours", dateTime(2011, 2, 3, 23, 0, 0, 0), dateTime(2011, 2, 3, 1, 59, 59, 999), 22},
        {"seconds", dateTime(2011, 2, 3, 1, 1, 0, 999), dateTime(2011, 2, 3, 1, 1, 59, 0), -59},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareDateTime(&c.a, &c.b), c.expected) << c.what;
        // Swapping the arguments must negate the result.
        EXPECT_EQ(compareDateTime(&c.b, &c.a), -c.expected) << c.what;
    }
}

}  // namespace
}  // namespace OSTKIT
