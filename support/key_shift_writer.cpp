#include "support/key_shift_writer.h"

#include <algorithm>

namespace OSTKIT {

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
        // In runs that end where the key wraps, so that each run is one plain
        // loop over consecutive bytes, which the compiler vectorises.
        for (uint32_t i = 0; i < chunk;) {
            const uint32_t run = std::min(chunk - i, keyLength - k);
            for (uint32_t j = 0; j < run; ++j)
                work[i + j] = static_cast<unsigned char>(buf[i + j] + key[k + j]);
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
