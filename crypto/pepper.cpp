/*
 * Exposes the embedded pepper and prepares it in place by setting bits.
 */
#include "crypto/pepper.h"

#include "crypto/key_material.h"

namespace corvane {

static_assert(kMasterKeyPepperSize == keys::kPepperSize, "the pepper setting has a fixed size");

const unsigned char* masterKeyPepper() {
    return keys::pepper();
}

void preparePepper() {
    unsigned char* pepper = keys::pepper();
    // Byte 0 gets bit 1 set, and byte 95 gets the bits of 96 set.
    for (uint32_t i = 0; i < kMasterKeyPepperSize; ++i)
        pepper[i] = static_cast<unsigned char>(pepper[i] | (i + 1));
}

}  // namespace corvane
