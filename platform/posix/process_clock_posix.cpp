// POSIX process clocks: the monotonic clock as the performance counter, the
// process's start from /proc (ticks since boot, placed on the wall clock through
// the boot-time clock) and its CPU times from getrusage.
#include "platform/process_clock.h"

#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/system_error.h"

namespace platform {
namespace {

constexpr uint64_t kIntervalsPerSecond = 10000000;  // 100-ns intervals
// Seconds from 1 January 1601 to 1 January 1970.
constexpr uint64_t kEpochDifferenceSeconds = 11644473600ULL;

uint64_t toIntervals(const timeval& value) {
    return static_cast<uint64_t>(value.tv_sec) * kIntervalsPerSecond +
           static_cast<uint64_t>(value.tv_usec) * 10;
}

int64_t nanoseconds(const timespec& value) {
    return static_cast<int64_t>(value.tv_sec) * 1000000000 + value.tv_nsec;
}

// The process's start in clock ticks since boot: field 22 of /proc/self/stat.
bool startTicksSinceBoot(uint64_t& ticks) {
    FILE* file = std::fopen("/proc/self/stat", "r");
    if (file == nullptr)
        return false;  // errno tells why
    char line[1024];
    size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[length] = '\0';
    // The command name (field 2) may hold spaces and parentheses; fields are
    // counted from the last closing parenthesis, which ends it.
    const char* cursor = std::strrchr(line, ')');
    if (cursor == nullptr) {
        setLastError(EINVAL);
        return false;
    }
    ++cursor;
    for (int field = 3; field < 22; ++field) {
        cursor = std::strchr(cursor + 1, ' ');
        if (cursor == nullptr) {
            setLastError(EINVAL);
            return false;
        }
    }
    unsigned long long value = 0;
    if (std::sscanf(cursor, " %llu", &value) != 1) {
        setLastError(EINVAL);
        return false;
    }
    ticks = value;
    return true;
}

bool creationTime(uint64_t& time) {
    uint64_t startTicks = 0;
    if (!startTicksSinceBoot(startTicks))
        return false;
    long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) {
        setLastError(EINVAL);
        return false;
    }
    // errno tells why either clock failed.
    timespec wallNow{}, bootNow{};
    if (clock_gettime(CLOCK_REALTIME, &wallNow) != 0 || clock_gettime(CLOCK_BOOTTIME, &bootNow) != 0)
        return false;
    int64_t startSinceBoot = static_cast<int64_t>(startTicks / ticksPerSecond) * 1000000000 +
                             static_cast<int64_t>(startTicks % ticksPerSecond) * 1000000000 / ticksPerSecond;
    int64_t startUnixNanoseconds = nanoseconds(wallNow) - (nanoseconds(bootNow) - startSinceBoot);
    time = kEpochDifferenceSeconds * kIntervalsPerSecond + static_cast<uint64_t>(startUnixNanoseconds / 100);
    return true;
}

}  // namespace

int64_t performanceCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

bool currentProcessTimes(ProcessTimes& times) {
    times = ProcessTimes{};
    bool complete = creationTime(times.creationTime);
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        times.kernelTime = toIntervals(usage.ru_stime);
        times.userTime = toIntervals(usage.ru_utime);
    } else {
        setLastError(errno);
        complete = false;
    }
    return complete;
}

}  // namespace platform
