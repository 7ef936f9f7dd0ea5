/*
 * Turns the modified UTF-8 bytes of a Java string into standard UTF-8 for file names. It does this
 * by merging each high-then-low surrogate pair into one four-byte sequence. It copies every other
 * byte unchanged.
 */
#include "crypto/natives/java_file_name.h"

#include <cstdint>

namespace corvane {
namespace {

constexpr std::size_t kSurrogateBytes = 3;

// Whether the three bytes at bytes[i] encode a surrogate from first to last (inclusive).
bool isSurrogate(const unsigned char* bytes, std::size_t i, std::size_t length, unsigned char firstSecondByte,
                 unsigned char lastSecondByte) {
    return i + kSurrogateBytes <= length && bytes[i] == 0xED && bytes[i + 1] >= firstSecondByte &&
           bytes[i + 1] <= lastSecondByte && (bytes[i + 2] & 0xC0) == 0x80;
}

uint32_t surrogateValue(const unsigned char* bytes) {
    // The lead byte is always ED here, which puts D in the top nibble. For example, ED A0 80 gives
    // 0x800 from A0 and 0 from 80, so the value is 0xD800.
    return 0xD000u | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
}

void appendFourByteSequence(std::string& out, uint32_t codePoint) {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
}

}  // namespace

std::string fileNameFromModifiedUtf8(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::string name;
    // The output is never longer than the input, because six pair bytes become four and every
    // other byte stays one.
    name.reserve(length);
    std::size_t i = 0;
    while (i < length) {
        // A high surrogate (ED A0..AF xx) directly followed by a low one (ED B0..BF xx).
        if (isSurrogate(bytes, i, length, 0xA0, 0xAF) &&
            isSurrogate(bytes, i + kSurrogateBytes, length, 0xB0, 0xBF)) {
            const uint32_t high = surrogateValue(bytes + i);
            const uint32_t low = surrogateValue(bytes + i + kSurrogateBytes);
            // For example, ED A0 BD ED B8 80 gives high 0xD83D and low 0xDE00. The sum is 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600, which is written as F0 9F 98 80.
            appendFourByteSequence(name, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
            i += 2 * kSurrogateBytes;
        } else {
            // A lone or reversed surrogate is copied byte by byte, unchanged.
            name += static_cast<char>(bytes[i]);
            ++i;
        }
    }
    return name;
}

}  // namespace corvane
