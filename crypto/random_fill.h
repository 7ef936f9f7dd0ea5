// Random bytes for callers of the crypto layer, drawn from OpenSSL's pool.
// A draw that the pool refuses throws: no caller ever goes on with bytes that
// were not drawn.
#pragma once

#include "support/random_source.h"

namespace corvane {

// The random source behind seedAndFillRandom.
extern OSTKIT::RandomSource& g_random;

// Fills count bytes from source. When the pool refuses, the count bytes are
// overwritten with zeros and OSTKIT::Exception (code -588, "Random bytes could
// not be produced") is thrown. A count of 0 or less draws nothing.
void drawRandomBytes(OSTKIT::RandomSource& source, unsigned char* out, int count);

// Seeds the pool with seedLength bytes of seed, or from the clocks when seed is
// null, then fills outLength bytes of out through g_random (see drawRandomBytes).
void seedAndFillRandom(const unsigned char* seed, int seedLength, unsigned char* out, int outLength);

}  // namespace corvane
