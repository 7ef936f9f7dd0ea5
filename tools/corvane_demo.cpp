// Shows the foundation at work: big-endian records written and read back, and
// failures reported through the exception family.
#include <cstdio>
#include <vector>

#include "support/exception.h"
#include "support/memory_reader.h"
#include "support/writer.h"

namespace {

// Writer that appends every byte it is given to a public vector, so the record can be printed and
// then read back from memory.
class VectorWriter : public OSTKIT::Writer {
  public:
    void writeByte(int b) override { bytes.push_back(static_cast<unsigned char>(b)); }
    void write(const unsigned char* buf, uint32_t n) override { bytes.insert(bytes.end(), buf, buf + n); }
    std::vector<unsigned char> bytes;
};

}  // namespace

int main() {
    VectorWriter out;
    // Big-endian, 258 (0x102) prints as 00 00 01 02.
    out.writeInt(258);
    out.writeLong(-2);
    out.writeString("corvane");
    std::printf("record:");
    for (unsigned char b : out.bytes)
        std::printf(" %02x", b);
    std::printf("\n");

    OSTKIT::MemoryReader in(out.bytes.data(), static_cast<uint32_t>(out.bytes.size()));
    int32_t i = in.readInt();
    int64_t l = in.readLong();
    std::printf("read back: %d %lld\n", i, static_cast<long long>(l));
    // After the two numbers only the string's encoding remains, far less than 64 bytes, so
    // readFully fails and the handler gets the thrown exception through currentException().
    try {
        unsigned char rest[64];
        in.readFully(rest, sizeof rest);
    } catch (...) {
        OSTKIT::Exception* e = OSTKIT::currentException();
        std::printf("reading past the end fails: code %d, \"%s\"\n", e->getCode(), e->getMessage());
    }
    return 0;
}
