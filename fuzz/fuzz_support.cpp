/*
 * Implements the shared failure helpers: fail prints a fixed prefix and the formatted message to
 * stderr and aborts, and expectFailure accepts a caught exception only when it is the thread's
 * current one and its code is on the given list.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "support/exception.h"

namespace corvane::fuzz {

void fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::fputs("fuzz target expectation failed: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    std::abort();
}

void expectFailure(const void* caught, std::initializer_list<int> codes) {
    OSTKIT::Exception* current = OSTKIT::currentException();
    if (current == nullptr || current != caught)
        fail("the caught exception is not the thread's current one");
    for (int code : codes) {
        if (current->getCode() == code)
            return;
    }
    fail("unexpected failure %d: %s", current->getCode(), current->getMessage());
}

}  // namespace corvane::fuzz
