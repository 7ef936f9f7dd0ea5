// The "CALLBACK" BIO: an OpenSSL source/sink BIO that stores nothing and hands
// every write and every read to a function installed by the BIO's owner. It ends
// the cipher chains: the write side passes a cipher's output on to a Writer, the
// read side fetches a cipher's input from a Reader.
//
// Callbacks run inside OpenSSL calls and must not let an exception escape: catch
// it, answer failure, and rethrow once the OpenSSL call has returned.
#pragma once

#include <openssl/bio.h>

namespace OSTKIT {

// BIO_TYPE_SOURCE_SINK plus 106.
constexpr int callbackBioType = 0x46a;

// Takes all n bytes (n >= 1); returns exactly 1 on success, anything else is failure.
using BioWriteCallback = int (*)(void* user, const char* buf, int n);
// Puts up to n bytes into buf and returns how many; 0 or below means no data came.
using BioReadCallback = int (*)(void* user, char* buf, int n);

// The private record of one CALLBACK BIO, held from creation to destruction.
// One user slot serves both callbacks.
struct CallbackBioState {
    void* user;
    BioWriteCallback write;
    BioReadCallback read;
};

// The method to pass to BIO_new; one record for the whole process. Null only when
// OpenSSL could not allocate it.
const BIO_METHOD* callbackBioMethod();

// Install a callback and the user pointer that both callbacks receive. Nothing
// happens for a null BIO or one that is not a CALLBACK BIO with a state.
void setBioWriteCallback(BIO* bio, void* user, BioWriteCallback fn);
void setBioReadCallback(BIO* bio, void* user, BioReadCallback fn);

// The method's functions; OpenSSL calls them through the method record. They
// never set retry flags: a read below 1 is the end, a write of -1 a hard failure.
int callbackBioCreate(BIO* b);
// 0 for a null BIO or one without state; otherwise frees the state and answers 1.
int callbackBioDestroy(BIO* b);
// -1 without a read callback; otherwise the callback's result, unchanged.
int callbackBioRead(BIO* b, char* buf, int n);
// -1 without a write callback; n for n <= 0; -1 unless the callback answers 1; else n.
int callbackBioWrite(BIO* b, const char* buf, int n);
// Writes the string's text through callbackBioWrite and answers its result; 0 for a null string.
int callbackBioPuts(BIO* b, const char* s);
// Fills nothing and answers 0: the BIO produces no lines.
int callbackBioGets(BIO* b, char* buf, int n);
// 1 for reset, eof, set, set-close, flush and dup; 0 for every other command.
long callbackBioCtrl(BIO* b, int cmd, long num, void* ptr);

}  // namespace OSTKIT
