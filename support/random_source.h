// Random bytes and numbers from OpenSSL's process-wide random pool. Every
// instance draws from and feeds the same pool, so seeding through one seeds them
// all; instances hold no state and may be created, copied or destroyed freely.
// OpenSSL's pool serialises concurrent callers itself, so any thread may call.
#pragma once

#include <cstdint>

namespace OSTKIT {

class RandomSource {
  public:
    RandomSource() = default;
    RandomSource(const RandomSource&) = default;
    RandomSource& operator=(const RandomSource&) = default;
    virtual ~RandomSource() = default;

    // Mixes length bytes of the caller's data into the pool.
    void seed(const unsigned char* data, int length);
    // Mixes the calendar time, the performance counter and the process's
    // creation, exit, kernel and user times into the pool, each on its own.
    void seedFromSystem();
    // Has OpenSSL poll the system's own entropy sources into the pool.
    void seedFromScreen();
    // Fills count bytes; OpenSSL's status: 1 on success, 0 or -1 on failure.
    int nextBytes(unsigned char* out, int count);
    // A number in 0 to bound - 1 (plain remainder of 32 random bits); 0 for bound 0.
    uint32_t nextInt(uint32_t bound);
};

}  // namespace OSTKIT
