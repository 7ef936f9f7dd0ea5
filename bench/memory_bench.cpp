// Row 7 of the benchmark table: resident memory after one million transport
// round trips and one million container round trips (the buffer pool must
// stay steady: the resident size after the last round trip is compared with
// the size after the first thousand), and the peak above the resident size
// during one 16 MiB transport encryption and decryption. Linux's /proc files
// give the figures.
//   corvane_memory_bench [--smoke]
#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_rows.h"
#include "crypto/key_certificate.h"
#include "crypto/master_key.h"
#include "support/byte_buffer.h"
#include "support/exception.h"
#include "support/pooled_byte_buffer.h"

namespace corvane::bench {
namespace {

constexpr uint32_t kRoundTripSize = 100;
constexpr uint32_t kContainerRoom = 32;
constexpr uint32_t kLargeMessage = 16u * 1024 * 1024;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when absent.
double statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            double kibibytes = 0;
            value >> kibibytes;
            return kibibytes * 1024;
        }
    }
    return 0;
}

// Starts a new peak: the peak resident size becomes the current one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5" << std::endl;
}

std::vector<unsigned char> randomBytes(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    RAND_bytes(bytes.data(), static_cast<int>(count));
    return bytes;
}

// One transport encryption and decryption as the natives make them.
void transportRoundTrip(const std::vector<unsigned char>& data) {
    OSTKIT::PooledByteBuffer message;
    g_keyCertificate.encrypt(data.data(), static_cast<uint32_t>(data.size()), message.get(), nullptr);
    OSTKIT::PooledByteBuffer plain;
    g_keyCertificate.decrypt(message.get()->data(), message.get()->length(), plain.get(), nullptr);
}

// One container encryption and decryption as the natives make them.
void containerRoundTrip(const MasterKey& key, const std::vector<unsigned char>& data) {
    const int length = static_cast<int>(data.size());
    OSTKIT::ByteBuffer container(static_cast<uint32_t>(length) + kContainerRoom);
    key.encryptWithTable(data.data(), length, nullptr, 0, &container);
    OSTKIT::ByteBuffer plain(container.length() + kContainerRoom);
    key.decryptWithTable(container.data(), static_cast<int>(container.length()), nullptr, 0, &plain);
}

template <typename RoundTrip>
void steadinessRow(const std::string& what, long warmUp, long total, RoundTrip roundTrip) {
    for (long i = 0; i < warmUp; ++i)
        roundTrip();
    const double afterWarmUp = statusBytes("VmRSS");
    for (long i = warmUp; i < total; ++i)
        roundTrip();
    const double afterAll = statusBytes("VmRSS");
    printRow("7", "resident after " + std::to_string(total) + " " + what + " round trips",
             sizeFigure(afterAll), "after " + std::to_string(warmUp), sizeFigure(afterWarmUp),
             afterWarmUp > 0 ? afterAll / afterWarmUp : 0, "-");
}

template <typename Call>
void peakRow(const std::string& what, Call call) {
    const double before = statusBytes("VmRSS");
    resetPeak();
    call();
    const double peak = statusBytes("VmHWM");
    printRow("7", "peak above resident during one " + what, sizeFigure(peak - before), "message size",
             sizeFigure(kLargeMessage), (peak - before) / kLargeMessage, "-");
}

int run(bool smoke) {
    const long total = smoke ? 1000 : 1000000;
    const long warmUp = smoke ? 100 : 1000;
    const std::vector<unsigned char> data = randomBytes(kRoundTripSize);
    const std::string secret = "memory benchmark secret";
    const MasterKey key(reinterpret_cast<const unsigned char*>(secret.data()),
                        static_cast<int>(secret.size()), nullptr, 0);

    steadinessRow("transport", warmUp, total, [&] { transportRoundTrip(data); });
    steadinessRow("container", warmUp, total, [&] { containerRoundTrip(key, data); });

    const std::vector<unsigned char> large = randomBytes(kLargeMessage);
    std::vector<unsigned char> message;
    {
        OSTKIT::PooledByteBuffer out;
        peakRow("16 MiB transport encryption",
                [&] { g_keyCertificate.encrypt(large.data(), kLargeMessage, out.get(), nullptr); });
        message.assign(out.get()->data(), out.get()->data() + out.get()->length());
    }
    {
        // The pool hands out the buffer that the encryption grew.
        OSTKIT::PooledByteBuffer out;
        peakRow("16 MiB transport decryption into the grown buffer", [&] {
            g_keyCertificate.decrypt(message.data(), static_cast<uint32_t>(message.size()), out.get(),
                                     nullptr);
        });
    }
    printFigureRow("7", "buffer pool after all of these", sizeFigure(OSTKIT::ByteBuffer::allocatedBytes()),
                   "bytes held by all byte buffers");
    return 0;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    const bool smoke = corvane::bench::takeFlag(argc, argv, "--smoke");
    try {
        return corvane::bench::run(smoke);
    } catch (OSTKIT::Exception* failure) {
        std::fprintf(stderr, "memory benchmark failed: %s\n", failure->getMessage());
        return 1;
    }
}
