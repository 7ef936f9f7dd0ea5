// Sealed data: a two-stage encrypted format under a master key.
//
//   5 bytes       magic 53 0C 01 1A 1A
//   16 x ceil(n/16) bytes  the AES-128-CBC encryption of the triple-DES-CBC
//                 encryption of the plaintext shifted by the salt (each stage
//                 completes its last block with zero bytes)
//   1 byte        desPad: zero bytes the DES stage appended (0 to 7)
//   1 byte        aesPad: zero bytes the AES stage appended (0 or 8)
//
// Both stages are keyed from one MasterKey::deriveAes256KeyIv over the salt:
// DES key = key bytes 0-23, IV = IV bytes 0-7; AES key = key bytes 16-31,
// IV = IV bytes 8-15 followed by eight zero bytes. The format carries no
// integrity check. MasterKey::seal and MasterKey::unseal are its entry points.
#pragma once

#include <cstdint>

namespace OSTKIT {
class ByteBuffer;
}

namespace corvane {

constexpr uint32_t kSealedDataMagicSize = 5;
extern const unsigned char sealedDataMagic[kSealedDataMagicSize];
// Magic plus the two pad counts.
constexpr uint32_t kSealedDataOverhead = 7;
// The shortest input that unsealing accepts.
constexpr uint32_t kSealedDataMinimumSize = 13;
constexpr int kSealedDataErrorCode = -8213;

constexpr uint32_t kSealKeyAreaSize = 128;
constexpr uint32_t kSealIvAreaSize = 64;

// Runs the stages: seal appends the sealed form of data to out; unseal appends
// the plaintext of the sealed data. keyArea and ivArea hold the derived key and
// IV; salt (saltLength >= 1 bytes) keys the shift stage.
void sealData(const unsigned char* data, int length, const unsigned char* keyArea,
              const unsigned char* ivArea, OSTKIT::ByteBuffer* out, const unsigned char* salt, int saltLength,
              bool seal);

}  // namespace corvane
