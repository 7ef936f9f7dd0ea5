/*
 * Tests a BIO method whose writes and reads are handed to callbacks that are set on the BIO
 * together with a user pointer. Recorder-backed callbacks log every call, so each test can check
 * both what BIO_write or BIO_read returned and what the callback saw. Parametrised suites fix how
 * a callback's answer becomes the BIO's result. Other tests cover the shared user pointer, BIOs
 * the setters must leave alone, ctrl commands, puts and gets, and the BIO at the bottom of an
 * AES-128-CBC cipher chain checked against direct EVP calls.
 */
#include "support/callback_bio.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

namespace OSTKIT {
namespace {

// Deleter for BioPtr; the cipher-chain tests pop the sink off the chain before freeing it, so each
// sink is freed once, by its own BioPtr.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// What a callback saw, and what it answers.
struct Recorder {
    int answer = 1;  // result of the write callback
    // Counts write and read callback calls alike, so a test can prove a callback was skipped by
    // expecting zero.
    int calls = 0;
    // The user pointer each call received, to check which Recorder a callback was given.
    std::vector<void*> users;
    std::string written;
    std::string toRead;  // bytes the read callback serves
    int readAnswer = 0;  // result of the read callback once toRead is used up
};

// Appends exactly n bytes and returns answer whatever n is, so a test can make the callback report
// 1, 0, n or any other value.
int recordWrite(void* user, const char* buf, int n) {
    auto* r = static_cast<Recorder*>(user);
    ++r->calls;
    r->users.push_back(user);
    r->written.append(buf, static_cast<size_t>(n));
    return r->answer;
}

// Answers n instead of answer; the "CallbackAnswersTheCount" case expects that answer to fail the
// write just the same.
int recordWriteAnswerN(void* user, const char* buf, int n) {
    recordWrite(user, buf, n);
    return n;
}

// Serves toRead in pieces of at most n and consumes them, then answers readAnswer once empty: with
// "abcdef" and n = 4 it copies "abcd", leaves "ef" and returns 4.
int recordRead(void* user, char* buf, int n) {
    auto* r = static_cast<Recorder*>(user);
    ++r->calls;
    r->users.push_back(user);
    if (r->toRead.empty())
        return r->readAnswer;
    int count = std::min<int>(n, static_cast<int>(r->toRead.size()));
    r->toRead.copy(buf, static_cast<size_t>(count));
    r->toRead.erase(0, static_cast<size_t>(count));
    return count;
}

// EXPECT rather than ASSERT, since this helper returns a value; a null BIO still fails the calling
// test.
BioPtr newCallbackBio() {
    BioPtr bio(BIO_new(callbackBioMethod()));
    EXPECT_NE(nullptr, bio);
    return bio;
}

// The method record must be the same pointer on every call; the masked check shows its type
// carries the source/sink flag.
TEST(CallbackBio, MethodIsOneNamedSourceSinkRecord) {
    const BIO_METHOD* method = callbackBioMethod();
    ASSERT_NE(nullptr, method);
    EXPECT_EQ(method, callbackBioMethod());
    BioPtr bio = newCallbackBio();
    EXPECT_EQ(0x46a, BIO_method_type(bio.get()));
    EXPECT_EQ(BIO_TYPE_SOURCE_SINK, BIO_method_type(bio.get()) & 0xff00);
    EXPECT_STREQ("CALLBACK", BIO_method_name(bio.get()));
}

// expected is BIO_write's result and expectedCalls how often the callback ran.
struct WriteCase {
    const char* name;
    bool install;
    int callbackAnswer;  // -100: the callback answers the byte count n
    int n;
    int expected;
    int expectedCalls;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class CallbackBioWrite : public ::testing::TestWithParam<WriteCase> {};

// Whenever the callback runs, it must have seen exactly the first n bytes of data.
TEST_P(CallbackBioWrite, AnswersAsTheCallbackDecides) {
    const WriteCase& c = GetParam();
    BioPtr bio = newCallbackBio();
    Recorder recorder;
    recorder.answer = c.callbackAnswer;
    if (c.install)
        setBioWriteCallback(bio.get(), &recorder,
                            c.callbackAnswer == -100 ? recordWriteAnswerN : recordWrite);
    const char data[] = "0123456789";
    EXPECT_EQ(c.expected, BIO_write(bio.get(), data, c.n));
    EXPECT_EQ(c.expectedCalls, recorder.calls);
    if (c.expectedCalls > 0) {
        EXPECT_EQ(std::string(data, static_cast<size_t>(c.n)), recorder.written);
    }
}

// With a callback installed, the write returns n only when the callback answers 1; 0, 2, a
// negative value or n itself all give -1. With no callback the result is -1 and nothing runs, and
// n = 0 gives 0 without a call.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackBioWrite,
    ::testing::Values(WriteCase{"CallbackAnswersOne", true, 1, 7, 7, 1},
                      WriteCase{"CallbackAnswersZero", true, 0, 7, -1, 1},
                      WriteCase{"CallbackAnswersTheCount", true, -100, 7, -1, 1},
                      WriteCase{"CallbackAnswersTwo", true, 2, 7, -1, 1},
                      WriteCase{"CallbackAnswersNegative", true, -3, 7, -1, 1},
                      WriteCase{"NoCallback", false, 1, 7, -1, 0},
                      WriteCase{"NothingToWriteDespiteFailingCallback", true, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(CallbackBio, WriteOfNothingOrLessSkipsTheCallback) {
    // Called directly too: OpenSSL's BIO_write stops a zero-length write itself.
    BioPtr bio = newCallbackBio();
    Recorder recorder;
    recorder.answer = 0;
    setBioWriteCallback(bio.get(), &recorder, recordWrite);
    // A zero length answers 0 and a negative length is handed back unchanged (-4); neither reaches
    // the failing callback.
    EXPECT_EQ(0, callbackBioWrite(bio.get(), "x", 0));
    EXPECT_EQ(-4, callbackBioWrite(bio.get(), "x", -4));
    EXPECT_EQ(0, recorder.calls);
}

// available becomes toRead, endAnswer becomes readAnswer, and request is the byte count asked for.
struct ReadCase {
    const char* name;
    std::string available;
    int endAnswer;
    int request;
    int expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class CallbackBioRead : public ::testing::TestWithParam<ReadCase> {};

// One BIO_read makes exactly one callback call, and its answer comes back unnormalised, so -7
// stays -7.
TEST_P(CallbackBioRead, PassesTheCallbackResultOnUnchanged) {
    const ReadCase& c = GetParam();
    BioPtr bio = newCallbackBio();
    Recorder recorder;
    recorder.toRead = c.available;
    recorder.readAnswer = c.endAnswer;
    setBioReadCallback(bio.get(), &recorder, recordRead);
    // Sixteen bytes, matching the largest request in the cases below.
    char buf[16] = {};
    EXPECT_EQ(c.expected, BIO_read(bio.get(), buf, c.request));
    EXPECT_EQ(1, recorder.calls);
    if (c.expected > 0) {
        EXPECT_EQ(c.available.substr(0, static_cast<size_t>(c.expected)), std::string(buf, c.expected));
    }
}

// "NoMoreThanAskedFor" holds six bytes but asks for four, so it gets "abcd" and 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackBioRead,
    ::testing::Values(ReadCase{"AllThatIsThere", "abc", 0, 16, 3},
                      ReadCase{"NoMoreThanAskedFor", "abcdef", 0, 4, 4}, ReadCase{"EndOfInput", "", 0, 16, 0},
                      ReadCase{"Failure", "", -1, 16, -1}, ReadCase{"OtherNegative", "", -7, 16, -7}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// With no read callback set, a read fails with -1 and the write callback is not called.
TEST(CallbackBio, ReadWithOnlyAWriteCallbackFails) {
    BioPtr bio = newCallbackBio();
    Recorder recorder;
    setBioWriteCallback(bio.get(), &recorder, recordWrite);
    char buf[4];
    EXPECT_EQ(-1, BIO_read(bio.get(), buf, sizeof buf));
    EXPECT_EQ(0, recorder.calls);
}

// The BIO keeps one user pointer for both callbacks, so setting the read callback with &b
// redirects the write callback's user as well.
TEST(CallbackBio, BothCallbacksReceiveTheUserSetLast) {
    BioPtr bio = newCallbackBio();
    Recorder a, b;
    setBioWriteCallback(bio.get(), &a, recordWrite);
    setBioReadCallback(bio.get(), &b, recordRead);
    EXPECT_EQ(2, BIO_write(bio.get(), "hi", 2));
    // The write callback is recordWrite, but its user is now b.
    EXPECT_EQ(0, a.calls);
    ASSERT_EQ(1, b.calls);
    EXPECT_EQ(&b, b.users[0]);
    EXPECT_EQ("hi", b.written);
}

// A second setWriteCallback replaces the first, and data already written stays with the first
// recorder.
TEST(CallbackBio, CallbackMayBeReplaced) {
    BioPtr bio = newCallbackBio();
    Recorder first, second;
    setBioWriteCallback(bio.get(), &first, recordWrite);
    EXPECT_EQ(1, BIO_write(bio.get(), "a", 1));
    setBioWriteCallback(bio.get(), &second, recordWrite);
    EXPECT_EQ(1, BIO_write(bio.get(), "b", 1));
    EXPECT_EQ("a", first.written);
    EXPECT_EQ("b", second.written);
}

// The setters must do nothing for a null BIO and for a BIO of another method.
TEST(CallbackBio, SettersLeaveBiosWithoutCallbackStateAlone) {
    Recorder recorder;
    setBioWriteCallback(nullptr, &recorder, recordWrite);
    setBioReadCallback(nullptr, &recorder, recordRead);

    // A BIO of another kind keeps working as it did.
    BioPtr memory(BIO_new(BIO_s_mem()));
    setBioWriteCallback(memory.get(), &recorder, recordWrite);
    setBioReadCallback(memory.get(), &recorder, recordRead);
    EXPECT_EQ(3, BIO_write(memory.get(), "abc", 3));
    char buf[4] = {};
    EXPECT_EQ(3, BIO_read(memory.get(), buf, sizeof buf));
    EXPECT_STREQ("abc", buf);

    // A CALLBACK BIO whose state is gone stays without callbacks.
    BioPtr bio = newCallbackBio();
    // Detaching the state stands in for a CALLBACK BIO that has none; the write then fails and
    // destroy answers 0.
    void* state = BIO_get_data(bio.get());
    BIO_set_data(bio.get(), nullptr);
    setBioWriteCallback(bio.get(), &recorder, recordWrite);
    EXPECT_EQ(-1, callbackBioWrite(bio.get(), "abc", 3));
    EXPECT_EQ(0, callbackBioDestroy(bio.get()));
    // The state is put back so BioPtr frees it. The later -1 shows that the setter called while
    // the state was detached installed nothing.
    BIO_set_data(bio.get(), state);
    EXPECT_EQ(-1, BIO_write(bio.get(), "abc", 3));
    EXPECT_EQ(0, recorder.calls);
}

TEST(CallbackBio, DestroyOfNullAnswersZero) {
    EXPECT_EQ(0, callbackBioDestroy(nullptr));
}

// Each pair is a ctrl command and the answer expected for it.
class CallbackBioCtrl : public ::testing::TestWithParam<std::pair<int, long>> {};

// The sentinel must stay 0, so no command writes through the pointer. Known commands answer 1;
// every other command answers 0, including the pending queries, 0, -1, 99 and a cipher command.
TEST_P(CallbackBioCtrl, AnswersOnlyTheCommandsItKnows) {
    BioPtr bio = newCallbackBio();
    long sentinel = 0;
    EXPECT_EQ(GetParam().second, BIO_ctrl(bio.get(), GetParam().first, 5, &sentinel));
    EXPECT_EQ(0, sentinel);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CallbackBioCtrl,
    ::testing::Values(std::make_pair(BIO_CTRL_RESET, 1L), std::make_pair(BIO_CTRL_EOF, 1L),
                      std::make_pair(BIO_CTRL_SET, 1L), std::make_pair(BIO_CTRL_SET_CLOSE, 1L),
                      std::make_pair(BIO_CTRL_FLUSH, 1L), std::make_pair(BIO_CTRL_DUP, 1L),
                      std::make_pair(3, 0L), std::make_pair(5, 0L), std::make_pair(6, 0L),
                      std::make_pair(7, 0L), std::make_pair(8, 0L), std::make_pair(BIO_CTRL_PENDING, 0L),
                      std::make_pair(BIO_CTRL_WPENDING, 0L), std::make_pair(0, 0L), std::make_pair(-1, 0L),
                      std::make_pair(99, 0L), std::make_pair(BIO_C_GET_CIPHER_CTX, 0L)));

// With no callback, puts gives -1. With one, it forwards strlen bytes and returns 4; a null string
// gives 0, and a failing callback gives -1. gets yields 0 and leaves the buffer untouched.
TEST(CallbackBio, PutsGoesThroughTheWriteCallbackAndGetsGivesNothing) {
    BioPtr bio = newCallbackBio();
    EXPECT_EQ(-1, BIO_puts(bio.get(), "text"));
    Recorder recorder;
    setBioWriteCallback(bio.get(), &recorder, recordWrite);
    EXPECT_EQ(4, BIO_puts(bio.get(), "text"));
    EXPECT_EQ("text", recorder.written);
    EXPECT_EQ(0, callbackBioPuts(bio.get(), nullptr));
    recorder.answer = 0;
    EXPECT_EQ(-1, BIO_puts(bio.get(), "more"));

    char line[8] = "unused";
    EXPECT_EQ(0, BIO_gets(bio.get(), line, sizeof line));
    EXPECT_STREQ("unused", line);
}

// The BIO as the end of a cipher chain, as the cipher layer uses it: AES-128-CBC
// with padding off, compared with OpenSSL's EVP interface called directly.
class CallbackBioCipherChain : public ::testing::Test {
  protected:
    // Key and IV are shared by evpEncrypt and pushCipher, so both sides produce the same
    // ciphertext.
    static constexpr unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    static constexpr unsigned char kIv[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

    // Reference ciphertext from one EVP update and final; with padding off the 32-byte input gives
    // 32 bytes.
    static std::string evpEncrypt(const std::string& plain) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        // Room for one extra block, then cut back to n + tail.
        std::string out(plain.size() + 16, '\0');
        int n = 0, tail = 0;
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &n,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(&out[n]), &tail);
        EVP_CIPHER_CTX_free(ctx);
        out.resize(static_cast<size_t>(n + tail));
        return out;
    }

    // A cipher BIO on top of sink, padding off; the chain is returned, sink stays owned by the caller.
    static BIO* pushCipher(BIO* sink, int encrypt) {
        BIO* cipher = BIO_new(BIO_f_cipher());
        BIO_set_cipher(cipher, EVP_aes_128_cbc(), kKey, kIv, encrypt);
        EVP_CIPHER_CTX* ctx = nullptr;
        BIO_get_cipher_ctx(cipher, &ctx);
        // Padding goes off on the chain's context too, or its flush would add a padding block that
        // evpEncrypt does not.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        return BIO_push(cipher, sink);
    }

    // Exactly 32 bytes, two AES blocks, as running with padding off requires.
    const std::string plain_ = std::string("thirty-two bytes of plain text!!");
};

// Pieces of 5 and 27 bytes make 32; each write reports its full length, and the flush gets 1
// because the sink answers BIO_CTRL_FLUSH with 1.
TEST_F(CallbackBioCipherChain, WriteSideDeliversCiphertextAndFlushSucceeds) {
    BioPtr sink = newCallbackBio();
    Recorder recorder;
    setBioWriteCallback(sink.get(), &recorder, recordWrite);
    BIO* chain = pushCipher(sink.get(), 1);
    // Uneven pieces; only whole blocks come out.
    EXPECT_EQ(5, BIO_write(chain, plain_.data(), 5));
    EXPECT_EQ(27, BIO_write(chain, plain_.data() + 5, 27));
    EXPECT_EQ(1, BIO_flush(chain));
    EXPECT_EQ(evpEncrypt(plain_), recorder.written);
    // Pop the sink first so that BIO_free releases only the cipher BIO and BioPtr frees the sink.
    BIO_pop(chain);
    BIO_free(chain);
}

// The cipher BIO may hold data until the flush, so the failure is accepted from either the write
// or the flush.
TEST_F(CallbackBioCipherChain, FailingWriteCallbackFailsTheChain) {
    BioPtr sink = newCallbackBio();
    Recorder recorder;
    recorder.answer = 0;
    setBioWriteCallback(sink.get(), &recorder, recordWrite);
    BIO* chain = pushCipher(sink.get(), 1);
    int written = BIO_write(chain, plain_.data(), 32);
    int flushed = BIO_flush(chain);
    EXPECT_TRUE(written <= 0 || flushed <= 0) << written << " " << flushed;
    EXPECT_GE(recorder.calls, 1);
    BIO_pop(chain);
    BIO_free(chain);
}

// The loop ends when the source's default readAnswer of 0 signals end of input, which the chain
// must report as 0 after both blocks.
TEST_F(CallbackBioCipherChain, ReadSideDecryptsWhatTheCallbackFetches) {
    BioPtr source = newCallbackBio();
    Recorder recorder;
    recorder.toRead = evpEncrypt(plain_);
    setBioReadCallback(source.get(), &recorder, recordRead);
    BIO* chain = pushCipher(source.get(), 0);
    std::string decrypted;
    char buf[64];
    int n;
    while ((n = BIO_read(chain, buf, sizeof buf)) > 0)
        decrypted.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(0, n);
    EXPECT_EQ(plain_, decrypted);
    BIO_pop(chain);
    BIO_free(chain);
}

}  // namespace
}  // namespace OSTKIT
