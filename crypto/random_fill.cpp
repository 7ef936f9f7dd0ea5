#include "crypto/random_fill.h"

#include <openssl/crypto.h>

#include "crypto/key_certificate.h"
#include "support/exception.h"

namespace corvane {

void drawRandomBytes(OSTKIT::RandomSource& source, unsigned char* out, int count) {
    if (count <= 0)
        return;
    if (source.nextBytes(out, count) != 1) {
        // Whatever the failed draw left there is not random: leave nothing behind.
        OPENSSL_cleanse(out, static_cast<std::size_t>(count));
        // The code and message the transport formats use for the same failure.
        throw new OSTKIT::Exception(kRandomFailureCode, "Random bytes could not be produced");
    }
}

void seedAndFillRandom(const unsigned char* seed, int seedLength, unsigned char* out, int outLength) {
    if (seed != nullptr)
        g_random.seed(seed, seedLength);
    else
        g_random.seedFromSystem();
    drawRandomBytes(g_random, out, outLength);
}

}  // namespace corvane
