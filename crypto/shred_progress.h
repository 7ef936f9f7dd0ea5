// The share of a shredding job done so far, in whole percent.
#pragma once

#include <cstdint>

namespace corvane {

// floor(100 x done / (passes x fileSize)), where done is completedPasses whole
// passes over the file plus writtenInPass bytes of the pass under way. Exact
// for every file size and pass count: no intermediate value needs more than 64
// bits, although the job's byte count itself may exceed 2^64 (a file of some
// gigabytes with billions of passes). Requires fileSize >= 1, passes >= 1,
// completedPasses < passes and writtenInPass <= fileSize; the result is then 0
// to 100, and 100 only once the last pass has written the whole file.
int shredPercentDone(std::uint32_t completedPasses, std::uint64_t writtenInPass, std::uint64_t fileSize,
                     std::uint32_t passes);

}  // namespace corvane
