// The start-up read of the key certificate: a certificate that cannot be read
// ends the process with one line on the error stream, never an uncaught exception.
#include <gtest/gtest.h>

#include "certificate_test_support.h"
#include "crypto/key_certificate.h"
#include "crypto/startup_certificate.h"

namespace {

using certificate_test::Bytes;
using certificate_test::CertificateFile;

// The certificate is built as magic, a name record "start" and an end marker, then shifted under
// the test stream key; readCertificateOrExit must hand it back with that name.
TEST(StartupCertificate, ReadableCertificateIsReturned) {
    const Bytes key = certificate_test::testStreamKey();
    const Bytes file = CertificateFile().magic().name("start").end().shifted(key);
    corvane::KeyCertificate c =
        corvane::readCertificateOrExit(file.data(), static_cast<uint32_t>(file.size()), key.data());
    EXPECT_STREQ(c.name(), "start");
}

// One input has other bytes where the magic belongs, the other has magic and name but no end. Each
// must end the child with kUnreadableCertificateExitCode and exactly one anchored error line
// carrying the reader's message and code.
TEST(StartupCertificateDeathTest, UnreadableCertificateEndsTheProcess) {
    const Bytes key = certificate_test::testStreamKey();
    const Bytes wrongMagic = CertificateFile().raw(certificate_test::bytesOf("NOTCERT")).end().shifted(key);
    const Bytes truncated = CertificateFile().magic().name("cut").shifted(key);
    EXPECT_EXIT(corvane::readCertificateOrExit(wrongMagic.data(), static_cast<uint32_t>(wrongMagic.size()),
                                               key.data()),
                ::testing::ExitedWithCode(corvane::kUnreadableCertificateExitCode),
                "^Corvane: cannot read the key certificate of the configured key set: Invalid magic "
                "\\(code -123\\)\n$");
    EXPECT_EXIT(
        corvane::readCertificateOrExit(truncated.data(), static_cast<uint32_t>(truncated.size()), key.data()),
        ::testing::ExitedWithCode(corvane::kUnreadableCertificateExitCode),
        "^Corvane: cannot read the key certificate of the configured key set: EOF \\(code 0\\)\n$");
}

// Only checks that the process-wide certificate holds at least one entry and a table.
TEST(StartupCertificate, GlobalCertificateCarriesMessages) {
    EXPECT_GT(corvane::g_keyCertificate.count(), 0u);
    EXPECT_NE(corvane::g_keyCertificate.table(), nullptr);
}

}  // namespace
