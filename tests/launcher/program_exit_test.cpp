// The program's end while other threads are inside the crypto layer, as the
// VM's threads may be when the message loop ends: in a child process, threads
// keep running transport messages through pooled buffers, containers of the
// key-table cipher, digests, random draws and the buffer pool itself, and the
// main thread then takes the program's exit path. The child must end with 0:
// no crash, no exception out of a destructor, and (in the sanitizer build) no
// report of memory used after it was freed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "crypto/key_certificate.h"
#include "crypto/master_key.h"
#include "crypto/random_fill.h"
#include "launcher/launcher.h"
#include "support/byte_buffer.h"
#include "support/byte_span.h"
#include "support/pooled_byte_buffer.h"

namespace {

constexpr uint32_t kMessageBytes = 64 * 1024;
constexpr int kThreadsPerKind = 2;

// The bytes every round works on; never destroyed, as std::exit runs the
// destructors of static objects while the threads still read them.
const std::vector<unsigned char>& messageData() {
    static const auto& data = *[] {
        auto* bytes = new std::vector<unsigned char>(kMessageBytes);
        for (std::size_t i = 0; i < bytes->size(); ++i)
            (*bytes)[i] = static_cast<unsigned char>(i * 31 + 7);
        return bytes;
    }();
    return data;
}

void transportRound() {
    const std::vector<unsigned char>& data = messageData();
    static const unsigned char extraBytes[] = "busy thread";
    const OSTKIT::ByteSpan extra{extraBytes, sizeof extraBytes};
    OSTKIT::PooledByteBuffer message;
    corvane::g_keyCertificate.encrypt(data.data(), kMessageBytes, message.get(), &extra);
    OSTKIT::PooledByteBuffer plain;
    corvane::g_keyCertificate.decrypt(message->data(), message->length(), plain.get(), &extra);
}

void containerRound() {
    const std::vector<unsigned char>& data = messageData();
    static const unsigned char secret[] = "correct horse";
    const corvane::MasterKey key(secret, sizeof secret, nullptr, 0);
    OSTKIT::ByteBuffer container(kMessageBytes + 32);
    key.encryptWithTable(data.data(), kMessageBytes, nullptr, 0, &container);
    OSTKIT::ByteBuffer plain(kMessageBytes + 32);
    key.decryptWithTable(container.data(), static_cast<int>(container.length()), nullptr, 0, &plain);
    unsigned char digest[64];
    key.digest(data.data(), kMessageBytes, nullptr, 0, digest, sizeof digest);
}

void randomRound() {
    unsigned char bytes[4096];
    corvane::seedAndFillRandom(nullptr, 0, bytes, sizeof bytes);
}

void poolRound() {
    for (int i = 0; i < 64; ++i) {
        OSTKIT::PooledByteBuffer buffer;
        buffer->writeByte(i);
    }
}

// Starts each kind of work on its own threads, waits until every thread has
// finished a first round, then ends the process with exitProcess.
[[noreturn]] void exitWhileThreadsWork(void (*exitProcess)(int)) {
    const std::vector<std::function<void()>> kinds = {transportRound, containerRound, randomRound, poolRound};
    std::atomic<int> started{0};
    for (const auto& round : kinds) {
        for (int n = 0; n < kThreadsPerKind; ++n) {
            std::thread([round, &started] {
                round();
                started.fetch_add(1);
                for (;;)
                    round();
            }).detach();
        }
    }
    const int threads = static_cast<int>(kinds.size()) * kThreadsPerKind;
    while (started.load() < threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::fputs("every thread at work\n", stderr);
    exitProcess(0);
    std::abort();
}

// The run time's exit processing, armed in the child only: an exit handler and
// the destructor of a static object, each of which reports itself and ends the
// process with a code of its own in place of the 0 that the exit was given.
constexpr int kExitHandlerRan = 91;
constexpr int kStaticObjectDestroyed = 92;

void reportExitHandler() {
    std::fputs("an exit handler ran\n", stderr);
    std::fflush(stderr);
    std::_Exit(kExitHandlerRan);
}

struct DestroyedByExitProcessing {
    ~DestroyedByExitProcessing() {
        std::fputs("a static object was destroyed\n", stderr);
        std::fflush(stderr);
        std::_Exit(kStaticObjectDestroyed);
    }
};

[[noreturn]] void exitWithExitProcessingArmed() {
    std::atexit(reportExitHandler);
    static DestroyedByExitProcessing destroyedAtExit;
    std::fputs("exit processing armed\n", stderr);
    corvane::exitProgram(0);
}

TEST(ProgramExitTest, RunsNoExitHandlerAndDestroysNoStaticObject) {
    EXPECT_EXIT(exitWithExitProcessingArmed(), ::testing::ExitedWithCode(0), "exit processing armed");
}

TEST(ProgramExitTest, EndsWithZeroWhileThreadsUseTheCryptoLayer) {
    // Several times, so that the exit meets the threads at different points of their work.
    for (int run = 0; run < 5; ++run)
        EXPECT_EXIT(exitWhileThreadsWork(corvane::exitProgram), ::testing::ExitedWithCode(0),
                    "every thread at work")
            << "run " << run;
}

// The natives library in a plain Java VM ends with the VM's exit, which runs
// the run time's exit processing (destructors of static objects, functions
// registered with atexit) while threads may still be inside natives: what
// they use must stay intact through it.
TEST(ProgramExitTest, StateOutlivesTheRunTimesExitProcessingWhileThreadsUseIt) {
    for (int run = 0; run < 5; ++run)
        EXPECT_EXIT(exitWhileThreadsWork(std::exit), ::testing::ExitedWithCode(0), "every thread at work")
            << "run " << run;
}

}  // namespace
