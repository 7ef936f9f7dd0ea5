// Runs f and returns the exception pointer of class E that it threw, or null
// when it threw nothing. Exceptions of the family are thrown by pointer.
#pragma once

#include "support/exception.h"

namespace corvane::testing {

template <typename E = OSTKIT::Exception, typename F>
E* thrownBy(F&& f) {
    try {
        f();
    } catch (E* e) {
        return e;
    }
    return nullptr;
}

}  // namespace corvane::testing
