#include "crypto/cipher_writer.h"

#include <openssl/bio.h>
#include <openssl/evp.h>

#include <algorithm>

#include "crypto/cipher_context.h"
#include "crypto/cipher_key_record.h"
#include "support/byte_buffer.h"
#include "support/callback_bio.h"
#include "support/exception.h"

namespace corvane {

namespace {

// Largest piece handed to one BIO_write, whose count is an int.
constexpr uint32_t kMaxBioWrite = 0x40000000;

}  // namespace

CipherWriter::CipherWriter(CipherContext* context, OSTKIT::Writer* downstream, const KeySpec* spec,
                           uint8_t encrypt, uint8_t ownsDownstream)
    : context_(context), downstream_(downstream), count_(0), padCount_(0), ownsDownstream_(0) {
    OSTKIT::setBioWriteCallback(context_->writeCallbackBio(), this, cipherWriterBioCallback);
    context_->init(spec->cipherId, spec->key, spec->keyLen, spec->iv, spec->ivLen, encrypt, 0);
    ownsDownstream_ = ownsDownstream;
    auto* buffer = dynamic_cast<OSTKIT::ByteBuffer*>(downstream);
    if (buffer != nullptr) {
        BIO_get_cipher_ctx(context_->cipherBio(), &cipherState_);
        directTarget_ = cipherState_ != nullptr ? buffer : nullptr;
    }
}

CipherWriter::~CipherWriter() {
    if (ownsDownstream_ && downstream_ != nullptr)
        delete downstream_;
}

void CipherWriter::writeByte(int b) {
    unsigned char byte = static_cast<unsigned char>(b);
    write(&byte, 1);
}

void CipherWriter::write(const unsigned char* buf, uint32_t n) {
    ensureWritable();
    while (n != 0) {
        uint32_t piece = n < kMaxBioWrite ? n : kMaxBioWrite;
        if (directTarget_ != nullptr)
            cipherIntoBuffer(buf, piece);
        else
            writeThroughChain(buf, piece);
        count_ += piece;
        buf += piece;
        n -= piece;
    }
}

void CipherWriter::writeThroughChain(const unsigned char* buf, uint32_t n) {
    int written = BIO_write(context_->writeChain(), buf, static_cast<int>(n));
    rethrowDownstreamFailure();
    if (written != static_cast<int>(n))
        throw new OSTKIT::IOException(-5001, "BIO_write error size=%d, result=%d", static_cast<int>(n),
                                      written);
}

// The cipher BIO's own cipher state runs over the input and puts its output
// (whole blocks only, as the chain would hand them on) straight behind the
// buffer's length. The cipher may write up to the input plus one block, so a
// growable buffer first makes that room; into a fixed buffer only as much input
// goes directly as leaves that room, and the rest takes the chain, which
// reports a full buffer at the same byte as it always does.
void CipherWriter::cipherIntoBuffer(const unsigned char* buf, uint32_t n) {
    const uint32_t blockSize = context_->cipherInfo()->blockSize;
    uint32_t direct = n;
    if (directTarget_->isFixed()) {
        const uint32_t room = directTarget_->capacity() - directTarget_->length();
        direct = room > blockSize ? std::min(n, room - blockSize) : 0;
    } else {
        directTarget_->ensureCapacity(n + blockSize);
    }
    if (direct > 0) {
        int produced = 0;
        if (EVP_CipherUpdate(cipherState_, directTarget_->data() + directTarget_->length(), &produced, buf,
                             static_cast<int>(direct)) != 1) {
            throw new OSTKIT::IOException(-5001, "BIO_write error size=%d, result=%d", static_cast<int>(n),
                                          -1);
        }
        directTarget_->setLength(directTarget_->length() + static_cast<uint32_t>(produced));
    }
    if (direct < n)
        writeThroughChain(buf + direct, n - direct);
}

void CipherWriter::finish() {
    if (isFinished())
        return;
    if (count_ > 0) {
        uint32_t blockSize = context_->cipherInfo()->blockSize;
        uint32_t partial = static_cast<uint32_t>(count_ % blockSize);
        if (partial > 0) {
            padCount_ = blockSize - partial;
            for (uint32_t i = 0; i < padCount_; ++i)
                writeByte(0);
        }
        count_ = 0;
        long flushed = BIO_ctrl(context_->writeChain(), BIO_CTRL_FLUSH, 0, nullptr);
        rethrowDownstreamFailure();
        if (flushed < 1)
            throw new OSTKIT::IOException(-2, "Flush failed");
        context_->reset();
        downstream_->finish();
    }
    Writer::finish();
}

void CipherWriter::close() {
    if (isClosed())
        return;
    downstream_->close();
    Writer::close();
}

void CipherWriter::rethrowDownstreamFailure() {
    if (downstreamFailure_ == nullptr)
        return;
    std::exception_ptr failure = downstreamFailure_;
    downstreamFailure_ = nullptr;
    std::rethrow_exception(failure);
}

int cipherWriterBioCallback(void* user, const char* buf, int n) {
    auto* writer = static_cast<CipherWriter*>(user);
    // OpenSSL's C frames lie between here and the writer's caller: no exception
    // may unwind through them.
    try {
        writer->downstream_->write(reinterpret_cast<const unsigned char*>(buf), static_cast<uint32_t>(n));
    } catch (...) {
        writer->downstreamFailure_ = std::current_exception();
        return 0;
    }
    return 1;
}

}  // namespace corvane
