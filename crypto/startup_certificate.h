// Reading the key certificate while the process's global objects are built, before
// the entry function runs, where no handler could catch a failure.
#pragma once

#include <cstdint>

#include "crypto/key_certificate.h"

namespace corvane {

// The exit code of a process whose key certificate cannot be read at start-up.
constexpr int kUnreadableCertificateExitCode = 2;

// Reads a certificate file with the given 48-byte stream key. When that fails, writes
// one line naming the failure to the standard error stream and ends the process
// with kUnreadableCertificateExitCode.
KeyCertificate readCertificateOrExit(const unsigned char* file, uint32_t length,
                                     const unsigned char* streamKey);

// The configured key set's certificate, read as readCertificateOrExit does.
KeyCertificate readConfiguredCertificate();

}  // namespace corvane
