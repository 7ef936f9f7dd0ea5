#include "support/random_source.h"

#include <openssl/rand.h>

#include <ctime>

#include "platform/process_clock.h"

namespace OSTKIT {
namespace {

// Seeds one value as it lies in memory.
template <typename T>
void seedValue(const T& value) {
    RAND_seed(&value, static_cast<int>(sizeof value));
}

}  // namespace

void RandomSource::seed(const unsigned char* data, int length) {
    RAND_seed(data, length);
}

void RandomSource::seedFromSystem() {
    const int32_t now = static_cast<int32_t>(std::time(nullptr));
    seedValue(now);
    const int64_t counter = platform::performanceCounter();
    seedValue(counter);
    // Fields the system could not tell are 0; they are seeded all the same.
    platform::ProcessTimes times;
    platform::currentProcessTimes(times);
    seedValue(times.creationTime);
    seedValue(times.exitTime);
    seedValue(times.kernelTime);
    seedValue(times.userTime);
}

void RandomSource::seedFromScreen() {
    // OpenSSL's poll of the system's entropy sources; current systems offer no
    // screen contents to hash. Its status is not needed: the pool seeds itself.
    RAND_poll();
}

int RandomSource::nextBytes(unsigned char* out, int count) {
    return RAND_bytes(out, count);
}

uint32_t RandomSource::nextInt(uint32_t bound) {
    if (bound == 0)
        return 0;
    // Zeroed first so that a failed draw leaves a defined value.
    uint32_t value = 0;
    nextBytes(reinterpret_cast<unsigned char*>(&value), sizeof value);
    return value % bound;
}

}  // namespace OSTKIT
