// The STX block reader over arbitrary framed streams, read in a mix of ways.
//
// Input: the buffer capacity less one, two bytes that seed the choice of reads,
// then the framed stream.
#include <memory>

#include "fuzz/fuzz_target.h"
#include "support/block_reader.h"
#include "support/exception.h"
#include "support/memory_reader.h"

namespace corvane::fuzz {
namespace {

// Checks that each header reported through the hook is the one the reader shows.
class CheckedBlockReader : public OSTKIT::BlockReader {
  public:
    using BlockReader::BlockReader;
    // Called for each header the reader meets; the tag and last flag passed in must match tag()
    // and isLast() at that moment, and each call is counted for the header bound checked after the
    // loop.
    void onBlockHeader(int32_t tag, bool last) override {
        if (tag != this->tag() || last != isLast())
            fail("hook told tag %d last %d, reader shows tag %d last %d", tag, last, this->tag(), isLast());
        ++headers;
    }
    size_t headers = 0;
};

// A framed block: STX 0x02, the length in four big-endian bytes, the last byte, the tag in four
// big-endian bytes, then the payload; each header is 10 bytes.
Bytes block(uint32_t length, uint8_t last, int32_t tag, uint8_t fill) {
    Bytes out = {0x02,
                 static_cast<uint8_t>(length >> 24),
                 static_cast<uint8_t>(length >> 16),
                 static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(length),
                 last,
                 static_cast<uint8_t>(static_cast<uint32_t>(tag) >> 24),
                 static_cast<uint8_t>(static_cast<uint32_t>(tag) >> 16),
                 static_cast<uint8_t>(static_cast<uint32_t>(tag) >> 8),
                 static_cast<uint8_t>(tag)};
    // Payload counts up from fill modulo 256, so block(3, 1, 7, 0x41) ends in 0x41 0x42 0x43.
    for (uint32_t i = 0; i < length; ++i)
        out.push_back(static_cast<uint8_t>(fill + i));
    return out;
}

Bytes withControls(uint8_t capacityLessOne, std::initializer_list<Bytes> blocks) {
    // The capacity byte, then the fixed read-choice seed bytes, ahead of the blocks.
    Bytes input = {capacityLessOne, 0x5a, 0xc3};
    for (const Bytes& b : blocks)
        input.insert(input.end(), b.begin(), b.end());
    return input;
}

// A small generator for the choice of reads.
struct Choices {
    uint32_t state;
    uint32_t next() {
        // Xorshift; a zero state would stay zero, hence the bit the entry point sets in the seed.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

}  // namespace

std::vector<Bytes> seeds() {
    return {
        withControls(15, {block(3, 1, 7, 0x41)}),
        withControls(7, {block(20, 0, 1, 0), block(0, 0, 5, 0), block(9, 2, 2, 9), block(1, 1, -1, 3)}),
        withControls(255, {block(600, 1, 0x7fffffff, 1)}),
        withControls(0, {block(0, 1, 0, 0)}),
    };
}

}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::fuzz;
    InputCursor input(data, size);
    // A capacity from 1 to 256.
    const uint32_t capacity = input.takeByte() + 1u;
    // Two bytes make a 16-bit seed with bit 16 set so the state is never zero: 0x5a and 0xc3 give
    // 0x15ac3.
    Choices choices{(static_cast<uint32_t>(input.takeByte()) << 8 | input.takeByte()) | 0x10000u};

    OSTKIT::MemoryReader framed(input.rest(), static_cast<uint32_t>(input.restSize()));
    auto buffer = std::make_unique<unsigned char[]>(capacity);
    CheckedBlockReader reader(&framed, buffer.get(), capacity);
    // Twice the buffer plus one, so reads can ask for more than the reader's buffer holds, which
    // the check of each read's result against capacity needs.
    Bytes out(2 * capacity + 1);
    size_t payload = 0;
    bool ended = false;
    try {
        if (choices.next() % 4 == 0)
            reader.start();
        // The step bound keeps every run finite even when reads keep returning 0.
        for (size_t step = 0; step < 4 * input.restSize() + 64; ++step) {
            int got = 0;
            switch (choices.next() % 5) {
                case 0:
                    got = reader.readByte();
                    if (got < -1 || got > 255)
                        fail("readByte gave %d", got);
                    // Folds a byte into a count of 1, or the end into -1, for the shared
                    // accounting below.
                    got = got < 0 ? -1 : 1;
                    break;
                case 1: {
                    const int n = static_cast<int>(choices.next() % out.size());
                    got = reader.read(out.data(), n);
                    if (got < -1 || got > n || (got > 0 && static_cast<uint32_t>(got) > capacity))
                        fail("read of %d gave %d with a buffer of %u", n, got, capacity);
                    if (n == 0 && got > 0)
                        fail("read of 0 gave %d", got);
                    break;
                }
                case 2: {
                    const int64_t available = reader.available();
                    if (available < -1 || (ended && available > 0))
                        fail("available %lld", static_cast<long long>(available));
                    // available gives no byte count, so the end and payload accounting below is
                    // passed over, as it is after skip.
                    continue;
                }
                case 3:
                    reader.skip(choices.next() % 64);
                    continue;
                default:
                    got = reader.read(out.data(), static_cast<int>(out.size()));
                    break;
            }
            // Once the end has been reported, later reads may give only 0 or -1; otherwise the
            // bytes read are summed.
            if (got == -1) {
                ended = true;
            } else if (ended && got != 0) {
                fail("%d bytes after the end of the stream", got);
            } else {
                payload += static_cast<size_t>(got);
            }
            // Payload can never exceed the framed bytes, headers included.
            if (payload > input.restSize())
                fail("%zu payload bytes out of %zu framed bytes", payload, input.restSize());
        }
    } catch (OSTKIT::Exception* e) {
        // A stream cut short (EOFException, 0) or a header without STX.
        expectFailure(e, {0, -2312});
    }
    // Each header takes 10 bytes, so at most one header per 10 framed bytes can have been read.
    if (reader.headers * 10 > input.restSize())
        fail("%zu headers in %zu bytes", reader.headers, input.restSize());
    // Reached whether the loop ran out or an exception was caught.
    reader.close();
    return 0;
}
