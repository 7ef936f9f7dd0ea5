/*
 * Turns any failure to read a key certificate into a one-line message on standard error followed
 * by a process exit, since a throw during static initialisation has no caller to catch it.
 */
#include "crypto/startup_certificate.h"

#include <cstdio>
#include <cstdlib>

#include "crypto/key_material.h"
#include "support/exception.h"

namespace corvane {

KeyCertificate readCertificateOrExit(const unsigned char* file, uint32_t length,
                                     const unsigned char* streamKey) {
    try {
        return KeyCertificate(file, length, streamKey);
    } catch (...) {
        // When no OSTKIT exception is available, the line reads unknown failure with code 0.
        const OSTKIT::Exception* failure = OSTKIT::currentException();
        std::fprintf(stderr,
                     "Corvane: cannot read the key certificate of the configured key set: %s (code %d)\n",
                     failure != nullptr ? failure->getMessage() : "unknown failure",
                     failure != nullptr ? failure->getCode() : 0);
        std::fflush(stderr);
        std::exit(kUnreadableCertificateExitCode);
    }
}

KeyCertificate readConfiguredCertificate() {
    return readCertificateOrExit(keys::keyCertificateFile(), keys::keyCertificateFileSize(),
                                 keys::certificateStreamKey());
}

}  // namespace corvane
