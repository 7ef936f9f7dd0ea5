// The string scrambler: names that the program looks up at run time are kept
// scrambled and turned back into plain, zero-terminated text in place on first use.
//
// A stored array of n bytes (n >= 1) holds a name of at most n - 1 characters.
// Scrambled, byte 0 is the marker 0 and byte 1 + i is key[i % 64] + c[i] + i
// (mod 256), where c is the name padded with zeros to n - 1 characters. An array
// whose first byte is not zero is plain. The 64-byte key is the SHA-512 digest of
// the prepared scrambler seed A followed by a second seed.
#pragma once

#include <cstdint>

namespace corvane {

constexpr uint32_t kScramblerKeySize = 64;

class StringScrambler {
  public:
    // Keyed from the embedded seeds A and B: the process's scrambler.
    StringScrambler();
    // Keyed from the embedded seed A and the given seed.
    StringScrambler(const unsigned char* seed, uint32_t seedLength);
    // Keyed from an already prepared seed A (see prepareScramblerSeed) and the
    // given seed: for tools and tests that work on a key set of their own.
    StringScrambler(const unsigned char* preparedSeedA, uint32_t seedALength, const unsigned char* seed,
                    uint32_t seedLength);
    virtual ~StringScrambler();

    // Derives the key from the embedded seed A (prepared first if it is not yet)
    // and the given seed.
    void setKey(const unsigned char* seed, uint32_t seedLength);
    void setKey(const unsigned char* preparedSeedA, uint32_t seedALength, const unsigned char* seed,
                uint32_t seedLength);

    // Writes the marker and the scrambled characters of text (no terminator) and
    // returns their count, strlen(text) + 1. Throws Exception (code 0, "Output
    // buffer is not big enough.") before writing anything when the capacity is smaller.
    uint32_t scramble(const char* text, unsigned char* output, uint32_t capacity) const;

    // Turns a scrambled array of the given size into its plain form and returns
    // it; a plain array (first byte not zero) comes back unchanged.
    unsigned char* unscrambleInPlace(unsigned char* stored, uint32_t size) const;

    // Writes the plain form of a scrambled array into output (size bytes, the last
    // one the terminator) and returns the address of the terminator. Throws like
    // scramble when the capacity is smaller than the size.
    char* unscrambleTo(const unsigned char* stored, uint32_t size, char* output, uint32_t capacity) const;

  private:
    unsigned char key_[kScramblerKeySize];
};

// Prepares a stored scrambler seed A in place: byte i becomes itself OR (i + 1).
void prepareScramblerSeed(unsigned char* seed, uint32_t length);

// Prepares the embedded scrambler seed A once per process; later calls do nothing.
void unmaskScramblerSeed();

// The process's scrambler, keyed from the embedded seeds during static initialisation.
extern StringScrambler& g_stringScrambler;

// unscrambleInPlace on g_stringScrambler. Rewrites the caller's array without a
// lock: call it from one thread at a time for any one array.
unsigned char* unscrambleString(unsigned char* stored, uint32_t size);

// scramble on g_stringScrambler.
uint32_t scrambleString(const char* text, unsigned char* output, uint32_t capacity);

// A name stored scrambled in the program, generated at build time (see
// cmake/StoredNames.cmake).
struct StoredName {
    unsigned char* bytes;
    uint32_t size;
};

// The plain, zero-terminated text of a stored name, unscrambled in place on first use.
const char* plainName(StoredName& name);

}  // namespace corvane
