/*
 * Tests fileTimeToCalendarTime, which splits a file time (a count of 100-nanosecond units from
 * 1601, held as low and high 32-bit halves) into calendar fields, and
 * millisecondsSinceSystemStart. The conversion is checked against std::gmtime over sampled
 * seconds, at fixed instants, and at inputs it must refuse.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// The cast keeps the low 32 bits and the shift gives the high 32.
FileTime fileTimeOf(std::uint64_t units) {
    return FileTime{static_cast<std::uint32_t>(units), static_cast<std::uint32_t>(units >> 32)};
}

// Seconds from 1601-01-01 to 1970-01-01, carrying Unix seconds into the file time's epoch.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

// The calendar arithmetic agrees with the C library's UTC conversion over the
// whole range from 1601 to 9999, leap years and centuries included, as far as
// the C library converts (Windows's stops at 1970 and 3000).
TEST(FileTimeToCalendarTime, AgreesWithTheRunTimeLibraryFrom1601To9999) {
    const std::int64_t first = -kSecondsFrom1601To1970;
    const std::int64_t last = 253402300799;  // 9999-12-31 23:59:59
    int mismatches = 0;
    int compared = 0;
    // The stride of 1005986 seconds (about 11.64 days) is not a whole number of days, so samples
    // land at varied times of day; the loop stops after 5 mismatches to keep the output short.
    for (std::int64_t seconds = first; seconds <= last && mismatches < 5; seconds += 997 * 1009 + 13) {
        const std::time_t stamp = static_cast<std::time_t>(seconds);
        const std::tm* converted = std::gmtime(&stamp);
        // Seconds the C library cannot convert are skipped; compared must still exceed 1000 at the
        // end.
        if (converted == nullptr)
            continue;
        ++compared;
        const std::tm expected = *converted;
        CalendarTime actual{};
        const std::uint64_t units = static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) * 10000000;
        // The extra 1234567 units are 123.4567 milliseconds, which must come out as 123: fractions
        // are dropped.
        ASSERT_TRUE(fileTimeToCalendarTime(fileTimeOf(units + 1234567), &actual));
        const bool same = actual.year == expected.tm_year + 1900 && actual.month == expected.tm_mon + 1 &&
                          actual.day == expected.tm_mday && actual.dayOfWeek == expected.tm_wday &&
                          actual.hour == expected.tm_hour && actual.minute == expected.tm_min &&
                          actual.second == expected.tm_sec && actual.milliseconds == 123;
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << "seconds since 1970: " << seconds;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(FileTimeToCalendarTime, KnownInstants) {
    struct Case {
        std::uint64_t units;
        CalendarTime expected;
    };
    // Expected fields run year, month, day of week, day, hour, minute, second, milliseconds, as
    // the checks below read them.
    const Case cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {0x1cc987e01ecd020, {2011, 11, 2, 1, 10, 7, 5, 250}},
        {0x1bf8311163618f0, {2000, 2, 2, 29, 23, 59, 59, 999}},
        {0x22f9fc03dc34000, {2100, 3, 1, 1, 0, 0, 0, 0}},
        // The last instant that a file time can name.
        {0x7fffffffffffffff, {30828, 9, 4, 14, 2, 48, 5, 477}},
    };
    for (const Case& c : cases) {
        CalendarTime actual{};
        ASSERT_TRUE(fileTimeToCalendarTime(fileTimeOf(c.units), &actual)) << c.units;
        EXPECT_EQ(actual.year, c.expected.year) << c.units;
        EXPECT_EQ(actual.month, c.expected.month) << c.units;
        EXPECT_EQ(actual.dayOfWeek, c.expected.dayOfWeek) << c.units;
        EXPECT_EQ(actual.day, c.expected.day) << c.units;
        EXPECT_EQ(actual.hour, c.expected.hour) << c.units;
        EXPECT_EQ(actual.minute, c.expected.minute) << c.units;
        EXPECT_EQ(actual.second, c.expected.second) << c.units;
        EXPECT_EQ(actual.milliseconds, c.expected.milliseconds) << c.units;
    }
}

TEST(FileTimeToCalendarTime, RefusesValuesFrom2To63On) {
    CalendarTime out{};
    // A high half of 0x80000000 is 2^63, the first value past the largest file time; all ones is
    // the largest possible input.
    EXPECT_FALSE(fileTimeToCalendarTime(FileTime{0, 0x80000000u}, &out));
    EXPECT_FALSE(fileTimeToCalendarTime(FileTime{0xffffffffu, 0xffffffffu}, &out));
}

// The tick count follows elapsed time in milliseconds (the difference is taken
// modulo 2^32, as callers must, so a wrap in between does not matter).
TEST(MillisecondsSinceSystemStart, AdvancesWithElapsedTime) {
    const std::uint32_t before = millisecondsSinceSystemStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint32_t elapsed = millisecondsSinceSystemStart() - before;
    EXPECT_GE(elapsed, 50u);
    // The upper bound catches a tick counting in a unit finer than milliseconds.
    EXPECT_LT(elapsed, 10000u);
}

}  // namespace
}  // namespace platform
