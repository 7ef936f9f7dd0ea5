// The master-key pepper: 96 bytes of key material that every master key mixes
// into its derivations. The embedded setting is prepared once, in place, during
// static initialisation; from then on it is only read.
#pragma once

#include <cstdint>

namespace corvane {

constexpr uint32_t kMasterKeyPepperSize = 96;

// The prepared pepper (kMasterKeyPepperSize bytes).
const unsigned char* masterKeyPepper();

// Sets every bit of i + 1 in byte i of the pepper. Running it again changes nothing.
void preparePepper();

// Prepares the pepper when constructed. The process holds three of these among
// its globals; the first one does the work, the other two find nothing to change.
class PepperInitializer {
  public:
    PepperInitializer() { preparePepper(); }
};

extern PepperInitializer& g_firstPepperPreparation;
extern PepperInitializer& g_secondPepperPreparation;
extern PepperInitializer& g_thirdPepperPreparation;

}  // namespace corvane
