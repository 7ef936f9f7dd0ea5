// The process's string scrambler: keyed from the embedded scrambler seeds.
#include "crypto/key_material.h"
#include "crypto/string_scrambler.h"

namespace corvane {

namespace {

// Set once the embedded seed A has been prepared in place.
bool g_scramblerSeedPrepared = false;

}  // namespace

void unmaskScramblerSeed() {
    if (g_scramblerSeedPrepared)
        return;
    prepareScramblerSeed(keys::scramblerSeedA(), keys::kScramblerSeedASize);
    g_scramblerSeedPrepared = true;
}

StringScrambler::StringScrambler() {
    setKey(keys::scramblerSeedB(), keys::kScramblerSeedBSize);
}

StringScrambler::StringScrambler(const unsigned char* seed, uint32_t seedLength) {
    setKey(seed, seedLength);
}

void StringScrambler::setKey(const unsigned char* seed, uint32_t seedLength) {
    unmaskScramblerSeed();
    setKey(keys::scramblerSeedA(), keys::kScramblerSeedASize, seed, seedLength);
}

unsigned char* unscrambleString(unsigned char* stored, uint32_t size) {
    return g_stringScrambler.unscrambleInPlace(stored, size);
}

uint32_t scrambleString(const char* text, unsigned char* output, uint32_t capacity) {
    return g_stringScrambler.scramble(text, output, capacity);
}

const char* plainName(StoredName& name) {
    return reinterpret_cast<const char*>(unscrambleString(name.bytes, name.size));
}

}  // namespace corvane
