// Decryption of encrypted containers through the process's key-table cipher, as
// the container natives run it: under a master key, with the caller's IV source
// or the key's nonce.
#include "crypto/table_cipher.h"
#include "fuzz/master_key_fuzz.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane::fuzz {

std::vector<Bytes> seeds() {
    std::vector<Bytes> seeds;
    const Bytes ivSource = {'i', 'v', ' ', 's', 'o', 'u', 'r', 'c', 'e'};
    for (size_t length : {0, 1, 16, 17, 200}) {
        for (const Bytes* source : {static_cast<const Bytes*>(nullptr), &ivSource}) {
            OSTKIT::ByteBuffer container(0);
            const Bytes plain = counting(length);
            fuzzMasterKey().encryptWithTable(
                plain.data(), static_cast<int>(plain.size()), source != nullptr ? source->data() : nullptr,
                source != nullptr ? static_cast<int>(source->size()) : 0, &container);
            seeds.push_back(
                withOptional(source, Bytes(container.data(), container.data() + container.length())));
        }
    }
    return seeds;
}

}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::fuzz;
    InputCursor input(data, size);
    const OptionalBytes ivSource = takeOptional(input);
    const int length = static_cast<int>(input.restSize());
    OSTKIT::ByteBuffer out(0);
    try {
        fuzzMasterKey().decryptWithTable(input.rest(), length, ivSource.data, ivSource.length, &out);
        // No more than the ciphertext, completed to whole blocks, after the 12-byte header.
        if (out.length() + corvane::kContainerHeaderSize > static_cast<uint32_t>(length) + 15)
            fail("%u bytes from a container of %d", out.length(), length);
    } catch (OSTKIT::Exception* e) {
        // A wrong magic (-998); a cut header, an announced length beyond the data or
        // a key number beyond the table (0).
        expectFailure(e, {-998, 0});
    }
    return 0;
}
