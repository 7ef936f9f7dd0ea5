/*
 * Manages the three BIOs of a CipherContext and how they are chained. The constructor builds them
 * under unique_ptr so that a partial failure frees what was made; init resets, checks cipher, key
 * and IV, pushes the cipher BIO onto the requested side and keys it with padding off; reset pops
 * it and decides whether leftovers make it stale; renewCipherBio swaps in a fresh one before the
 * next keying.
 */
#include "crypto/cipher_context.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "support/callback_bio.h"
#include "support/exception.h"

namespace corvane {

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using OwnedBio = std::unique_ptr<BIO, BioFree>;

OwnedBio newCallbackBio() {
    const BIO_METHOD* method = OSTKIT::callbackBioMethod();
    return OwnedBio(method != nullptr ? BIO_new(method) : nullptr);
}

}  // namespace

CipherContext::CipherContext() {
    if (g_ciphersRegistered.load(std::memory_order_relaxed) == 0)
        initCiphersOnce();
    OwnedBio readBio = newCallbackBio();
    OwnedBio writeBio = newCallbackBio();
    OwnedBio cipherBio(BIO_new(BIO_f_cipher()));
    // On this throw the OwnedBio objects free whichever BIOs were made.
    if (readBio == nullptr || writeBio == nullptr || cipherBio == nullptr)
        throw new OSTKIT::IOException(0, "Cannot create the BIOs of a cipher context");
    readCallbackBio_ = readBio.release();
    writeCallbackBio_ = writeBio.release();
    cipherBio_ = cipherBio.release();
    cipherInfo_ = nullptr;
    writePushed_ = 0;
    readPushed_ = 0;
    cipherBioStale_ = false;
}

CipherContext::~CipherContext() {
    // The cipher BIO is popped first, so each BIO_free below frees a BIO linked to no other.
    if (writePushed_ || readPushed_)
        reset();
    BIO_free(writeCallbackBio_);
    BIO_free(readCallbackBio_);
    BIO_free(cipherBio_);
}

void CipherContext::init(int cipherId, const unsigned char* key, uint8_t keyLen, const unsigned char* iv,
                         int ivLen, uint8_t encrypt, uint8_t readSide) {
    reset();
    // cipherInfo_ is assigned even when the lookup fails, which leaves it null.
    cipherInfo_ = lookupCipher(cipherId);
    if (cipherInfo_ == nullptr)
        throw new OSTKIT::InvalidCipherException();
    if (keyLen != cipherInfo_->keySize)
        throw new OSTKIT::InvalidKeySizeException();
    // Renewed while the cipher BIO is on no chain, since reset has just popped it.
    if (cipherBioStale_)
        renewCipherBio();

    if (readSide) {
        readPushed_ = 1;
        BIO_push(cipherBio_, readCallbackBio_);
    } else {
        BIO_push(cipherBio_, writeCallbackBio_);
        writePushed_ = 1;
    }
    if (ivLen != cipherInfo_->ivSize)
        throw new OSTKIT::InvalidIVSizeException(cipherInfo_->ivSize, ivLen);

    BIO_set_cipher(cipherBio_, cipherInfo_->evpCipher.load(std::memory_order_acquire), key, iv, encrypt);
    EVP_CIPHER_CTX* cipherContext = nullptr;
    BIO_get_cipher_ctx(cipherBio_, &cipherContext);
    if (cipherContext != nullptr)
        EVP_CIPHER_CTX_set_padding(cipherContext, 0);
    // Every byte and block from now on is this operation's.
    cipherBioStale_ = false;
}

void CipherContext::reset() {
    // A cipher BIO that was never keyed refuses its reset and notes an error in
    // OpenSSL's queue; that refusal means nothing here, so it is dropped.
    ERR_set_mark();
    if (writePushed_) {
        // The write side counts as stale only with output still pending; the read side below
        // always does, as the cipher BIO may hold buffered input and state.
        if (BIO_wpending(cipherBio_) > 0)
            cipherBioStale_ = true;
        BIO_pop(cipherBio_);
        writePushed_ = 0;
        BIO_ctrl(writeCallbackBio_, BIO_CTRL_RESET, 0, nullptr);
    }
    if (readPushed_) {
        cipherBioStale_ = true;
        BIO_pop(cipherBio_);
        readPushed_ = 0;
        BIO_ctrl(readCallbackBio_, BIO_CTRL_RESET, 0, nullptr);
    }
    // With the cipher BIO off both chains, this reset cannot pass down to a CALLBACK BIO.
    BIO_ctrl(cipherBio_, BIO_CTRL_RESET, 0, nullptr);
    ERR_pop_to_mark();
}

void CipherContext::renewCipherBio() {
    // The fresh BIO is made before the old one is freed, so on failure the context keeps its old
    // BIO and stays stale.
    BIO* fresh = BIO_new(BIO_f_cipher());
    if (fresh == nullptr)
        throw new OSTKIT::IOException(0, "Cannot create the cipher BIO of a cipher context");
    BIO_free(cipherBio_);
    cipherBio_ = fresh;
    cipherBioStale_ = false;
}

}  // namespace corvane
