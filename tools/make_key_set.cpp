// make_key_set: writes a fresh set of raw key files, drawn from OpenSSL's
// random generator, into a folder.
//
//   make_key_set [--force] <folder>
//
// The folder is created when missing. Existing key files are left alone and
// nothing is written unless --force is given. Each file is written beside its
// final name first and then renamed over it, so a failure never leaves a
// half-written key file. Exit codes: 0 done, 1 failed, 2 bad command line.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "crypto/key_material.h"

namespace {

namespace fs = std::filesystem;
namespace keys = corvane::keys;

struct KeyFile {
    const char* name;
    uint32_t size;
};

constexpr KeyFile kKeyFiles[] = {
    {"certificate-stream.key", keys::kCertificateStreamKeySize},
    {"container-table.key", keys::kContainerKeyTableSize},
    {"iv-salt.key", keys::kIvSaltSize},
    {"pepper.key", keys::kPepperSize},
    {"scrambler-a.seed", keys::kScramblerSeedASize},
    {"scrambler-b.seed", keys::kScramblerSeedBSize},
};

// Random bytes that are wiped when they go out of scope.
class SecretBytes {
  public:
    explicit SecretBytes(uint32_t size) : bytes_(size) {}
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    unsigned char* data() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::vector<unsigned char> bytes_;
};

void report(const std::string& text) {
    std::fprintf(stderr, "make_key_set: %s\n", text.c_str());
}

bool fail(const std::string& text) {
    report(text);
    return false;
}

bool writeKeyFile(const fs::path& folder, const KeyFile& file) {
    SecretBytes bytes(file.size);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        char reason[256];
        ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
        return fail(std::string("random generator failed: ") + reason);
    }

    const fs::path target = folder / file.name;
    const fs::path partial = folder / (std::string(file.name) + ".partial");
    std::error_code error;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail("cannot create " + partial.string());
        // Owner-only access before any key byte reaches the file.
        fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                        error);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (error || !out) {
            fs::remove(partial, error);
            return fail("cannot write " + partial.string());
        }
    }
    fs::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return fail("cannot rename " + partial.string() + " to " + target.string() + ": " + error.message());
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: make_key_set [--force] <folder>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool force = false;
    const char* folderArgument = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0)
            force = true;
        else if (argv[i][0] == '-' || folderArgument != nullptr)
            return usage();
        else
            folderArgument = argv[i];
    }
    if (folderArgument == nullptr)
        return usage();

    const fs::path folder(folderArgument);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        report("cannot create folder " + folder.string());
        return 1;
    }

    if (!force) {
        bool present = false;
        for (const KeyFile& file : kKeyFiles) {
            if (fs::exists(folder / file.name, error)) {
                report((folder / file.name).string() + " exists");
                present = true;
            }
        }
        if (present) {
            report("nothing written; give --force to replace the existing key files");
            return 1;
        }
    }

    for (const KeyFile& file : kKeyFiles) {
        if (!writeKeyFile(folder, file))
            return 1;
    }
    std::printf("Wrote a new key set to %s\n", folder.string().c_str());
    return 0;
}
