// Clocks and CPU times of the running process, used to stir the random pool.
// Every function may be called from any thread at any time.
#pragma once

#include <cstdint>

namespace platform {

// A high-resolution count that never goes down while the process runs. Its unit
// and origin are the host's own; only differences and freshness matter.
int64_t performanceCounter();

// The running process's times. Points in time count 100-nanosecond intervals
// since 1 January 1601 UTC; durations count 100-nanosecond intervals.
struct ProcessTimes {
    uint64_t creationTime;  // when the process started
    uint64_t exitTime;      // 0: the process is still running
    uint64_t kernelTime;    // CPU time spent in the kernel on the process's behalf
    uint64_t userTime;      // CPU time spent in the process's own code
};

// Fills times for the calling process. Returns false when the system could not
// tell some of them; those fields are then 0 and lastError() says why.
bool currentProcessTimes(ProcessTimes& times);

}  // namespace platform
