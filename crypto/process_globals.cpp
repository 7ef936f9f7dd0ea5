// Every global object of the process, defined in this one translation unit so
// that the language's rule for a single unit (initialisation in order of
// definition) fixes their order, whatever the link order.
//
// Each is made on the heap and never destroyed, so that it outlives every
// thread that can use it: the VM's threads may still be inside natives while
// the process ends, and the exit of a Java VM that loaded the natives library
// (System.exit) runs the destructors of static objects without stopping them.
// The key material they hold goes with the process.
//
// The order:
//   1. g_keyCertificate
//   2. g_random
//   3. first pepper preparation
//   4. g_tableCipher
//   5. second pepper preparation
//   6. g_stringScrambler
//   7. g_bufferPoolMutex
//   8. third pepper preparation
//   9. g_keyPickRandom
//  10. cipher registrar
//  11. g_globalMutex
#include "crypto/cipher_table.h"
#include "crypto/key_certificate.h"
#include "crypto/key_material.h"
#include "crypto/pepper.h"
#include "crypto/random_fill.h"
#include "crypto/startup_certificate.h"
#include "crypto/string_scrambler.h"
#include "crypto/table_cipher.h"
#include "support/mutex.h"

// 1. g_keyCertificate: read from the configured key set; a set whose certificate
// cannot be read ends the process with one line on the error stream.
corvane::KeyCertificate& corvane::g_keyCertificate = *new KeyCertificate(readConfiguredCertificate());

// 2. g_random
OSTKIT::RandomSource& corvane::g_random = *new OSTKIT::RandomSource;

// 3. first pepper preparation
corvane::PepperInitializer& corvane::g_firstPepperPreparation = *new PepperInitializer;

// 4. g_tableCipher: cipher 4 ("aes-256-cbc") over the container key table.
corvane::TableCipher& corvane::g_tableCipher =
    *new TableCipher(4, keys::containerKeyTable(), keys::kContainerKeySize, keys::kContainerKeyCount);

// 5. second pepper preparation
corvane::PepperInitializer& corvane::g_secondPepperPreparation = *new PepperInitializer;

// 6. g_stringScrambler
corvane::StringScrambler& corvane::g_stringScrambler = *new StringScrambler;

// 7. g_bufferPoolMutex
OSTKIT::Mutex& OSTKIT::g_bufferPoolMutex = *new Mutex;

// 8. third pepper preparation
corvane::PepperInitializer& corvane::g_thirdPepperPreparation = *new PepperInitializer;

// 9. g_keyPickRandom
OSTKIT::RandomSource& corvane::g_keyPickRandom = *new OSTKIT::RandomSource;

// 10. cipher registrar
corvane::CipherRegistrar& corvane::g_cipherRegistrar = *new CipherRegistrar;

// 11. g_globalMutex
OSTKIT::Mutex& OSTKIT::g_globalMutex = *new Mutex;
