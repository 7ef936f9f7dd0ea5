// The key material that the build embeds from the key set chosen at configure
// time (CMake cache variable CORVANE_KEY_SET, default resources/keys/dev).
//
// Every accessor returns the start of a process-wide array of the size given
// beside it; the arrays are ready before any dynamic initialisation runs. The
// pepper and scrambler seed A are writable: the program prepares them in place
// once, during static initialisation. All others are read-only.
#pragma once

#include <cstdint>

namespace corvane::keys {

constexpr uint32_t kCertificateStreamKeySize = 48;
constexpr uint32_t kContainerKeyCount = 5000;
constexpr uint32_t kContainerKeySize = 32;
constexpr uint32_t kContainerKeyTableSize = kContainerKeyCount * kContainerKeySize;
constexpr uint32_t kIvSaltSize = 24;
constexpr uint32_t kPepperSize = 96;
constexpr uint32_t kScramblerSeedASize = 72;
constexpr uint32_t kScramblerSeedBSize = 48;

const unsigned char* certificateStreamKey();
// Key k (0-based) starts at containerKeyTable() + k * kContainerKeySize.
const unsigned char* containerKeyTable();
const unsigned char* ivSalt();
// The master-key pepper in its stored (unprepared) form until the program prepares it.
unsigned char* pepper();
// Scrambler seed A in its stored (unprepared) form until unmaskScramblerSeed() runs.
unsigned char* scramblerSeedA();
const unsigned char* scramblerSeedB();
// The key certificate file (certificate.bin), shifted by the certificate stream key.
const unsigned char* keyCertificateFile();
uint32_t keyCertificateFileSize();

}  // namespace corvane::keys
