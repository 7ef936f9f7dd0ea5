// The program's entry sequence: one running instance per user, hand-over of a
// later start to it, the splash while the Java VM starts inside the
// application library, native registration, the application's start method
// and the message loop of the hidden window. Everything here runs on the
// process's main thread.
#pragma once

#include <jni.h>

#include <cstdint>

#include "platform/module_loader.h"
#include "platform/window_system.h"

namespace corvane {

// A later start asks the running instance to come forward with this message.
constexpr unsigned WM_ACTIVATE_INSTANCE = platform::window_messages::firstPrivate + 1;
constexpr unsigned activationTimeoutMs = 5000;

using GetDefaultJavaVmInitArgsFunction = jint(JNICALL*)(JavaVMInitArgs* args);
using CreateJavaVmFunction = jint(JNICALL*)(JavaVM** vm, void** env, JavaVMInitArgs* args);

// The main thread's JNI environment: null until the start method has been
// found, never changed afterwards.
extern JNIEnv* g_env;
extern platform::AllowForegroundFunction g_allowSetForegroundWindow;
extern GetDefaultJavaVmInitArgsFunction g_getDefaultJavaVmInitArgs;
extern CreateJavaVmFunction g_createJavaVm;

// The start-up sequence and the message loop; returns 0 once the loop ends.
// The arguments are not read.
int launcherMain(int argc, char** argv);

// Ends the process with launcherMain's result once its loop is over. The VM's
// threads may be inside natives at that moment, so the process ends without
// the run time's exit processing, which would tear down under them what they
// use (the process globals, libcrypto's tables).
[[noreturn]] void exitProgram(int exitCode);

// Registers the hidden window's class; returns its atom.
uint16_t registerLauncherWindowClass();

// The hidden window's procedure.
intptr_t launcherWndProc(platform::WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Calls the application's activate method through g_env.
void activateRunningApplication();

// Lets the running instance take the foreground, asks it to come forward and
// ends this process with exit code 0.
[[noreturn]] void handOverToRunningInstance(platform::WindowHandle runningInstance);

// Creates the Java VM through the application library's two invocation entry
// points with the single option "-Dqvr.module=<program path>". Ends the process
// with exit code 1 on any failure.
void startJavaVm(platform::ModuleHandle library, JavaVM** vm, JNIEnv** env);

}  // namespace corvane
