// Byte routines that turn a SHA-512 digest into keys, IVs and longer outputs.
#pragma once

#include <cstdint>

namespace corvane {

// destination[i] = source[i * stride] for i = 0 to count - 1.
void pickStrided(unsigned char* destination, const unsigned char* source, int count, int stride);

// Fills length bytes of out from a 64-byte digest: the digest itself first, then
// the digest in reverse byte order, again and again, as far as length reaches.
void expandDigest(const unsigned char* digest, unsigned char* out, uint32_t length);

}  // namespace corvane
