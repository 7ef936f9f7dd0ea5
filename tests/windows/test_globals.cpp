// The process globals that the code linked here uses, which the program
// defines in translation units not linked here: the support library's two
// mutexes (crypto/process_globals.cpp) and the launcher's globals
// (launcher/launcher_main.cpp).
#include "launcher/launcher.h"
#include "support/mutex.h"

namespace OSTKIT {

Mutex& g_bufferPoolMutex = *new Mutex;
Mutex& g_globalMutex = *new Mutex;

}  // namespace OSTKIT

namespace corvane {

JNIEnv* g_env = nullptr;
platform::AllowForegroundFunction g_allowSetForegroundWindow = nullptr;
GetDefaultJavaVmInitArgsFunction g_getDefaultJavaVmInitArgs = nullptr;
CreateJavaVmFunction g_createJavaVm = nullptr;

}  // namespace corvane
