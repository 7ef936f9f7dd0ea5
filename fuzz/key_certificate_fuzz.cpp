// The key certificate reader over arbitrary files. The input is the file before
// the stream key's shift (the target applies it), so that the fuzzer sees the
// magic and the tags as the reader compares them; every stored file is reachable.
#include <cstring>
#include <memory>

#include "crypto/key_certificate.h"
#include "crypto/key_material.h"
#include "fuzz/fuzz_target.h"
#include "support/byte_buffer.h"
#include "support/exception.h"

namespace corvane::fuzz {
namespace {

const unsigned char* streamKey() {
    return keys::certificateStreamKey();
}

// Adds (shift) or removes the stream key, position k by key[k mod 48].
Bytes shifted(const uint8_t* data, size_t size, bool add) {
    Bytes out(data, data + size);
    for (size_t k = 0; k < size; ++k) {
        const uint8_t key = streamKey()[k % kCertificateStreamKeyLength];
        out[k] = static_cast<uint8_t>(add ? out[k] + key : out[k] - key);
    }
    return out;
}

// Where the sum of the fields' bytes goes, so that reading them cannot be left out.
volatile unsigned g_fieldSum;

// Reads every byte a certificate claims to hold, so that a field shorter than
// its recorded size shows up under the address sanitizer.
void touchFields(const KeyCertificate& certificate) {
    unsigned sum = 0;
    const uint64_t tableBytes = uint64_t{certificate.count()} * certificate.width();
    if (tableBytes != 0 && certificate.table() == nullptr)
        fail("table of %llu bytes at %p", static_cast<unsigned long long>(tableBytes),
             static_cast<const void*>(certificate.table()));
    for (uint64_t i = 0; i < tableBytes; ++i)
        sum += certificate.table()[i];
    if (certificate.masterLength() != 0 && certificate.master() == nullptr)
        fail("master block of %u bytes missing", certificate.masterLength());
    for (uint32_t i = 0; i < certificate.masterLength(); ++i)
        sum += certificate.master()[i];
    if (certificate.name() != nullptr) {
        // The name always ends in a NUL within its stored length plus one.
        if (std::strlen(certificate.name()) > certificate.nameLength())
            fail("name runs past its %u bytes", certificate.nameLength());
    } else if (certificate.nameLength() != 0) {
        fail("name of %u bytes missing", certificate.nameLength());
    }
    g_fieldSum = sum;
    if (certificate.tableSize() != 0)
        fail("a certificate read from a file has table size %u", certificate.tableSize());
}

void addFile(std::vector<Bytes>& seeds, const Bytes& plain) {
    seeds.push_back(plain);
}

Bytes magicThen(std::initializer_list<uint8_t> fields) {
    const Bytes magic(kCertificateMagic, kCertificateMagic + kCertificateMagicLength);
    Bytes plain = magic;
    for (uint8_t b : fields)
        plain.push_back(b);
    for (uint8_t b : magic)
        plain.push_back(b);
    return plain;
}

}  // namespace

std::vector<Bytes> seeds() {
    std::vector<Bytes> seeds;
    // The development key set's certificate.
    addFile(seeds, shifted(keys::keyCertificateFile(), keys::keyCertificateFileSize(), false));
    // A fresh file from the writer.
    {
        KeyCertificate description("fuzz seed");
        OSTKIT::ByteBuffer written(0);
        description.write(&written);
        addFile(seeds, shifted(written.data(), written.length(), false));
    }
    // Nothing but the end tag; every field in reverse order; an unknown tag; a repeated name.
    addFile(seeds, magicThen({20}));
    addFile(seeds, magicThen({3, 0, 0, 0, 2, 3, 1, 2,   3, 4, 5, 6, 1, 0, 0, 0, 0, 0,
                              0, 1, 0, 0, 0, 0, 2, 'a', 0, 2, 0, 0, 0, 3, 7, 8, 9, 20}));
    addFile(seeds, magicThen({7, 0, 0, 0, 0, 1, 'x', 0, 0, 0, 0, 2, 'y', 0, 20}));
    return seeds;
}

}  // namespace corvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvane::fuzz;
    if (size > 0xffffffffu)
        return 0;
    const Bytes stored = shifted(data, size, true);
    try {
        corvane::KeyCertificate certificate(stored.data(), static_cast<uint32_t>(stored.size()));
        touchFields(certificate);
    } catch (OSTKIT::Exception* e) {
        // The end of the data (EOFException, code 0) or a wrong magic (-123).
        expectFailure(e, {0, corvane::kInvalidMagicCode});
    }
    return 0;
}
