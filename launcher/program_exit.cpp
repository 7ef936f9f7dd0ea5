/*
 * Passes the launcher's exit code to an immediate process exit.
 */
#include "launcher/launcher.h"
#include "platform/process_exit.h"

namespace corvane {

void exitProgram(int exitCode) {
    platform::exitProcessImmediately(exitCode);
}

}  // namespace corvane
