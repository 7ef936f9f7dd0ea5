// Rows 1 to 3 of the benchmark table through the C++ API: transport messages
// against raw des-ede3-cbc, containers against raw aes-256-cbc, sealed data
// against raw des-ede3-cbc followed by aes-128-cbc, and the master key's
// creation, derivations and digest against the SHA-512 work they must do.
//   corvane_crypto_bench [--smoke] [--cpu-time] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_rows.h"
#include "bench/benchmark_runner.h"
#include "bench/evp_reference.h"
#include "crypto/key_certificate.h"
#include "crypto/master_key.h"
#include "crypto/pepper.h"
#include "support/byte_buffer.h"
#include "support/exception.h"
#include "support/pooled_byte_buffer.h"

namespace corvane::bench {
namespace {

// Every size below is a whole number of KiB and of the cipher block, since the raw reference
// passes run with padding off.
constexpr uint32_t kKiB = 1024;
constexpr uint32_t kMiB = 1024 * kKiB;
constexpr uint32_t kSizes[] = {kKiB, 64 * kKiB, kMiB, 16 * kMiB};
// Room beyond the data that the container natives give their output buffer.
constexpr uint32_t kContainerRoom = 32;
// The byte length of one SHA-512 digest.
constexpr uint32_t kDigestSize = 64;
constexpr uint32_t kPepperSize = kMasterKeyPepperSize;
// The data that the derivation and digest rows pass.
constexpr uint32_t kDerivationDataSize = 32;
constexpr uint32_t kDigestDataSize = 1024;
const std::string kSecret = "correct horse battery staple";

// Integer division names the sizes: 65536 becomes "64 KiB", and 16777216 becomes "16 MiB".
std::string sizeName(uint32_t size) {
    return size >= kMiB ? std::to_string(size / kMiB) + " MiB" : std::to_string(size / kKiB) + " KiB";
}

// Gives names such as "seal_65536". printRows looks benchmarks up by these same names, so the two
// must be built alike.
std::string benchName(const std::string& operation, uint32_t size) {
    return operation + "_" + std::to_string(size);
}

std::vector<unsigned char> randomBytes(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    RAND_bytes(bytes.data(), static_cast<int>(count));
    return bytes;
}

const unsigned char* secretBytes() {
    return reinterpret_cast<const unsigned char*>(kSecret.data());
}

int secretLength() {
    return static_cast<int>(kSecret.size());
}

// The key is built once, on the first call, and is shared by every benchmark that uses it.
const MasterKey& benchKey() {
    static const MasterKey key(secretBytes(), secretLength(), nullptr, 0);
    return key;
}

// Runs a benchmark body; a failure of the program ends the benchmark with its message.
template <typename Body>
void guarded(benchmark::State& state, Body&& body) {
    // The program throws its own exceptions as pointers, hence the catch by pointer. SkipWithError
    // marks the run as failed, which MedianCollector counts against allSucceeded.
    try {
        body();
    } catch (OSTKIT::Exception* failure) {
        state.SkipWithError(failure->getMessage());
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

// Copies the bytes out so that the inputs outlive the pooled buffer they were written into.
std::vector<unsigned char> copyOf(const OSTKIT::ByteBuffer& buffer) {
    return std::vector<unsigned char>(buffer.data(), buffer.data() + buffer.length());
}

// Row 1: transport messages.

void transportEncrypt(benchmark::State& state, uint32_t size) {
    // The input is made before the timed loop, so generating random bytes is not measured.
    const std::vector<unsigned char> data = randomBytes(size);
    guarded(state, [&] {
        for (auto _ : state) {
            OSTKIT::PooledByteBuffer out;
            g_keyCertificate.encrypt(data.data(), size, out.get(), nullptr);
            // Keeps the output observable so the encryption cannot be dropped as unused.
            benchmark::DoNotOptimize(out.get()->data());
        }
    });
}

// Each message and container draws its key number at random, and the cost of
// its key derivation grows with the number, so the decryptions take turns over
// several of them.
constexpr int kDecryptionInputs = 8;

void transportDecrypt(benchmark::State& state, uint32_t size) {
    const std::vector<unsigned char> data = randomBytes(size);
    guarded(state, [&] {
        // The eight messages are encrypted before timing starts, so only the decryption is
        // measured.
        std::vector<std::vector<unsigned char>> messages;
        for (int i = 0; i < kDecryptionInputs; ++i) {
            OSTKIT::PooledByteBuffer out;
            g_keyCertificate.encrypt(data.data(), size, out.get(), nullptr);
            messages.push_back(copyOf(*out.get()));
        }
        std::size_t turn = 0;
        for (auto _ : state) {
            // The turn counter runs 0 to 7 and starts over, so the iterations cycle through the
            // prepared messages.
            const std::vector<unsigned char>& message = messages[turn++ % messages.size()];
            OSTKIT::PooledByteBuffer out;
            g_keyCertificate.decrypt(message.data(), static_cast<uint32_t>(message.size()), out.get(),
                                     nullptr);
            benchmark::DoNotOptimize(out.get()->data());
        }
    });
}

// Row 2: containers and sealed data, each into a buffer from the pool, as a
// caller that keeps its buffers would: the rows measure the formats, not the
// allocation of fresh memory for every call (the Java rows include that).
OSTKIT::ByteBuffer* sizedOnce(const OSTKIT::PooledByteBuffer& buffer, uint32_t capacity) {
    // Grows the pooled buffer to the given capacity before the call writes into it.
    buffer.get()->ensureCapacity(capacity);
    return buffer.get();
}

void containerEncrypt(benchmark::State& state, uint32_t size) {
    const std::vector<unsigned char> data = randomBytes(size);
    guarded(state, [&] {
        for (auto _ : state) {
            OSTKIT::PooledByteBuffer out;
            benchKey().encryptWithTable(data.data(), static_cast<int>(size), nullptr, 0,
                                        sizedOnce(out, size + kContainerRoom));
            benchmark::DoNotOptimize(out.get()->data());
        }
    });
}

void containerDecrypt(benchmark::State& state, uint32_t size) {
    const std::vector<unsigned char> data = randomBytes(size);
    guarded(state, [&] {
        std::vector<std::vector<unsigned char>> containers;
        for (int i = 0; i < kDecryptionInputs; ++i) {
            OSTKIT::ByteBuffer sealed;
            benchKey().encryptWithTable(data.data(), static_cast<int>(size), nullptr, 0, &sealed);
            containers.push_back(copyOf(sealed));
        }
        // The first container's length serves for every turn, so all the containers are taken to
        // have the same length.
        const uint32_t length = static_cast<uint32_t>(containers[0].size());
        std::size_t turn = 0;
        for (auto _ : state) {
            const std::vector<unsigned char>& container = containers[turn++ % containers.size()];
            OSTKIT::PooledByteBuffer out;
            benchKey().decryptWithTable(container.data(), static_cast<int>(length), nullptr, 0,
                                        sizedOnce(out, length + kContainerRoom));
            benchmark::DoNotOptimize(out.get()->data());
        }
    });
}

void seal(benchmark::State& state, uint32_t size) {
    const std::vector<unsigned char> data = randomBytes(size);
    guarded(state, [&] {
        for (auto _ : state) {
            OSTKIT::PooledByteBuffer out;
            benchKey().seal(data.data(), static_cast<int>(size), nullptr, 0,
                            sizedOnce(out, size + kContainerRoom));
            benchmark::DoNotOptimize(out.get()->data());
        }
    });
}

void unseal(benchmark::State& state, uint32_t size) {
    const std::vector<unsigned char> data = randomBytes(size);
    guarded(state, [&] {
        // Unlike the other decryptions, unseal measures a single sealed input, prepared once
        // before timing.
        OSTKIT::ByteBuffer sealedBuffer(size + kContainerRoom);
        benchKey().seal(data.data(), static_cast<int>(size), nullptr, 0, &sealedBuffer);
        const std::vector<unsigned char> sealed = copyOf(sealedBuffer);
        const uint32_t length = static_cast<uint32_t>(sealed.size());
        for (auto _ : state) {
            OSTKIT::PooledByteBuffer out;
            benchKey().unseal(sealed.data(), static_cast<int>(length), nullptr, 0,
                              sizedOnce(out, length + kContainerRoom));
            benchmark::DoNotOptimize(out.get()->data());
        }
    });
}

// The references of rows 1 and 2: one raw cipher pass, or two in a row.

void rawCiphers(benchmark::State& state, std::vector<const char*> cipherNames, bool encrypt, uint32_t size) {
    // Both output buffers are allocated once, outside the timed loop.
    const std::vector<unsigned char> data = randomBytes(size);
    std::vector<unsigned char> first(size);
    std::vector<unsigned char> second(size);
    guarded(state, [&] {
        // The passes are built inside guarded, so an unknown cipher name throws std::runtime_error
        // and skips this benchmark instead of ending the program.
        std::vector<std::unique_ptr<EvpCipherPass>> passes;
        for (const char* name : cipherNames)
            passes.push_back(std::make_unique<EvpCipherPass>(name, encrypt));
        for (auto _ : state) {
            const unsigned char* in = data.data();
            std::vector<unsigned char>* out = &first;
            for (const auto& pass : passes) {
                // Each pass reads the previous pass's output. With two passes, the data goes into
                // first and then from first into second, so no pass writes over its own input.
                pass->run(in, out->data(), size);
                in = out->data();
                out = out == &first ? &second : &first;
            }
            // After the loop, in points at the output of the last pass.
            benchmark::DoNotOptimize(in);
        }
    });
}

// Row 3: the master key against the SHA-512 work that it must do.

// The byte counts of the SHA-512 computations that each operation makes, for a
// key from kSecret without salt (the salt is then the pepper). The repeat
// counts come from the key's first digests, computed here as the key does.
struct MasterKeyWork {
    // Lengths of the SHA-512 inputs for key creation: six hashes, of which the first two are the
    // streams hashed in masterKeyWork.
    std::vector<std::size_t> creation;
    // Used for both the AES-128 and the AES-256 derivation rows.
    std::vector<std::size_t> aesDerivation;
    std::vector<std::size_t> tripleDesDerivation;
    std::vector<std::size_t> digest;
    // The repeat count R, which lies between 1 and 256 because it is a digest byte plus one.
    unsigned repeats = 0;
};

// One-shot digest of the whole buffer; any failure becomes an exception, which guarded turns into
// a skipped run.
void sha512(const unsigned char* data, std::size_t length, unsigned char* digest) {
    if (EVP_Digest(data, length, digest, nullptr, EVP_sha512(), nullptr) != 1)
        throw std::runtime_error("SHA-512 failed");
}

// p and s are both the pepper size, since the salt is the pepper for a key without salt; k is the
// secret's length and h is the digest length.
MasterKeyWork masterKeyWork() {
    const std::size_t p = kPepperSize;
    const std::size_t s = kPepperSize;
    const std::size_t k = kSecret.size();
    const std::size_t h = kDigestSize;
    const unsigned char* pepper = masterKeyPepper();

    std::vector<unsigned char> stream;
    // Ten copies of salt, secret and pepper, or 10 * (s + k + p) bytes, hashed into t.
    for (int i = 0; i < 10; ++i) {
        stream.insert(stream.end(), pepper, pepper + s);
        stream.insert(stream.end(), secretBytes(), secretBytes() + k);
        stream.insert(stream.end(), pepper, pepper + p);
    }
    unsigned char t[kDigestSize];
    sha512(stream.data(), stream.size(), t);
    // If t[0] is 4, firstRepeats is 5, and the next stream is 5 copies of salt, t and pepper, or 5
    // * (s + h + p) bytes.
    const std::size_t firstRepeats = t[0] + 1u;
    stream.clear();
    for (std::size_t i = 0; i < firstRepeats; ++i) {
        stream.insert(stream.end(), pepper, pepper + s);
        stream.insert(stream.end(), t, t + h);
        stream.insert(stream.end(), pepper, pepper + p);
    }
    unsigned char hash0[kDigestSize];
    sha512(stream.data(), stream.size(), hash0);

    MasterKeyWork work;
    // The first byte of the second digest sets R. For example, with R = 3 the digest row hashes
    // 1024 + 3 * (p + 64 + s + 64) bytes.
    work.repeats = hash0[0] + 1u;
    const std::size_t r = work.repeats;
    work.creation = {10 * (s + k + p),      firstRepeats * (s + h + p), p + s + k + h,
                     p + k + h + s + h + p, p + h + p + h + h + s + h,  p + h + h + p + h + h + s + h + h};
    work.aesDerivation = {r * (p + h + p + h), p + MasterKey::kNonceSize + kDerivationDataSize};
    work.tripleDesDerivation = {p + 4 + kDerivationDataSize, r * (p + h + h + p)};
    work.digest = {kDigestDataSize + r * (p + h + s + h)};
    return work;
}

const MasterKeyWork& keyWork() {
    // Computed once. Its fields are passed by address to registered benchmarks, so they must stay
    // alive for the whole run.
    static const MasterKeyWork work = masterKeyWork();
    return work;
}

void sha512Work(benchmark::State& state, const std::vector<std::size_t>* lengths) {
    std::size_t longest = 0;
    for (std::size_t length : *lengths)
        longest = std::max(longest, length);
    // One random buffer of the longest length serves every hash; each shorter length hashes a
    // prefix of it.
    const std::vector<unsigned char> bytes = randomBytes(longest);
    unsigned char digest[kDigestSize];
    guarded(state, [&] {
        for (auto _ : state) {
            // All of an operation's hashes run in one iteration, so one iteration matches one call
            // of the operation it is compared with.
            for (std::size_t length : *lengths)
                sha512(bytes.data(), length, digest);
            benchmark::DoNotOptimize(digest);
        }
    });
}

void masterKeyCreate(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration builds a fresh key, so the whole creation is measured.
        MasterKey key(secretBytes(), secretLength(), nullptr, 0);
        benchmark::DoNotOptimize(key.nonce());
    }
}

enum class Derivation { Aes128, Aes256, TripleDes };

void masterKeyDerive(benchmark::State& state, Derivation derivation) {
    const std::vector<unsigned char> data = randomBytes(kDerivationDataSize);
    // The same 32-byte key buffer and 16-byte IV receive the output of all three derivations.
    unsigned char key[32];
    unsigned char iv[16] = {};
    for (auto _ : state) {
        switch (derivation) {
            case Derivation::Aes128:
                benchKey().deriveAes128KeyIv(key, data.data(), kDerivationDataSize, iv);
                break;
            case Derivation::Aes256:
                benchKey().deriveAes256KeyIv(key, data.data(), kDerivationDataSize, iv);
                break;
            case Derivation::TripleDes:
                benchKey().deriveTripleDesKeyIv(key, data.data(), kDerivationDataSize, iv);
                break;
        }
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(iv);
    }
}

void masterKeyDigest(benchmark::State& state) {
    const std::vector<unsigned char> data = randomBytes(kDigestDataSize);
    unsigned char out[kDigestSize];
    for (auto _ : state) {
        // Digests 1 KiB, the same kDigestDataSize that sha512_digest's first length counts.
        benchKey().digest(data.data(), kDigestDataSize, nullptr, 0, out, sizeof out);
        benchmark::DoNotOptimize(out);
    }
}

void registerBenchmarks() {
    // Each size registers six subject and six reference benchmarks, making 48 over the four sizes;
    // the nine master key and SHA-512 benchmarks follow.
    for (uint32_t size : kSizes) {
        benchmark::RegisterBenchmark(benchName("transport_encrypt", size).c_str(), transportEncrypt, size);
        benchmark::RegisterBenchmark(benchName("transport_decrypt", size).c_str(), transportDecrypt, size);
        benchmark::RegisterBenchmark(benchName("container_encrypt", size).c_str(), containerEncrypt, size);
        benchmark::RegisterBenchmark(benchName("container_decrypt", size).c_str(), containerDecrypt, size);
        benchmark::RegisterBenchmark(benchName("seal", size).c_str(), seal, size);
        benchmark::RegisterBenchmark(benchName("unseal", size).c_str(), unseal, size);
        for (bool encrypt : {true, false}) {
            const std::string direction = encrypt ? "_encrypt" : "_decrypt";
            benchmark::RegisterBenchmark(benchName("evp_3des" + direction, size).c_str(), rawCiphers,
                                         std::vector<const char*>{"des-ede3-cbc"}, encrypt, size);
            benchmark::RegisterBenchmark(benchName("evp_aes256" + direction, size).c_str(), rawCiphers,
                                         std::vector<const char*>{"aes-256-cbc"}, encrypt, size);
            // Unsealing runs the two ciphers in the reverse order of sealing, aes-128-cbc first.
            const std::vector<const char*> sealOrder =
                encrypt ? std::vector<const char*>{"des-ede3-cbc", "aes-128-cbc"}
                        : std::vector<const char*>{"aes-128-cbc", "des-ede3-cbc"};
            benchmark::RegisterBenchmark(benchName("evp_3des_aes128" + direction, size).c_str(), rawCiphers,
                                         sealOrder, encrypt, size);
        }
    }
    benchmark::RegisterBenchmark("master_key_create", masterKeyCreate);
    benchmark::RegisterBenchmark("master_key_aes128", masterKeyDerive, Derivation::Aes128);
    benchmark::RegisterBenchmark("master_key_aes256", masterKeyDerive, Derivation::Aes256);
    benchmark::RegisterBenchmark("master_key_3des", masterKeyDerive, Derivation::TripleDes);
    benchmark::RegisterBenchmark("master_key_digest", masterKeyDigest);
    // Calling keyWork here computes the SHA-512 chain before any benchmark runs.
    benchmark::RegisterBenchmark("sha512_create", sha512Work, &keyWork().creation);
    benchmark::RegisterBenchmark("sha512_aes", sha512Work, &keyWork().aesDerivation);
    benchmark::RegisterBenchmark("sha512_3des", sha512Work, &keyWork().tripleDesDerivation);
    benchmark::RegisterBenchmark("sha512_digest", sha512Work, &keyWork().digest);
}

// Both benchmarks move the same number of bytes, so referenceSeconds / subjectSeconds is the
// subject's throughput over the reference's: 2 ms against 1.6 ms gives 0.80.
void printThroughputRow(const MedianCollector& medians, const std::string& row, const std::string& measure,
                        const std::string& subject, const std::string& referenceName,
                        const std::string& reference, uint32_t size, const std::string& target) {
    const double subjectSeconds = medians.secondsPerIteration(subject);
    const double referenceSeconds = medians.secondsPerIteration(reference);
    // A name with no recorded time reads 0; such a row is left out instead of printing a ratio
    // built on zero.
    if (subjectSeconds == 0 || referenceSeconds == 0)
        return;  // not run (filtered out, or failed)
    printRow(row, measure + " " + sizeName(size), throughputFigure(size, subjectSeconds), referenceName,
             throughputFigure(size, referenceSeconds),
             subjectSeconds > 0 ? referenceSeconds / subjectSeconds : 0, target);
}

// The ratio is the SHA-512 time over the operation's time: 40 µs of hashing against a 50 µs
// operation gives 0.80.
void printTimeRow(const MedianCollector& medians, const std::string& measure, const std::string& subject,
                  const std::string& reference) {
    const double subjectSeconds = medians.secondsPerIteration(subject);
    const double referenceSeconds = medians.secondsPerIteration(reference);
    if (subjectSeconds == 0 || referenceSeconds == 0)
        return;
    printRow("3", measure, timeFigure(subjectSeconds), "SHA-512 of the same bytes",
             timeFigure(referenceSeconds), subjectSeconds > 0 ? referenceSeconds / subjectSeconds : 0, "-");
}

// Prints rows 1, 2 and 3 in a fixed order after every benchmark has finished.
void printRows(const MedianCollector& medians) {
    for (const char* direction : {"encrypt", "decrypt"}) {
        const std::string suffix = std::string("_") + direction;
        for (uint32_t size : kSizes) {
            printThroughputRow(medians, "1", std::string("transport ") + direction + " (C++)",
                               benchName("transport" + suffix, size), "EVP des-ede3-cbc",
                               benchName("evp_3des" + suffix, size), size,
                               size >= 64 * kKiB ? ">=0.95" : "-");
        }
    }
    for (const char* direction : {"encrypt", "decrypt"}) {
        const std::string suffix = std::string("_") + direction;
        for (uint32_t size : kSizes) {
            printThroughputRow(medians, "2", std::string("container ") + direction + " (C++)",
                               benchName("container" + suffix, size), "EVP aes-256-cbc",
                               benchName("evp_aes256" + suffix, size), size, size >= kMiB ? ">=0.85" : "-");
        }
    }
    for (const char* direction : {"seal", "unseal"}) {
        // Seal and unseal reuse the names of the encrypting and decrypting references.
        const std::string suffix = direction == std::string("seal") ? "_encrypt" : "_decrypt";
        for (uint32_t size : kSizes) {
            printThroughputRow(medians, "2", std::string(direction) + " (C++)", benchName(direction, size),
                               "EVP des-ede3-cbc + aes-128-cbc", benchName("evp_3des_aes128" + suffix, size),
                               size, "-");
        }
    }
    const std::string repeats = " (R=" + std::to_string(keyWork().repeats) + ")";
    printTimeRow(medians, "master key creation", "master_key_create", "sha512_create");
    printTimeRow(medians, "derwlyIgb293CqvPj" + repeats, "master_key_aes128", "sha512_aes");
    // AES-128 and AES-256 derivations make the same SHA-512 work, so both compare with sha512_aes.
    printTimeRow(medians, "dezetgHlt668OdiJp" + repeats, "master_key_aes256", "sha512_aes");
    printTimeRow(medians, "deriveTripleDesKeyIv" + repeats, "master_key_3des", "sha512_3des");
    printTimeRow(medians, "digest of 1 KiB" + repeats, "master_key_digest", "sha512_digest");
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane::bench;
    RunSettings settings;
    // The program's own flags are removed first; Google Benchmark would otherwise report them as
    // unrecognised and stop.
    settings.smoke = takeFlag(argc, argv, "--smoke");
    const bool cpuTime = takeFlag(argc, argv, "--cpu-time");
    registerBenchmarks();
    MedianCollector medians(cpuTime);
    const bool succeeded = runBenchmarks(argc, argv, settings, medians);
    // Rows are printed even when a benchmark failed; the failed ones have no time and are skipped.
    printRows(medians);
    return succeeded ? 0 : 1;
}
