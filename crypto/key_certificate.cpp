// The key certificate's fields and its file format: reader, writer, lifetime.
#include "crypto/key_certificate.h"

#include <cstring>
#include <ctime>
#include <new>

#include <openssl/crypto.h>

#include "crypto/key_material.h"
#include "support/exception.h"
#include "support/key_shift_reader.h"
#include "support/key_shift_writer.h"
#include "support/memory_reader.h"
#include "support/random_source.h"

namespace corvane {

// setStreamKey copies kCertificateStreamKeyLength bytes from the embedded key, so both sizes must
// agree for the copy to stay inside the embedded array.
static_assert(keys::kCertificateStreamKeySize == kCertificateStreamKeyLength);

namespace {

// Tag bytes of the certificate file; readFields dispatches on them and write emits them in the
// order name, created, master, table, end.
enum Tag : uint8_t {
    kNameTag = 0,
    kCreatedTag = 1,
    kMasterTag = 2,
    kTableTag = 3,
    kEndTag = 20,
};

// Sizes of a fresh certificate: write draws a 256-byte master block, and describeNew sets 1000
// keys of 24 bytes, a 24,000-byte table.
constexpr uint32_t kNewMasterLength = 256;
constexpr uint32_t kNewKeyCount = 1000;
constexpr uint8_t kNewKeyWidth = 24;

const unsigned char* magicBytes() {
    return reinterpret_cast<const unsigned char*>(kCertificateMagic);
}

void readMagic(OSTKIT::Reader& in) {
    unsigned char magic[kCertificateMagicLength];
    in.readFully(magic, sizeof magic);
    if (std::memcmp(magic, kCertificateMagic, sizeof magic) != 0)
        throw new OSTKIT::IOException(kInvalidMagicCode, "Invalid magic");
}

// A zero-filled buffer of size bytes plus extra zero bytes behind them.
std::unique_ptr<unsigned char[]> allocateField(uint64_t size, uint32_t extra = 0) {
    // The trailing () value-initialises the array, so every byte starts as zero; that zero is what
    // ends a stored name.
    std::unique_ptr<unsigned char[]> field(new (std::nothrow) unsigned char[size + extra]());
    if (field == nullptr)
        throw new OSTKIT::OutOfMemoryError(static_cast<unsigned>(size + extra));
    return field;
}

// A field length that is negative or larger than what remains reads as the end of
// the data, before anything is allocated for the field.
void requireRemaining(OSTKIT::Reader& in, int64_t size) {
    // Example: a table of 10 keys of 24 bytes needs 240; with 100 bytes left it fails here, before
    // 240 bytes are requested.
    if (size < 0 || size > in.available())
        throw new OSTKIT::EOFException();
}

void releaseField(std::unique_ptr<unsigned char[]>& field, uint64_t size) {
    if (field != nullptr && size != 0)
        OPENSSL_cleanse(field.get(), size);
    field.reset();
}

void drawRandom(OSTKIT::RandomSource& random, unsigned char* out, uint32_t count) {
    if (random.nextBytes(out, static_cast<int>(count)) != 1)
        throw new OSTKIT::Exception(kRandomFailureCode, "Random bytes could not be produced");
}

// Secret bytes on the stack, overwritten when they go out of scope.
template <uint32_t Size>
struct WipedBytes {
    unsigned char bytes[Size] = {};
    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { OPENSSL_cleanse(bytes, Size); }
};

}  // namespace

KeyCertificate::KeyCertificate(const unsigned char* data, uint32_t length) {
    // Fields start empty so that read or describeNew fill a known state; a read failure leaves
    // them empty again.
    clear();
    setStreamKey(keys::certificateStreamKey());
    read(data, length);
}

KeyCertificate::KeyCertificate(const unsigned char* data, uint32_t length, const unsigned char* streamKey) {
    clear();
    setStreamKey(streamKey);
    read(data, length);
}

KeyCertificate::KeyCertificate(const char* name) {
    clear();
    setStreamKey(keys::certificateStreamKey());
    describeNew(name);
}

KeyCertificate::KeyCertificate(const char* name, const unsigned char* streamKey) {
    clear();
    setStreamKey(streamKey);
    describeNew(name);
}

KeyCertificate::~KeyCertificate() {
    releaseFields();
    OPENSSL_cleanse(streamKey_, sizeof streamKey_);
}

KeyCertificate* KeyCertificate::fromMemory(const unsigned char* data, uint32_t length) {
    // A reader failure frees the memory and passes on.
    return new (std::nothrow) KeyCertificate(data, length);
}

void KeyCertificate::setStreamKey(const unsigned char* streamKey) {
    std::memcpy(streamKey_, streamKey, sizeof streamKey_);
}

void KeyCertificate::clear() {
    releaseFields();
    nameLength_ = 0;
    masterLength_ = 0;
    count_ = 0;
    tableSize_ = 0;
    width_ = 0;
    created_ = 0;
}

void KeyCertificate::releaseFields() {
    // The table's size is computed in 64 bits: count_ up to 4,294,967,295 times width_ up to 255
    // would overflow 32 bits.
    releaseField(table_, uint64_t{count_} * width_);
    releaseField(name_, nameLength_);
    releaseField(master_, masterLength_);
}

void KeyCertificate::describeNew(const char* name) {
    const std::size_t length = std::strlen(name);
    // One extra zero byte past the text: nameLength_ counts the text plus that NUL, e.g. "ab"
    // gives a 3-byte buffer and length 3, and releaseField later overwrites all 3.
    name_ = allocateField(length, 1);
    std::memcpy(name_.get(), name, length);
    nameLength_ = static_cast<uint32_t>(length + 1);
    count_ = kNewKeyCount;
    width_ = kNewKeyWidth;
    tableSize_ = count_ * width_;
}

void KeyCertificate::read(const unsigned char* data, uint32_t length) {
    OSTKIT::MemoryReader stored(data, length);
    // Every byte read through in is unshifted by the 48-byte stream key, position by position,
    // starting with the opening magic.
    OSTKIT::KeyShiftReader in(&stored, streamKey_, sizeof streamKey_, false);
    // The opening magic is checked outside the try: nothing has been allocated yet, so a failure
    // there needs no cleanup.
    readMagic(in);
    try {
        readFields(in);
        readMagic(in);
    } catch (...) {
        // Frees whatever fields were read before the failure, so a failed constructor leaves
        // nothing allocated; the exception then passes to the caller.
        releaseFields();
        throw OSTKIT::currentException();
    }
}

void KeyCertificate::readFields(OSTKIT::Reader& in) {
    // Reads tag after tag until tag 20; a field seen again replaces the earlier one, whose buffer
    // is overwritten and freed first.
    for (;;) {
        switch (in.readUnsignedByte()) {
            case kEndTag:
                return;
            case kNameTag: {
                const int32_t size = in.readInt();
                requireRemaining(in, size);
                releaseField(name_, nameLength_);
                // The length is zeroed while the field is null, so if allocation throws, read's
                // cleanup finds no stale length; once set, length and buffer agree again, as
                // count_ and width_ do for the table.
                nameLength_ = 0;
                // One zero byte more than stored, so the name always ends in a NUL.
                name_ = allocateField(static_cast<uint32_t>(size), 1);
                nameLength_ = static_cast<uint32_t>(size);
                in.readFully(name_.get(), nameLength_);
                break;
            }
            case kCreatedTag:
                created_ = in.readLong();
                break;
            case kMasterTag: {
                const int32_t size = in.readInt();
                requireRemaining(in, size);
                releaseField(master_, masterLength_);
                masterLength_ = 0;
                master_ = allocateField(static_cast<uint32_t>(size));
                masterLength_ = static_cast<uint32_t>(size);
                in.readFully(master_.get(), masterLength_);
                break;
            }
            case kTableTag: {
                const int32_t keyCount = in.readInt();
                const uint8_t keyWidth = in.readUnsignedByte();
                const int64_t size = int64_t{keyCount} * keyWidth;
                // A negative count is passed as -1 so it fails as end of data; otherwise count
                // times width, e.g. 1000 x 24 = 24,000 bytes, must remain.
                requireRemaining(in, keyCount < 0 ? -1 : size);
                releaseField(table_, uint64_t{count_} * width_);
                count_ = 0;
                width_ = 0;
                table_ = allocateField(static_cast<uint64_t>(size));
                count_ = static_cast<uint32_t>(keyCount);
                width_ = keyWidth;
                in.readFully(table_.get(), static_cast<uint32_t>(size));
                break;
            }
            default:
                // An unknown tag byte is passed over by itself.
                break;
        }
    }
}

void KeyCertificate::write(OSTKIT::Writer* target) {
    OSTKIT::RandomSource random;
    OSTKIT::KeyShiftWriter out(target, streamKey_, sizeof streamKey_, false, false, nullptr);
    // Without a name, an empty string is written, stored with length 1.
    const char* name = name_ != nullptr ? this->name() : "";

    out.write(magicBytes(), kCertificateMagicLength);
    out.writeByte(kNameTag);
    out.writeInt(static_cast<int32_t>(std::strlen(name) + 1));
    out.writeString(name);
    out.writeByte(kCreatedTag);
    out.writeLong(static_cast<int64_t>(std::time(nullptr)));

    out.writeByte(kMasterTag);
    out.writeInt(static_cast<int32_t>(kNewMasterLength));
    {
        WipedBytes<kNewMasterLength> master;
        drawRandom(random, master.bytes, kNewMasterLength);
        out.write(master.bytes, kNewMasterLength);
    }

    out.writeByte(kTableTag);
    out.writeInt(static_cast<int32_t>(count_));
    out.writeByte(width_);
    // 255 bytes, the largest width a uint8_t can hold; each key is drawn into the same buffer and
    // overwritten by the next, and the last by the destructor.
    WipedBytes<255> key;
    for (uint32_t i = 0; i < count_; ++i) {
        // A random failure here throws after part of the file has already gone to target.
        drawRandom(random, key.bytes, width_);
        out.write(key.bytes, width_);
    }

    out.writeByte(kEndTag);
    out.write(magicBytes(), kCertificateMagicLength);
}

}  // namespace corvane
