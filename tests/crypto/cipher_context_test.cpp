/*
 * Checks CipherContext: it builds three BIOs, two callback BIOs and a cipher BIO, and init pushes
 * the cipher BIO in front of one of the callback BIOs. The first test swaps OpenSSL's allocator
 * for counting functions. Those functions can refuse allocations on demand, which shows that a
 * context whose BIOs can't all be made throws and frees what it made. A BIO free callback checks
 * that every BIO is freed exactly once, including a cipher BIO that a second init replaces.
 * Further tests cover the chain layout after init and reset, the state left by each init failure,
 * and encryption without padding. The last test reuses one context for a partial read, then a
 * write, then full reads.
 */
#include "crypto/cipher_context.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>

#include <atomic>
#include <cstdlib>
#include <map>

#include "crypto/cipher_reader.h"
#include "crypto/cipher_writer.h"
#include "support/callback_bio.h"
#include "tests/crypto/cipher_test_support.h"

namespace corvane {
namespace {

using testing::Bytes;
using testing::CipherParams;
using testing::evpCrypt;
using testing::kAllCiphers;
using testing::makeSpec;
using testing::pattern;
using testing::PieceReader;
using testing::RecordingWriter;
using testing::thrownBy;

// OpenSSL's allocator, replaced before anything in the process allocates
// through it, so that a test can make its allocations fail and count what is
// still held.
std::atomic<long> g_liveAllocations{0};
// A value of n lets n more allocations succeed and then refuses all of them. The refusing stops
// only when -1 is stored again.
std::atomic<long> g_allocationsBeforeFailure{-1};  // -1: never fail

// With 2 stored, the first two calls decrement the count to 1 and then 0 and return false. Every
// call after that returns true.
bool allocationRefused() {
    long left = g_allocationsBeforeFailure.load();
    if (left < 0)
        return false;
    if (left == 0)
        return true;
    g_allocationsBeforeFailure.store(left - 1);
    return false;
}

// Only blocks actually handed out are counted, so a refused or failed allocation leaves
// g_liveAllocations unchanged.
void* testMalloc(size_t n, const char*, int) {
    if (allocationRefused())
        return nullptr;
    void* block = std::malloc(n);
    if (block != nullptr)
        ++g_liveAllocations;
    return block;
}

void testFree(void* block, const char*, int) {
    if (block != nullptr)
        --g_liveAllocations;
    std::free(block);
}

// A null block counts as a fresh allocation, and size 0 counts as a free. Otherwise one block is
// swapped for one block, so the live count does not change. A refused or failed realloc keeps the
// old block, which is still counted.
void* testRealloc(void* block, size_t n, const char* file, int line) {
    if (block == nullptr)
        return testMalloc(n, file, line);
    if (n == 0) {
        testFree(block, file, line);
        return nullptr;
    }
    if (allocationRefused())
        return nullptr;
    return std::realloc(block, n);
}

struct AllocatorHook {
    // CRYPTO_set_mem_functions returns 1 only if OpenSSL has not allocated anything yet. installed
    // records whether the counting functions are really in use.
    AllocatorHook() : installed(CRYPTO_set_mem_functions(testMalloc, testRealloc, testFree) == 1) {}
    bool installed;
};

// init_priority(101) is the earliest priority user code may use. It asks for this hook to be built
// before the other prioritized static objects, which might otherwise allocate through OpenSSL
// first.
__attribute__((init_priority(101))) AllocatorHook g_allocatorHook;

// One message through the context, checked against EVP.
void encryptOneBlock(CipherContext& context) {
    const CipherParams& cipher = kAllCiphers[1];
    KeySpec spec = makeSpec(cipher);
    RecordingWriter out;
    CipherWriter writer(&context, &out, &spec, 1, 0);
    writer.write(pattern(16, 1).data(), 16);
    writer.finish();
    // The ciphertext must equal that of a direct EVP encryption with the same key and IV.
    EXPECT_EQ(evpCrypt(cipher.name, spec, pattern(16, 1), true), out.bytes);
}

// The loop allows 0, 1, 2 and more allocations before refusals start. Construction keeps throwing
// until all three BIOs can be created, and the first value that succeeds ends the loop. After
// every attempt the live count must be back at baseline.
TEST(CipherContextConstruction, BiosThatCannotBeCreatedRefuseTheContext) {
    if (!g_allocatorHook.installed)
        GTEST_SKIP() << "OpenSSL allocated before the test allocator could be installed";
    {
        // OpenSSL keeps what it fetched for the cipher; fetch it before counting.
        CipherContext warmUp;
        // Fetching the cipher here keeps OpenSSL's lasting caches out of the baseline, so they are
        // not counted as leaks.
        encryptOneBlock(warmUp);
    }
    // Raising and clearing an error makes the thread's error state allocate now, before the
    // baseline is taken.
    ERR_raise(ERR_LIB_USER, 1);  // the thread's error state exists from here on
    ERR_clear_error();
    const long baseline = g_liveAllocations.load();

    int refusals = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        g_allocationsBeforeFailure.store(allowed);
        OSTKIT::IOException* e = nullptr;
        try {
            CipherContext context;
            // Refusals stop once construction succeeds, so encryptOneBlock cannot fail. Any
            // exception caught below must then come from the constructor.
            g_allocationsBeforeFailure.store(-1);
            // Once all three BIOs exist the context works.
            encryptOneBlock(context);
        } catch (OSTKIT::IOException* caught) {
            e = caught;
        }
        g_allocationsBeforeFailure.store(-1);
        ERR_clear_error();
        EXPECT_EQ(baseline, g_liveAllocations.load()) << "every BIO made is freed";
        if (e == nullptr)
            break;
        ++refusals;
        EXPECT_EQ(0, e->getCode());
        EXPECT_STREQ("Cannot create the BIOs of a cipher context", e->getMessage());
        // This bounds the loop in case construction never succeeds.
        ASSERT_LT(allowed, 1000);
    }
    EXPECT_GE(refusals, 3);  // at least one refusal per BIO
}

// Counts BIO_free calls per BIO through OpenSSL's BIO callbacks.
std::map<BIO*, int> g_frees;

// BIO_CB_FREE is reported as a BIO is being freed. Returning result unchanged lets each watched
// operation go on as normal.
long countFrees(BIO* bio, int operation, const char*, size_t, int, long, int result, size_t*) {
    if (operation == BIO_CB_FREE)
        ++g_frees[bio];
    return result;
}

void watchFrees(BIO* bio) {
    // BIO_set_callback_ex replaces any callback the BIO had, so the context's own callback BIOs
    // must still free normally under it.
    BIO_set_callback_ex(bio, countFrees);
}

TEST(CipherContextLifetime, EachBioIsFreedExactlyOnce) {
    struct Case {
        const char* name;
        void (*use)(CipherContext&);
    };
    // It is static so that the captureless lambdas, stored as plain function pointers, can reach
    // it.
    static KeySpec spec = makeSpec(kAllCiphers[0]);
    const Case cases[] = {
        {"idle", [](CipherContext&) {}},
        {"armed for writing",
         [](CipherContext& c) { c.init(1, spec.key, spec.keyLen, spec.iv, spec.ivLen, 1, 0); }},
        {"armed for reading",
         [](CipherContext& c) { c.init(1, spec.key, spec.keyLen, spec.iv, spec.ivLen, 0, 1); }},
        {"pushed but refused its IV",
         [](CipherContext& c) {
             // An IV length of 0 for a cipher that needs one fails after the cipher BIO has been
             // pushed, which tests freeing from that half-armed state.
             EXPECT_NE(nullptr, thrownBy([&] { c.init(1, spec.key, spec.keyLen, spec.iv, 0, 1, 0); }));
         }},
        {"reset",
         [](CipherContext& c) {
             c.init(1, spec.key, spec.keyLen, spec.iv, spec.ivLen, 1, 0);
             c.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_frees.clear();
        BIO* bios[3];
        {
            CipherContext context;
            c.use(context);
            // The BIOs are taken after use and watched until the context is destroyed, so only
            // frees made by destruction are counted.
            bios[0] = context.readCallbackBio();
            bios[1] = context.writeCallbackBio();
            bios[2] = context.cipherBio();
            for (BIO* bio : bios)
                watchFrees(bio);
        }
        // Three distinct BIOs are freed, so each use case ends with the same three objects and
        // none is freed twice.
        ASSERT_EQ(3u, g_frees.size());
        for (BIO* bio : bios)
            EXPECT_EQ(1, g_frees[bio]);
    }
}

// Moving from the read side to the write side makes a second init replace the cipher BIO. The old
// one must be freed right away and not again when the context is destroyed.
TEST(CipherContextLifetime, ACipherBioReplacedAfterReadingIsFreedOnce) {
    KeySpec spec = makeSpec(kAllCiphers[1]);
    g_frees.clear();
    BIO* replaced;
    BIO* bios[3];
    {
        CipherContext context;
        context.init(2, spec.key, spec.keyLen, spec.iv, spec.ivLen, 0, 1);
        replaced = context.cipherBio();
        watchFrees(replaced);
        context.init(2, spec.key, spec.keyLen, spec.iv, spec.ivLen, 1, 0);
        EXPECT_NE(replaced, context.cipherBio());
        EXPECT_EQ(1, g_frees[replaced]);
        bios[0] = context.readCallbackBio();
        bios[1] = context.writeCallbackBio();
        bios[2] = context.cipherBio();
        for (BIO* bio : bios)
            watchFrees(bio);
    }
    EXPECT_EQ(1, g_frees[replaced]);
    for (BIO* bio : bios)
        EXPECT_EQ(1, g_frees[bio]);
}

// When not armed, each chain is just its callback BIO. init puts the cipher BIO at the head of one
// chain with that side's callback BIO after it. reset unlinks it again, leaving it with no next
// BIO.
TEST(CipherContextChains, InitArmsOneSideAndResetDisarms) {
    KeySpec spec = makeSpec(kAllCiphers[1]);
    CipherContext context;
    EXPECT_EQ(context.readCallbackBio(), context.readChain());
    EXPECT_EQ(context.writeCallbackBio(), context.writeChain());
    EXPECT_EQ(nullptr, context.cipherInfo());

    context.init(2, spec.key, spec.keyLen, spec.iv, spec.ivLen, 1, 0);
    EXPECT_TRUE(context.writePushed());
    EXPECT_EQ(context.cipherBio(), context.writeChain());
    EXPECT_EQ(context.writeCallbackBio(), BIO_next(context.cipherBio()));
    EXPECT_EQ(context.readCallbackBio(), context.readChain());
    EXPECT_STREQ("aes-128-cbc", context.cipherInfo()->name);

    context.init(2, spec.key, spec.keyLen, spec.iv, spec.ivLen, 0, 1);
    EXPECT_FALSE(context.writePushed());
    EXPECT_TRUE(context.readPushed());
    EXPECT_EQ(context.writeCallbackBio(), context.writeChain());
    EXPECT_EQ(context.cipherBio(), context.readChain());
    EXPECT_EQ(context.readCallbackBio(), BIO_next(context.cipherBio()));

    context.reset();
    EXPECT_FALSE(context.readPushed());
    EXPECT_EQ(context.readCallbackBio(), context.readChain());
    EXPECT_EQ(nullptr, BIO_next(context.cipherBio()));
}

// Each case shows how far init got before throwing. An unknown id leaves no cipherInfo. A wrong
// key size sets cipherInfo but pushes nothing. A bad IV size happens after the cipher BIO is
// pushed on the chosen side.
TEST(CipherContextInit, FailuresLeaveTheContextAsDocumented) {
    Bytes key = pattern(32, 1);
    Bytes iv = pattern(16, 2);
    struct Case {
        const char* name;
        int id;
        uint8_t keyLen;
        int ivLen;
        uint8_t readSide;
        const char* message;
        bool leftPushed;
        const char* cipherInfoName;
    };
    const Case cases[] = {
        {"unknown cipher", 6, 3, 3, 0, "Invalid cipher", false, nullptr},
        {"wrong key length", 1, 16, 0, 0, "Invalid key size", false, "des-ede3-cbc"},
        {"des without iv, write side", 1, 24, 0, 0, "Invalid IV Size, need 8, got 0", true, "des-ede3-cbc"},
        {"des without iv, read side", 1, 24, 0, 1, "Invalid IV Size, need 8, got 0", true, "des-ede3-cbc"},
        {"ecb given an iv", 5, 32, 16, 0, "Invalid IV Size, need 0, got 16", true, "aes-256-ecb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CipherContext context;
        auto* e =
            thrownBy([&] { context.init(c.id, key.data(), c.keyLen, iv.data(), c.ivLen, 1, c.readSide); });
        ASSERT_NE(nullptr, e);
        EXPECT_STREQ(c.message, e->getMessage());
        // The side expected to be left armed is the read side when readSide is set, and the write
        // side otherwise.
        EXPECT_EQ(c.leftPushed && !c.readSide, context.writePushed());
        EXPECT_EQ(c.leftPushed && c.readSide, context.readPushed());
        if (c.cipherInfoName == nullptr) {
            EXPECT_EQ(nullptr, context.cipherInfo());
        } else {
            EXPECT_STREQ(c.cipherInfoName, context.cipherInfo()->name);
        }

        // Re-keyed afterwards, the context works normally, on either side.
        const CipherParams& cipher = kAllCiphers[0];
        // After the failed init, one CipherWriter/CipherReader round trip with kAllCiphers[0] must
        // match EVP and give back the plaintext.
        KeySpec spec = makeSpec(cipher);
        Bytes plain = pattern(24, 3);
        RecordingWriter out;
        {
            CipherWriter writer(&context, &out, &spec, 1, 0);
            writer.write(plain.data(), 24);
            writer.finish();
        }
        EXPECT_EQ(evpCrypt(cipher.name, spec, plain, true), out.bytes);
        PieceReader upstream(out.bytes);
        CipherReader reader(&context, &upstream, &spec);
        Bytes back(24);
        EXPECT_EQ(24, reader.read(back.data(), 24));
        EXPECT_EQ(plain, back);
    }
}

TEST(CipherContextInit, AddsAndRemovesNoPadding) {
    const CipherParams& cipher = kAllCiphers[1];
    KeySpec spec = makeSpec(cipher);
    CipherContext context;
    RecordingWriter out;
    // The write callback BIO sends whatever reaches it into out, so this test drives the chain
    // with raw BIO calls and no CipherWriter.
    OSTKIT::setBioWriteCallback(context.writeCallbackBio(), &out, [](void* user, const char* buf, int n) {
        static_cast<RecordingWriter*>(user)->write(reinterpret_cast<const unsigned char*>(buf), n);
        return 1;
    });
    context.init(2, spec.key, spec.keyLen, spec.iv, spec.ivLen, 1, 0);
    Bytes plain = pattern(16, 8);
    // After init for writing, writeChain starts at the cipher BIO, so this plaintext is encrypted
    // on its way to out.
    EXPECT_EQ(16, BIO_write(context.writeChain(), plain.data(), 16));
    EXPECT_EQ(1, BIO_flush(context.writeChain()));
    // Exactly one block comes out. With padding on, a 16-byte aligned input would give 32 bytes
    // after the flush.
    EXPECT_EQ(16u, out.bytes.size());
    EXPECT_EQ(evpCrypt(cipher.name, spec, plain, true), out.bytes);
}

// The first reader stops after 5 of 64 bytes and leaves decrypted data buffered in the cipher BIO.
// The writer after it, and then two full readers, must all behave as if the context were new.
TEST(CipherContextReuse, ReadingLeavesNothingBehindForTheNextOperation) {
    const CipherParams& cipher = kAllCiphers[3];
    KeySpec spec = makeSpec(cipher);
    Bytes plain = pattern(64, 5);
    Bytes ciphertext = evpCrypt(cipher.name, spec, plain, true);
    CipherContext context;
    {
        // Stops part way: decrypted bytes stay buffered in the cipher BIO.
        PieceReader upstream(ciphertext);
        CipherReader reader(&context, &upstream, &spec);
        Bytes some(5);
        EXPECT_EQ(5, reader.read(some.data(), 5));
        reader.close();
    }
    RecordingWriter out;
    {
        CipherWriter writer(&context, &out, &spec, 1, 0);
        writer.write(plain.data(), 64);
        writer.finish();
    }
    // Any leftover state from the partial read would make this ciphertext differ from EVP's.
    EXPECT_EQ(ciphertext, out.bytes);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A reader that ran to the end is followed by one that reads it all again.
        PieceReader upstream(ciphertext, 7);
        CipherReader reader(&context, &upstream, &spec);
        Bytes back(64);
        ASSERT_EQ(64, reader.read(back.data(), 64));
        EXPECT_EQ(plain, back);
        ::testing::internal::CaptureStdout();
        // After all 64 bytes the next read returns -1. Whatever it prints to stdout is captured
        // and thrown away.
        EXPECT_EQ(-1, reader.read(back.data(), 64));
        ::testing::internal::GetCapturedStdout();
    }
}

}  // namespace
}  // namespace corvane
