// The support library's two global mutexes, which the program defines with
// the other process globals (crypto/process_globals.cpp, not linked here).
#include "support/mutex.h"

namespace OSTKIT {

Mutex g_bufferPoolMutex;
Mutex g_globalMutex;

}  // namespace OSTKIT
