/*
 * Reads the performance counter and the current process's creation, exit, kernel and user times,
 * each FILETIME joined into one count of 100-nanosecond units.
 */
#include "platform/process_clock.h"

#include "platform/win32/windows_api.h"

namespace platform {

int64_t performanceCounter() {
    LARGE_INTEGER counter{};
    // Never fails on Windows XP and later.
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

bool currentProcessTimes(ProcessTimes& times) {
    // Cleared first, so a failed query leaves every time at zero.
    times = ProcessTimes{};
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user))
        return false;
    times.creationTime = toUnits(creation);
    times.exitTime = toUnits(exit);
    times.kernelTime = toUnits(kernel);
    times.userTime = toUnits(user);
    return true;
}

}  // namespace platform
