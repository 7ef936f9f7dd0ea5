#include "support/key_shift_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace OSTKIT {
namespace {

// out[i] = in[i] + key[i] modulo 256 for n bytes. Sixteen bytes at a time go
// through local blocks of fixed size, which the compiler turns into one vector
// addition each (at the optimisation level of the release build too), then the
// rest one by one.
void addBytes(unsigned char* out, const unsigned char* in, const unsigned char* key, std::size_t n) {
    constexpr std::size_t kBlock = 16;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        unsigned char sum[kBlock];
        unsigned char keyBlock[kBlock];
        std::memcpy(sum, in + i, kBlock);
        std::memcpy(keyBlock, key + i, kBlock);
        for (std::size_t j = 0; j < kBlock; ++j)
            sum[j] = static_cast<unsigned char>(sum[j] + keyBlock[j]);
        std::memcpy(out + i, sum, kBlock);
    }
    for (; i < n; ++i)
        out[i] = static_cast<unsigned char>(in[i] + key[i]);
}

}  // namespace

KeyShiftWriter::KeyShiftWriter(Writer* downstream, const unsigned char* key, uint32_t keyLength, bool copyKey,
                               bool negate, const ByteSpan* prefix)
    : Writer(downstream), key_(key, keyLength, copyKey, negate, prefix) {}

void KeyShiftWriter::writeByte(int b) {
    const int shifted = (b + key_.byteAt(pos_)) & 0xFF;
    ++pos_;
    Writer::writeByte(shifted);
}

void KeyShiftWriter::write(const unsigned char* buf, uint32_t n) {
    unsigned char work[kChunkSize];
    const unsigned char* key = key_.bytes();
    const uint32_t keyLength = key_.length();
    while (n > 0) {
        const uint32_t chunk = n < kChunkSize ? n : kChunkSize;
        uint32_t k = static_cast<uint32_t>(pos_ % keyLength);
        // In runs that end where the key wraps, each an addition of consecutive bytes.
        for (uint32_t i = 0; i < chunk;) {
            const uint32_t run = std::min(chunk - i, keyLength - k);
            addBytes(work + i, buf + i, key + k, run);
            i += run;
            k = k + run == keyLength ? 0 : k + run;
        }
        // The position covers the chunk even when the downstream writer fails.
        pos_ += chunk;
        Writer::write(work, chunk);
        buf += chunk;
        n -= chunk;
    }
}

}  // namespace OSTKIT
