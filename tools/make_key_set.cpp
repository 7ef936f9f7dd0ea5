// make_key_set: writes a fresh set of raw key files, drawn from OpenSSL's
// random generator, into a folder, and a fresh key certificate file for that
// set (certificate.bin: 1000 keys of 24 bytes and a 256-byte master block,
// shifted by the set's new certificate stream key).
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

#include "crypto/key_certificate.h"
#include "crypto/key_material.h"
#include "support/exception.h"
#include "support/writer.h"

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

constexpr char kCertificateFileName[] = "certificate.bin";
constexpr char kCertificateName[] = "Corvane key certificate";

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

// Collects what is written to it; wiped when it goes out of scope.
class SecretWriter : public OSTKIT::Writer {
  public:
    SecretWriter() = default;
    ~SecretWriter() override { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    void writeByte(int b) override { bytes_.push_back(static_cast<unsigned char>(b)); }
    void write(const unsigned char* buf, uint32_t n) override { bytes_.insert(bytes_.end(), buf, buf + n); }
    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::vector<unsigned char> bytes_;
};

bool writeFile(const fs::path& folder, const char* name, const unsigned char* data, std::size_t size);

bool writeKeyFile(const fs::path& folder, const KeyFile& file, SecretBytes& bytes) {
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        char reason[256];
        ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
        return fail(std::string("random generator failed: ") + reason);
    }
    return writeFile(folder, file.name, bytes.data(), bytes.size());
}

// The set's key certificate, written with the set's own certificate stream key.
bool writeCertificateFile(const fs::path& folder, const unsigned char* streamKey) {
    SecretWriter file;
    try {
        corvane::KeyCertificate description(kCertificateName, streamKey);
        description.write(&file);
    } catch (...) {
        const OSTKIT::Exception* failure = OSTKIT::currentException();
        return fail(std::string("cannot make the key certificate: ") +
                    (failure != nullptr ? failure->getMessage() : "unknown failure"));
    }
    return writeFile(folder, kCertificateFileName, file.data(), file.size());
}

bool writeFile(const fs::path& folder, const char* name, const unsigned char* data, std::size_t size) {
    const fs::path target = folder / name;
    const fs::path partial = folder / (std::string(name) + ".partial");
    std::error_code error;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail("cannot create " + partial.string());
        // Owner-only access before any key byte reaches the file.
        fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                        error);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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
        if (fs::exists(folder / kCertificateFileName, error)) {
            report((folder / kCertificateFileName).string() + " exists");
            present = true;
        }
        if (present) {
            report("nothing written; give --force to replace the existing key files");
            return 1;
        }
    }

    SecretBytes streamKey(keys::kCertificateStreamKeySize);
    for (const KeyFile& file : kKeyFiles) {
        SecretBytes bytes(file.size);
        if (!writeKeyFile(folder, file, bytes))
            return 1;
        if (std::strcmp(file.name, "certificate-stream.key") == 0)
            std::memcpy(streamKey.data(), bytes.data(), streamKey.size());
    }
    if (!writeCertificateFile(folder, streamKey.data()))
        return 1;
    std::printf("Wrote a new key set to %s\n", folder.string().c_str());
    return 0;
}
