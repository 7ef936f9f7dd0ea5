#include "support/callback_bio.h"

#include <cstring>
#include <new>

namespace OSTKIT {
namespace {

BIO_METHOD* buildMethod() {
    BIO_METHOD* method = BIO_meth_new(callbackBioType, "CALLBACK");
    if (method == nullptr)
        return nullptr;
    if (BIO_meth_set_write(method, callbackBioWrite) != 1 ||
        BIO_meth_set_read(method, callbackBioRead) != 1 || BIO_meth_set_puts(method, callbackBioPuts) != 1 ||
        BIO_meth_set_gets(method, callbackBioGets) != 1 || BIO_meth_set_ctrl(method, callbackBioCtrl) != 1 ||
        BIO_meth_set_create(method, callbackBioCreate) != 1 ||
        BIO_meth_set_destroy(method, callbackBioDestroy) != 1) {
        BIO_meth_free(method);
        return nullptr;
    }
    return method;
}

CallbackBioState* stateOf(BIO* b) {
    if (b == nullptr || BIO_method_type(b) != callbackBioType)
        return nullptr;
    return static_cast<CallbackBioState*>(BIO_get_data(b));
}

}  // namespace

const BIO_METHOD* callbackBioMethod() {
    // Built once, on first use, and kept for the life of the process: BIOs made
    // on it may be freed by global objects during the process's exit, so the
    // record must outlive every one of them.
    static const BIO_METHOD* const method = buildMethod();
    return method;
}

void setBioWriteCallback(BIO* bio, void* user, BioWriteCallback fn) {
    CallbackBioState* state = stateOf(bio);
    if (state == nullptr)
        return;
    state->user = user;
    state->write = fn;
}

void setBioReadCallback(BIO* bio, void* user, BioReadCallback fn) {
    CallbackBioState* state = stateOf(bio);
    if (state == nullptr)
        return;
    state->user = user;
    state->read = fn;
}

int callbackBioCreate(BIO* b) {
    auto* state = new (std::nothrow) CallbackBioState{};
    if (state == nullptr)
        return 0;
    BIO_set_data(b, state);
    BIO_set_init(b, 1);
    return 1;
}

int callbackBioDestroy(BIO* b) {
    CallbackBioState* state = stateOf(b);
    if (state == nullptr)
        return 0;
    delete state;
    // Cleared so that no later destroy of the same BIO frees the state again.
    BIO_set_data(b, nullptr);
    return 1;
}

int callbackBioRead(BIO* b, char* buf, int n) {
    CallbackBioState* state = stateOf(b);
    if (state == nullptr || state->read == nullptr)
        return -1;
    return state->read(state->user, buf, n);
}

int callbackBioWrite(BIO* b, const char* buf, int n) {
    CallbackBioState* state = stateOf(b);
    if (state == nullptr || state->write == nullptr)
        return -1;
    if (n <= 0)
        return n;
    if (state->write(state->user, buf, n) != 1)
        return -1;
    return n;
}

int callbackBioPuts(BIO* b, const char* s) {
    if (s == nullptr)
        return 0;
    size_t length = std::strlen(s);
    // A text longer than one write can count is refused rather than cut short.
    if (length > 0x7fffffff)
        return -1;
    return callbackBioWrite(b, s, static_cast<int>(length));
}

int callbackBioGets(BIO*, char*, int) {
    return 0;
}

long callbackBioCtrl(BIO*, int cmd, long, void*) {
    switch (cmd) {
        case BIO_CTRL_RESET:
        case BIO_CTRL_EOF:
        case BIO_CTRL_SET:
        case BIO_CTRL_SET_CLOSE:
        case BIO_CTRL_FLUSH:
        case BIO_CTRL_DUP:
            return 1;
        default:
            return 0;
    }
}

}  // namespace OSTKIT
