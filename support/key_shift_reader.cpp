/*
 * Reverses the KeyShiftWriter shift on bytes pulled from the upstream Reader. readByte and read
 * share pos_, so mixing the two keeps the key aligned.
 */
#include "support/key_shift_reader.h"

namespace OSTKIT {

KeyShiftReader::KeyShiftReader(Reader* source, const unsigned char* key, uint32_t keyLength, bool copyKey)
    : Reader(source), key_(key, keyLength, copyKey, false, nullptr) {}

int KeyShiftReader::readByte() {
    const int r = Reader::readByte();
    if (r < 0)
        return r;
    // Example: with r 3 and key byte 5, (3 - 5) & 0xFF is 254, and 254 + 5 modulo 256 gives back
    // 3.
    const int unshifted = (r - key_.byteAt(pos_)) & 0xFF;
    ++pos_;
    return unshifted;
}

int KeyShiftReader::read(unsigned char* buf, int n) {
    const int r = Reader::read(buf, n);
    if (r <= 0)
        return r;
    const unsigned char* key = key_.bytes();
    const uint32_t keyLength = key_.length();
    // Because the offset comes from pos_, a read resumes mid-key where the previous one stopped.
    uint32_t k = static_cast<uint32_t>(pos_ % keyLength);
    for (int i = 0; i < r; ++i) {
        buf[i] = static_cast<unsigned char>(buf[i] - key[k]);
        if (++k == keyLength)
            k = 0;
    }
    pos_ += static_cast<uint64_t>(r);
    return r;
}

}  // namespace OSTKIT
