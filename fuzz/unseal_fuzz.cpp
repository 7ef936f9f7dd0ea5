// Unsealing arbitrary bytes under a master key, with the caller's salt or the
// key's nonce.
#include "crypto/sealed_data.h"
#include "fuzz/master_key_fuzz.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane::fuzz {

std::vector<Bytes> seeds() {
    std::vector<Bytes> seeds;
    const Bytes salt = {'s', 'a', 'l', 't'};
    for (size_t length : {0, 1, 8, 16, 23, 150}) {
        for (const Bytes* chosen : {static_cast<const Bytes*>(nullptr), &salt}) {
            OSTKIT::ByteBuffer sealed(0);
            const Bytes plain = counting(length);
            fuzzMasterKey().seal(plain.data(), static_cast<int>(plain.size()),
                                 chosen != nullptr ? chosen->data() : nullptr,
                                 chosen != nullptr ? static_cast<int>(chosen->size()) : 0, &sealed);
            seeds.push_back(withOptional(chosen, Bytes(sealed.data(), sealed.data() + sealed.length())));
        }
    }
    return seeds;
}

}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::fuzz;
    InputCursor input(data, size);
    const OptionalBytes salt = takeOptional(input);
    const int length = static_cast<int>(input.restSize());
    OSTKIT::ByteBuffer out(0);
    try {
        fuzzMasterKey().unseal(input.rest(), length, salt.data, salt.length, &out);
        // No more than the stages' input, completed to whole AES blocks.
        const uint32_t staged = static_cast<uint32_t>(length) - corvane::kSealedDataOverhead;
        if (out.length() > (staged + 15) / 16 * 16)
            fail("%u bytes unsealed from %d", out.length(), length);
    } catch (OSTKIT::Exception* e) {
        // Not sealed data (-8213); an empty salt given (-3).
        expectFailure(e, {corvane::kSealedDataErrorCode, -3});
        if (out.length() != 0)
            fail("refused input left %u bytes", out.length());
    }
    return 0;
}
