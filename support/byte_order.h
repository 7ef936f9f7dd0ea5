// Host byte order, found at run time, and in-place byte reversal used by the
// streams to store integers most significant byte first.
#pragma once

namespace OSTKIT {

// True when the first byte of a stored int holding 1 is 1.
inline bool hostIsLittleEndian() {
    const int one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

// Reverses the n bytes at buf in place; n of 0 or 1 changes nothing.
inline void reverseBytes(unsigned char* buf, int n) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        unsigned char t = buf[i];
        buf[i] = buf[j];
        buf[j] = t;
    }
}

}  // namespace OSTKIT
