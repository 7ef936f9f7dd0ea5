/*
 * Helpers that spread digest bytes over output buffers.
 */
#include "crypto/digest_bytes.h"

#include <cstring>

#include "crypto/sha512_digest.h"

namespace corvane {

void pickStrided(unsigned char* destination, const unsigned char* source, int count, int stride) {
    for (int i = 0; i < count; ++i)
        destination[i] = source[i * stride];
}

void expandDigest(const unsigned char* digest, unsigned char* out, uint32_t length) {
    const uint32_t head = length < kSha512Size ? length : kSha512Size;
    if (head > 0)
        std::memcpy(out, digest, head);
    // For length 70, head is 64, then out[64] to out[69] take digest[63] down to digest[58]. For
    // any length up to 64 the loop does nothing.
    for (uint32_t i = 0; i < length - head; ++i)
        out[kSha512Size + i] = digest[kSha512Size - 1 - i % kSha512Size];
}

}  // namespace corvane
