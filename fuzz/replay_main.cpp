// Runs a fuzz target outside libFuzzer: over its seeds, then over every input
// file named on the command line (a folder stands for the files in it). Any
// failure aborts, as under the fuzzer; files whose names start with a dot are
// passed over. With --write-seeds <folder> it writes the
// seeds there as files instead, to start a corpus.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;
using corvane::fuzz::Bytes;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        corvane::fuzz::fail("cannot read %s", path.c_str());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void runOne(const Bytes& input) {
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

int writeSeeds(const fs::path& folder) {
    fs::create_directories(folder);
    const std::vector<Bytes> seeds = corvane::fuzz::seeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seeds[i].data()),
                  static_cast<std::streamsize>(seeds[i].size()));
        if (!out)
            corvane::fuzz::fail("cannot write a seed into %s", folder.c_str());
    }
    std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-seeds")
        return writeSeeds(argv[2]);

    const std::vector<Bytes> seeds = corvane::fuzz::seeds();
    for (const Bytes& seed : seeds)
        runOne(seed);

    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::directory_iterator(path)) {
                // Dot files (.gitkeep) hold no input.
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    files.push_back(entry.path());
            }
        } else {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::printf("replaying %s\n", file.filename().c_str());
        runOne(readFile(file));
    }
    std::printf("%zu seeds and %zu kept inputs passed\n", seeds.size(), files.size());
    return 0;
}
