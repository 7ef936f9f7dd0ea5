// Feeding a digest the same piece of bytes many times in a row. The digest
// sees one stream of bytes however it is divided into update calls, so the
// copies go in blocks of many at once: the per-call cost, which dominates for
// pieces of a few dozen bytes, is paid once per block instead of once per copy.
#pragma once

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvane {

// Calls update(bytes, byteCount) so that the bytes passed, in order, are times
// copies of the length bytes at piece. The copies made on the way are
// overwritten before the function returns (the piece may be key material).
template <typename Update>
void feedRepeated(const unsigned char* piece, std::size_t length, std::uint64_t times, Update&& update) {
    constexpr std::size_t kBlockSize = 1024;
    if (length == 0 || times == 0)
        return;
    if (length > kBlockSize / 2) {
        for (std::uint64_t i = 0; i < times; ++i)
            update(piece, length);
        return;
    }
    unsigned char block[kBlockSize];
    const std::size_t copiesPerBlock = kBlockSize / length;
    const std::size_t filled = static_cast<std::size_t>(std::min<std::uint64_t>(times, copiesPerBlock));
    for (std::size_t i = 0; i < filled; ++i)
        std::memcpy(block + i * length, piece, length);
    while (times > 0) {
        const std::size_t copies = static_cast<std::size_t>(std::min<std::uint64_t>(times, filled));
        update(block, copies * length);
        times -= copies;
    }
    OPENSSL_cleanse(block, filled * length);
}

}  // namespace corvane
