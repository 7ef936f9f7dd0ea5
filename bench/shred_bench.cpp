// Row 5 of the benchmark table: the shredder over a 256 MiB file, 3 passes,
// with and without a progress listener, against a plain loop of the same chunk
// size with a flush to disk per pass, against dd (64 KiB blocks, fsync) three
// times and against coreutils shred -n 3. In the full run every job starts on a
// file dropped from the page cache (which needs root); the smoke run uses a
// small file and leaves the cache alone.
//   corvane_shred_bench [--smoke] [--dir=FOLDER] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_rows.h"
#include "bench/benchmark_runner.h"
#include "crypto/file_shredder.h"
#include "platform/file_descriptor.h"

namespace corvane::bench {
namespace {

constexpr uint32_t kPasses = 3;
constexpr std::size_t kShredderChunk = 65535;
constexpr uint64_t kFullFileSize = 256ull * 1024 * 1024;
constexpr uint64_t kSmokeFileSize = 4ull * 1024 * 1024;

struct ShredSettings {
    std::string path;
    uint64_t fileSize = kFullFileSize;
    bool dropCache = true;
};

ShredSettings g_settings;

// Writes the file to overwrite, then makes sure its pages reach the disk.
bool createFile(const std::string& path, uint64_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> block(1024 * 1024, 0x5A);
    bool written = true;
    for (uint64_t done = 0; done < size && written; done += block.size())
        written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    return std::fclose(file) == 0 && written;
}

// Sends the file's pages to disk, then drops the clean pages of every file from
// the page cache, so that the next job reads what it overwrites from the disk.
bool dropFromPageCache(const std::string& path) {
    const int descriptor = platform::openForOverwrite(path.c_str());
    if (descriptor >= 0) {
        platform::flushToDisk(descriptor);
        platform::closeDescriptor(descriptor);
    }
    std::ofstream control("/proc/sys/vm/drop_caches");
    control << "3" << std::endl;
    return static_cast<bool>(control);
}

std::string shellQuoted(const std::string& text) {
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

int countingListener(void* user, int) {
    ++*static_cast<int*>(user);
    return 1;
}

bool shredderJob(bool withListener) {
    int reports = 0;
    return shredFile(g_settings.path.c_str(), kPasses, withListener ? countingListener : nullptr, &reports) ==
           0;
}

// The plain loop: the shredder's chunk size and a flush to disk per pass, nothing else.
bool plainLoopJob() {
    const int descriptor = platform::openForOverwrite(g_settings.path.c_str());
    if (descriptor < 0)
        return false;
    static unsigned char buffer[kShredderChunk];
    bool ok = true;
    for (uint32_t pass = 0; pass < kPasses && ok; ++pass) {
        std::memset(buffer, 0xF6 + pass, sizeof buffer);
        ok = platform::seekFromStart(descriptor, 0) == 0;
        for (uint64_t done = 0; done < g_settings.fileSize && ok;) {
            const std::size_t chunk =
                static_cast<std::size_t>(std::min<uint64_t>(g_settings.fileSize - done, kShredderChunk));
            ok = platform::writeBytes(descriptor, buffer, chunk) == static_cast<std::int64_t>(chunk);
            done += chunk;
        }
        ok = ok && platform::flushToDisk(descriptor);
    }
    return platform::closeDescriptor(descriptor) == 0 && ok;
}

bool ddJob() {
    const std::string command = "dd if=/dev/zero of=" + shellQuoted(g_settings.path) +
                                " bs=64k count=" + std::to_string(g_settings.fileSize / 65536) +
                                " conv=notrunc,fsync status=none";
    for (uint32_t pass = 0; pass < kPasses; ++pass) {
        if (std::system(command.c_str()) != 0)
            return false;
    }
    return true;
}

bool coreutilsShredJob() {
    return std::system(
               ("shred -n " + std::to_string(kPasses) + " " + shellQuoted(g_settings.path)).c_str()) == 0;
}

template <typename Job>
void timedJob(benchmark::State& state, Job job) {
    for (auto _ : state) {
        if (g_settings.dropCache && !dropFromPageCache(g_settings.path)) {
            state.SkipWithError("cannot drop the page cache (root needed)");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = job();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (!ok) {
            state.SkipWithError("the job failed");
            break;
        }
        state.SetIterationTime(elapsed.count());
    }
}

void registerBenchmarks() {
    auto add = [](const char* name, auto job) {
        benchmark::RegisterBenchmark(name, [job](benchmark::State& state) { timedJob(state, job); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("shredder_listener", [] { return shredderJob(true); });
    add("shredder_plain", [] { return shredderJob(false); });
    add("plain_loop", plainLoopJob);
    add("dd", ddJob);
    add("coreutils_shred", coreutilsShredJob);
}

void printRows(const MedianCollector& medians) {
    const double bytes = static_cast<double>(g_settings.fileSize) * kPasses;
    const std::string file = sizeFigure(static_cast<double>(g_settings.fileSize)) + " x3";
    const std::string loop = "plain loop, 65,535-byte writes";
    const std::string dd = "dd bs=64k conv=notrunc,fsync x3";
    auto row = [&](const std::string& measure, const char* subject, const std::string& referenceName,
                   const char* reference, const char* target) {
        const double subjectSeconds = medians.secondsPerIteration(subject);
        const double referenceSeconds = medians.secondsPerIteration(reference);
        printRow("5", measure + " " + file, throughputFigure(bytes, subjectSeconds), referenceName,
                 throughputFigure(bytes, referenceSeconds),
                 subjectSeconds > 0 ? referenceSeconds / subjectSeconds : 0, target);
    };
    row("shredder with listener", "shredder_listener", loop, "plain_loop", ">=0.95");
    row("shredder without listener", "shredder_plain", loop, "plain_loop", ">=0.95");
    row("shredder without listener", "shredder_plain", dd, "dd", ">=0.9");
    row("shredder with listener", "shredder_listener", dd, "dd", "-");
    row("shredder without listener", "shredder_plain", "shred -n 3", "coreutils_shred", "-");
    row("plain loop, 65,535-byte writes", "plain_loop", dd, "dd", "-");
}

std::string takeOption(int& argc, char** argv, const std::string& prefix) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            std::string value = argv[i] + prefix.size();
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    }
    return std::string();
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane::bench;
    RunSettings settings;
    settings.smoke = takeFlag(argc, argv, "--smoke");
    // The disk is shared and noisier than the processors: more runs per row.
    settings.repetitions = 9;
    std::string folder = takeOption(argc, argv, "--dir=");
    if (folder.empty())
        folder = std::filesystem::temp_directory_path().string();
    g_settings.path = (std::filesystem::path(folder) / "corvane-shred-bench.bin").string();
    g_settings.fileSize = settings.smoke ? kSmokeFileSize : kFullFileSize;
    g_settings.dropCache = !settings.smoke;
    if (!createFile(g_settings.path, g_settings.fileSize)) {
        std::fprintf(stderr, "cannot create %s\n", g_settings.path.c_str());
        return 1;
    }
    registerBenchmarks();
    MedianCollector medians;
    const bool succeeded = runBenchmarks(argc, argv, settings, medians);
    std::filesystem::remove(g_settings.path);
    printRows(medians);
    return succeeded ? 0 : 1;
}
