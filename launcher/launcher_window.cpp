/*
 * Implements the hidden window that later starts look for. Registering its class lets a later
 * start find the window, and that start's activation message is routed into the Java application's
 * static activate method through the saved main-thread environment. The file also carries out the
 * hand-over on the later start's side. Destroying the window posts the quit message that ends the
 * main loop.
 */
#include <cstdlib>

#include "launcher/instance_title.h"
#include "launcher/java_exception_report.h"
#include "launcher/launcher.h"
#include "launcher_names.h"

namespace corvane {

uint16_t registerLauncherWindowClass() {
    return platform::registerWindowClass(launcherWindowClass, launcherWndProc);
}

intptr_t launcherWndProc(platform::WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case platform::window_messages::create:
        case platform::window_messages::command:
            return 0;
        case platform::window_messages::destroy:
            platform::postQuitMessage(0);
            return 0;
        case WM_ACTIVATE_INSTANCE:
            // Ignored until the application has been started.
            if (g_env != nullptr)
                activateRunningApplication();
            return 0;
        default:
            return platform::defaultWindowProcedure(window, message, wParam, lParam);
    }
}

void activateRunningApplication() {
    // FindClass returns a local reference, which is released once the call is done. A failed
    // lookup leaves a pending exception, and it is cleared without a report.
    jclass mainClass = g_env->FindClass(plainName(stored::APPLICATION_MAIN_CLASS));
    if (mainClass == nullptr) {
        clearJavaException(g_env);
        return;
    }
    const char* signature = plainName(stored::NO_ARGUMENTS_VOID_SIGNATURE);
    jmethodID activate =
        g_env->GetStaticMethodID(mainClass, plainName(stored::ACTIVATE_APPLICATION_METHOD), signature);
    if (activate != nullptr) {
        g_env->CallStaticVoidMethod(mainClass, activate);
        describeAndClearJavaException(g_env);
    } else {
        clearJavaException(g_env);
    }
    g_env->DeleteLocalRef(mainClass);
}

void handOverToRunningInstance(platform::WindowHandle runningInstance) {
    unsigned long processId = 0;
    const unsigned long threadId = platform::windowThreadProcessId(runningInstance, &processId);
    // A zero thread id or process id means the window has gone; the process still exits with 0 and
    // sends nothing.
    if (threadId != 0 && processId != 0) {
        g_allowSetForegroundWindow = reinterpret_cast<platform::AllowForegroundFunction>(
            platform::findWindowSystemFunction("user32", "AllowSetForegroundWindow"));
        if (g_allowSetForegroundWindow != nullptr) {
            g_allowSetForegroundWindow(processId);
            // Foreground rights are granted first so that the running instance may bring itself
            // forward. The send gives up after activationTimeoutMs.
            platform::sendMessageWithTimeout(runningInstance, WM_ACTIVATE_INSTANCE, 0, 0, activationTimeoutMs,
                                             true, nullptr);
        }
    }
    std::exit(0);
}

}  // namespace corvane
