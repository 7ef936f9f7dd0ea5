#include "crypto/shred_progress.h"

#include <cstdint>

namespace corvane {

namespace {

// floor(100 x part / whole) for part <= whole. Where 100 x part does not fit
// in 64 bits, the product is built bit by bit of 100 (binary 1100100) as a
// quotient and a remainder below whole, so nothing overflows.
std::uint64_t hundredthsOf(std::uint64_t part, std::uint64_t whole) {
    if (part <= UINT64_MAX / 100)
        return part * 100 / whole;
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;  // always below whole
    for (int bit = 6; bit >= 0; --bit) {
        // Double the value (quotient + remainder / whole).
        quotient *= 2;
        if (remainder >= whole - remainder) {
            remainder -= whole - remainder;
            ++quotient;
        } else {
            remainder += remainder;
        }
        // Add part / whole where 100 has a one bit.
        if ((100u >> bit) & 1u) {
            if (remainder >= whole - part) {
                remainder -= whole - part;
                ++quotient;
            } else {
                remainder += part;
            }
        }
    }
    return quotient;
}

}  // namespace

int shredPercentDone(std::uint32_t completedPasses, std::uint64_t writtenInPass, std::uint64_t fileSize,
                     std::uint32_t passes) {
    // 100 x (p x size + w) / (passes x size) = (100 x p + 100 x w / size) / passes,
    // and flooring the inner fraction first leaves the floored result unchanged.
    const std::uint64_t hundredths =
        std::uint64_t{100} * completedPasses + hundredthsOf(writtenInPass, fileSize);
    return static_cast<int>(hundredths / passes);
}

}  // namespace corvane
