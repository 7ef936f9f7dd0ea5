// The key certificate file: reading any tag order, the reader's failures (with
// nothing left allocated), and the writer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "certificate_test_support.h"
#include "crypto/key_certificate.h"
#include "crypto/key_material.h"
#include "support/exception.h"

// Counts the array blocks alive in this program, so a test can see that a failed
// read leaves none behind. Every array form goes through the same header, so each
// delete[] can find its block.
namespace {
// Counts the blocks that allocateArray has handed out and freeArray has not yet taken back. The
// replacements below are global, so array allocations made anywhere in the program move it, not
// only the reader's. The tests therefore compare only its value just before and just after a
// constructor call. Scalar new is not replaced, so only array allocations are seen.
std::atomic<long> g_liveArrays{0};
// Bytes kept in front of each block, so the pointer handed out keeps max_align_t alignment.
// freeArray steps back by the same amount to reach the pointer malloc returned; any other offset
// would pass free a pointer it never gave out.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Counts a block only when malloc succeeds, and then returns the address just past the header. A
// request of 0 bytes still mallocs kHeader bytes, so each zero-length new[] gets its own non-null,
// counted block.
void* allocateArray(std::size_t size) noexcept {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr)
        return nullptr;
    ++g_liveArrays;
    return static_cast<char*>(block) + kHeader;
}

// A null pointer returns before the counter moves, matching delete[] of null doing nothing, so
// releasing an absent field never makes the count go negative.
void freeArray(void* p) noexcept {
    if (p == nullptr)
        return;
    --g_liveArrays;
    std::free(static_cast<char*>(p) - kHeader);
}
}  // namespace

// The throwing form turns allocateArray's null into std::bad_alloc, as a throwing operator new[]
// must. The nothrow form below passes the null through.
void* operator new[](std::size_t size) {
    void* p = allocateArray(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateArray(size);
}
// Every delete[] form, whether plain, sized (size ignored) or nothrow, goes to freeArray. A block
// from either new[] form is counted down once, however it is released.
void operator delete[](void* p) noexcept {
    freeArray(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    freeArray(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    freeArray(p);
}

namespace {

using certificate_test::Bytes;
using certificate_test::bytesOf;
using certificate_test::CertificateFile;
using certificate_test::parseCertificate;
using certificate_test::pattern;
using certificate_test::RecordingWriter;
using corvane::KeyCertificate;

// The key used both to shift every test file and to read it back.
// OtherStreamKeyReadsAsInvalidMagic reads with testStreamKey(12) instead.
const Bytes kStreamKey = certificate_test::testStreamKey();

// Shifts the plain file with kStreamKey and reads it with that same key. stored is destroyed when
// this returns, so every field a test reads afterwards must be held by the certificate itself.
std::unique_ptr<KeyCertificate> readCertificate(const CertificateFile& file) {
    const Bytes stored = file.shifted(kStreamKey);
    return std::make_unique<KeyCertificate>(stored.data(), static_cast<uint32_t>(stored.size()),
                                            kStreamKey.data());
}

std::string nameOf(const KeyCertificate& c) {
    return c.name() != nullptr ? std::string(c.name()) : std::string("<none>");
}

// Copies masterLength bytes, or gives an empty vector when no master block was read.
Bytes masterOf(const KeyCertificate& c) {
    return c.master() != nullptr ? Bytes(c.master(), c.master() + c.masterLength()) : Bytes{};
}

// The table spans count times width bytes. For example, 5 keys of 24 bytes give the 120 bytes that
// ReadsTagsInAnyOrder compares.
Bytes tableOf(const KeyCertificate& c) {
    return c.table() != nullptr ? Bytes(c.table(), c.table() + c.count() * c.width()) : Bytes{};
}

// A file made of the opening magic and end() alone, where end() is tag 20 and the seven-byte
// closing magic. Every field stays null or zero.
TEST(KeyCertificateReader, MinimalFileHasNoFields) {
    auto c = readCertificate(CertificateFile().magic().end());
    EXPECT_EQ(c->name(), nullptr);
    EXPECT_EQ(c->master(), nullptr);
    EXPECT_EQ(c->table(), nullptr);
    EXPECT_EQ(c->count(), 0u);
    EXPECT_EQ(c->width(), 0u);
    EXPECT_EQ(c->created(), 0);
    EXPECT_EQ(c->masterLength(), 0u);
    EXPECT_EQ(c->tableSize(), 0u);
}

// The same fields in the writer's order, in another order, and interleaved with
// unknown tag bytes (each passed over alone; the byte after it is the next tag),
// with bytes after the closing magic.
TEST(KeyCertificateReader, ReadsTagsInAnyOrder) {
    // 40 master bytes and a table of 5 keys by 24 bytes, 120 bytes in all, shared by every case
    // below.
    const Bytes master = pattern(40, 3);
    const Bytes table = pattern(5 * 24, 9);
    struct Case {
        const char* label;
        CertificateFile file;
    };
    // Tags 0 to 3 carry name, created, master and table. Tags 7, 4, 255, 21 and 19 carry nothing
    // here and must each be skipped as a single byte. The last case puts a false magic after the
    // real end, so reading must stop at the first tag 20.
    const Case cases[] = {
        {"writer order", CertificateFile()
                             .magic()
                             .name("alpha")
                             .created(1234567890123)
                             .master(master)
                             .table(5, 24, table)
                             .end()},
        {"order 3 1 0 2", CertificateFile()
                              .magic()
                              .table(5, 24, table)
                              .created(1234567890123)
                              .name("alpha")
                              .master(master)
                              .end()},
        {"unknown tags between fields", CertificateFile()
                                            .magic()
                                            .tag(7)
                                            .name("alpha")
                                            .tag(4)
                                            .tag(255)
                                            .created(1234567890123)
                                            .tag(21)
                                            .master(master)
                                            .tag(19)
                                            .table(5, 24, table)
                                            .tag(7)
                                            .end()},
        {"bytes after the closing magic", CertificateFile()
                                              .magic()
                                              .name("alpha")
                                              .created(1234567890123)
                                              .master(master)
                                              .table(5, 24, table)
                                              .end()
                                              .raw(bytesOf("trailing bytes, even a false QVRCERT"))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        auto c = readCertificate(k.file);
        EXPECT_EQ(nameOf(*c), "alpha");
        // A length of 6 for "alpha" counts the NUL that the builder's name() stores after the five
        // letters.
        EXPECT_EQ(c->nameLength(), 6u);
        EXPECT_EQ(c->created(), 1234567890123);
        EXPECT_EQ(masterOf(*c), master);
        EXPECT_EQ(c->count(), 5u);
        EXPECT_EQ(c->width(), 24u);
        EXPECT_EQ(tableOf(*c), table);
        // The creating constructor sets tableSize to count times width, 24,000. A read leaves it
        // at 0 even when a table is present.
        EXPECT_EQ(c->tableSize(), 0u) << "the reader never sets the wrap limit";
    }
}

// Each field appears twice. The second occurrence must win for the name, the master, and the table
// with its count and width (2 by 8 becomes 1 by 4).
TEST(KeyCertificateReader, LaterFieldReplacesEarlierOne) {
    auto c = readCertificate(CertificateFile()
                                 .magic()
                                 .name("first")
                                 .master(pattern(10, 1))
                                 .table(2, 8, pattern(16, 2))
                                 .name("second")
                                 .master(pattern(3, 4))
                                 .table(1, 4, pattern(4, 5))
                                 .end());
    EXPECT_EQ(nameOf(*c), "second");
    EXPECT_EQ(masterOf(*c), pattern(3, 4));
    EXPECT_EQ(c->count(), 1u);
    EXPECT_EQ(c->width(), 4u);
    EXPECT_EQ(tableOf(*c), pattern(4, 5));
}

// A stored name need not end in a NUL; the certificate's copy still does.
TEST(KeyCertificateReader, NameWithoutTerminatorStaysTerminated) {
    // Tag 0, a four-byte length of 3, then "abc" with no NUL. The reader must append a terminator
    // of its own, while nameLength still reports the stored 3.
    auto c = readCertificate(CertificateFile().magic().tag(0).int32(3).raw(bytesOf("abc")).end());
    EXPECT_EQ(c->nameLength(), 3u);
    EXPECT_EQ(nameOf(*c), "abc");
}

TEST(KeyCertificateReader, ZeroLengthFieldsAreAccepted) {
    // Length 0 for name and master, and a table of 0 keys with width 24, so no table bytes follow.
    // None of these counts as a cut file.
    auto c = readCertificate(CertificateFile().magic().tag(0).int32(0).master({}).table(0, 24, {}).end());
    EXPECT_EQ(c->nameLength(), 0u);
    EXPECT_EQ(c->masterLength(), 0u);
    EXPECT_EQ(c->count(), 0u);
}

// The opening magic comes out wrong when it is unshifted with another key. That failure is the
// -123 "Invalid magic" exception, thrown as a pointer.
TEST(KeyCertificateReader, OtherStreamKeyReadsAsInvalidMagic) {
    const Bytes stored = CertificateFile().magic().end().shifted(kStreamKey);
    const Bytes otherKey = certificate_test::testStreamKey(12);
    try {
        KeyCertificate c(stored.data(), static_cast<uint32_t>(stored.size()), otherKey.data());
        FAIL() << "read with the wrong stream key";
    } catch (OSTKIT::Exception* e) {
        EXPECT_EQ(e->getCode(), -123);
        EXPECT_STREQ(e->getMessage(), "Invalid magic");
    }
}

// Every failure is an exception of the family (the current exception, thrown
// again as it was raised) and leaves no field allocated.
TEST(KeyCertificateReader, FailuresReleaseEverything) {
    // Holds every field, so a cut at any point passes through all of them.
    const CertificateFile full = CertificateFile()
                                     .magic()
                                     .name("n")
                                     .created(5)
                                     .master(pattern(32, 1))
                                     .table(3, 24, pattern(72, 2))
                                     .end();
    // plain() gives the bytes before shifting. The cut is taken from them and then shifted again
    // with the key like any other case.
    const Bytes plainFull = full.plain();
    // A file with all fields but cut just before tag 20.
    const CertificateFile cutBeforeEnd = CertificateFile().raw(Bytes(plainFull.begin(), plainFull.end() - 8));

    struct Case {
        const char* label;
        CertificateFile file;
        // True when the read should run out of data. Negative lengths, and counts or lengths
        // reaching past the end, are expected to end that way too, not with a separate error.
        bool endOfData;  // EOFException, else IOException -123 "Invalid magic"
    };
    // "wrong opening magic" fails at once. "wrong closing magic" fails only after a full name
    // field, so a name is already allocated when the error occurs. "key table past the end" pairs
    // count 0x7fffffff with width 255, whose product overflows 32 bits, and still expects end of
    // data.
    const Case cases[] = {
        {"empty file", CertificateFile(), true},
        {"six bytes", CertificateFile().raw(bytesOf("QVRCER")), true},
        {"wrong opening magic", CertificateFile().raw(bytesOf("QVRCERX")).tag(20).magic(), false},
        {"wrong closing magic", CertificateFile().magic().name("n").tag(20).raw(bytesOf("QVRCERx")), false},
        {"closing magic cut short", CertificateFile().magic().name("n").tag(20).raw(bytesOf("QVRC")), true},
        {"cut before tag 20", cutBeforeEnd, true},
        {"cut inside the master block",
         CertificateFile().magic().name("n").tag(2).int32(32).raw(pattern(20, 1)), true},
        {"cut inside a length", CertificateFile().magic().name("n").tag(0).raw({0, 0}), true},
        {"cut inside the created time", CertificateFile().magic().master(pattern(8, 1)).tag(1).raw({1, 2, 3}),
         true},
        {"name length past the end", CertificateFile().magic().master(pattern(8, 1)).tag(0).int32(1000).end(),
         true},
        {"negative name length", CertificateFile().magic().tag(0).int32(-1).end(), true},
        {"master length past the end", CertificateFile().magic().name("n").tag(2).int32(0x7fffffff).end(),
         true},
        {"negative master length", CertificateFile().magic().name("n").tag(2).int32(-5).end(), true},
        {"key table past the end",
         CertificateFile().magic().name("n").master(pattern(4, 1)).tag(3).int32(0x7fffffff).raw({255}).end(),
         true},
        {"key table one byte short", CertificateFile().magic().tag(3).int32(2).raw({24}).raw(pattern(47, 1)),
         true},
        {"negative key count", CertificateFile().magic().tag(3).int32(-1).raw({24}).end(), true},
        {"no width after the count", CertificateFile().magic().tag(3).int32(1), true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        const Bytes stored = k.file.shifted(kStreamKey);
        // Sampled after SCOPED_TRACE has done its own allocating, so only what happens during
        // construction can move the count.
        const long liveBefore = g_liveArrays.load();
        try {
            KeyCertificate c(stored.data(), static_cast<uint32_t>(stored.size()), kStreamKey.data());
            ADD_FAILURE() << "read succeeded";
        } catch (OSTKIT::Exception* e) {
            // The caught pointer must be the one currentException() holds: the reader threw again
            // the object it raised, not a copy.
            EXPECT_EQ(e, OSTKIT::currentException());
            if (k.endOfData) {
                EXPECT_NE(dynamic_cast<OSTKIT::EOFException*>(e), nullptr) << e->getMessage();
            } else {
                EXPECT_EQ(dynamic_cast<OSTKIT::EOFException*>(e), nullptr);
                EXPECT_EQ(e->getCode(), -123);
                EXPECT_STREQ(e->getMessage(), "Invalid magic");
            }
        }
        // Equal counts mean every field array allocated before the failure was released again.
        EXPECT_EQ(g_liveArrays.load(), liveBefore) << "a field stayed allocated";
    }
}

// fromMemory reads with the configured stream key; a failure frees the object.
TEST(KeyCertificateReader, FromMemory) {
    // fromMemory takes no key argument. The file is shifted with the configured key here, and the
    // one shifted with kStreamKey is expected to fail.
    const Bytes configuredKey(
        corvane::keys::certificateStreamKey(),
        corvane::keys::certificateStreamKey() + corvane::keys::kCertificateStreamKeySize);
    const Bytes good = CertificateFile().magic().name("m").end().shifted(configuredKey);
    std::unique_ptr<KeyCertificate> c(
        KeyCertificate::fromMemory(good.data(), static_cast<uint32_t>(good.size())));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(nameOf(*c), "m");

    const Bytes bad = CertificateFile().magic().name("m").end().shifted(kStreamKey);
    const long liveBefore = g_liveArrays.load();
    // The failure surfaces as a thrown pointer. The unchanged count shows that the half-read
    // object's arrays were freed.
    EXPECT_THROW(KeyCertificate::fromMemory(bad.data(), static_cast<uint32_t>(bad.size())),
                 OSTKIT::Exception*);
    EXPECT_EQ(g_liveArrays.load(), liveBefore);
}

TEST(KeyCertificateWriter, CreatingConstructorDescribesANewCertificate) {
    // The creating constructor only describes the certificate: "Fresh" stored with its NUL (length
    // 6), 1,000 keys of 24 bytes (tableSize 24,000), and no master, table or creation time until
    // write.
    KeyCertificate c("Fresh", kStreamKey.data());
    EXPECT_EQ(nameOf(c), "Fresh");
    EXPECT_EQ(c.nameLength(), 6u);
    EXPECT_EQ(c.count(), 1000u);
    EXPECT_EQ(c.width(), 24u);
    EXPECT_EQ(c.tableSize(), 24000u);
    EXPECT_EQ(c.table(), nullptr);
    EXPECT_EQ(c.master(), nullptr);
    EXPECT_EQ(c.created(), 0);
}

TEST(KeyCertificateWriter, WrittenFileReadsBack) {
    KeyCertificate description("Round trip", kStreamKey.data());
    RecordingWriter out;
    // before and after bracket the write in seconds, so the created time read back must lie
    // between them.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    description.write(&out);
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    // write leaves finishing and closing the output to the caller.
    EXPECT_FALSE(out.finished);
    EXPECT_FALSE(out.closed);

    // Shifted as a whole: the first bytes are the magic raised by the stream key.
    ASSERT_GE(out.bytes.size(), 7u);
    // Shifting adds each key byte to a plain byte modulo 256. The cast wraps the sum, so the first
    // 7 stored bytes are the magic plus the first 7 key bytes.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(out.bytes[k], static_cast<unsigned char>("QVRCERT"[k] + kStreamKey[k]));

    // The writer's tag order and field sizes, read independently.
    const auto parsed = parseCertificate(out.bytes, kStreamKey);
    // Tags in the order 0, 1, 2, 3, 20. The name is stored with its NUL, the master is 256 bytes,
    // and the table holds 1,000 keys of width 24.
    EXPECT_EQ(parsed.tags, (Bytes{0, 1, 2, 3, 20}));
    EXPECT_EQ(parsed.name, bytesOf(std::string("Round trip") + '\0'));
    EXPECT_EQ(parsed.master.size(), 256u);
    EXPECT_EQ(parsed.count, 1000u);
    EXPECT_EQ(parsed.width, 24u);

    KeyCertificate c(out.bytes.data(), static_cast<uint32_t>(out.bytes.size()), kStreamKey.data());
    EXPECT_EQ(nameOf(c), "Round trip");
    // 10 characters plus the stored NUL give 11.
    EXPECT_EQ(c.nameLength(), 11u) << "the stored length counts the NUL";
    EXPECT_EQ(c.masterLength(), 256u);
    EXPECT_EQ(c.count(), 1000u);
    EXPECT_EQ(c.width(), 24u);
    EXPECT_GE(c.created(), before);
    EXPECT_LE(c.created(), after);
    // Even though the describing object reports 24,000, reading never sets the wrap limit.
    EXPECT_EQ(c.tableSize(), 0u);
    EXPECT_EQ(masterOf(c), parsed.master);
    EXPECT_EQ(tableOf(c), parsed.table);

    // Writing changes nothing in the description itself.
    EXPECT_EQ(description.table(), nullptr);
    EXPECT_EQ(description.master(), nullptr);
    EXPECT_EQ(description.created(), 0);
}

// The description holds no keys, so each write makes its own. Two writes of one description must
// differ in both master and table.
TEST(KeyCertificateWriter, EachWriteMakesNewKeys) {
    KeyCertificate description("Twice", kStreamKey.data());
    RecordingWriter first;
    RecordingWriter second;
    description.write(&first);
    description.write(&second);
    const auto a = parseCertificate(first.bytes, kStreamKey);
    const auto b = parseCertificate(second.bytes, kStreamKey);
    EXPECT_NE(a.master, b.master);
    EXPECT_NE(a.table, b.table);
}

}  // namespace
