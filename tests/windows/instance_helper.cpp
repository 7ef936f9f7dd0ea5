// Two starts of the program, for the hand-over between processes under Wine
// (run_wine_tests.sh): the launcher's own window class, instance title, window
// procedure and hand-over, with a recording JNI environment in place of the VM.
//
//   instance_helper first <report> [loading] [unresponsive <ms>]
//       the running instance: creates the hidden window, writes "ready" to the
//       report, serves messages until its window is closed, then writes the
//       JNI calls that hand-overs caused. "loading": the application has not
//       started (no JNI environment yet); "unresponsive": takes no message for
//       the given time first.
//   instance_helper second
//       a later start: hands over to the running instance and ends with exit
//       code 0; exit code 2 when no running instance is found.
//   instance_helper close
//       asks the running instance's window to close; exit code 0 when it answered.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "fake_jni.h"
#include "launcher/instance_title.h"
#include "launcher/launcher.h"

namespace {

platform::WindowHandle runningInstance() {
    char title[512];
    corvane::buildInstanceTitle(title, sizeof title);
    return platform::findWindow(corvane::launcherWindowClass, title);
}

int first(const char* reportPath, bool loading, int unresponsiveMs) {
    std::ofstream report(reportPath, std::ios::binary);
    corvane::registerLauncherWindowClass();
    char title[512];
    corvane::buildInstanceTitle(title, sizeof title);
    if (platform::createHiddenWindow(corvane::launcherWindowClass, title) == nullptr) {
        report << "no window" << std::endl;
        return 1;
    }
    corvane::testing::FakeJni jni;
    jni.classes = {"com/qovra/app/ApplicationMain"};
    jni.staticMethods = {"com/qovra/app/ApplicationMain.activateApplication"};
    if (!loading)
        corvane::g_env = jni.env();
    report << "ready" << std::endl;
    if (unresponsiveMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(unresponsiveMs));

    platform::Message message;
    while (platform::getMessage(&message)) {
        platform::translateMessage(message);
        platform::dispatchMessage(message);
    }
    for (const std::string& call : jni.calls)
        report << "jni: " << call << "\n";
    report << "loop ended with " << message.wParam << std::endl;
    return 0;
}

int second() {
    // The start-up sequence up to the hand-over.
    corvane::registerLauncherWindowClass();
    if (platform::WindowHandle running = runningInstance())
        corvane::handOverToRunningInstance(running);
    return 2;
}

int close() {
    platform::WindowHandle running = runningInstance();
    if (running == nullptr)
        return 2;
    return platform::sendMessageWithTimeout(running, platform::window_messages::close, 0, 0, 30000, false,
                                            nullptr) == platform::SendOutcome::answered
               ? 0
               : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "first" && argc > 2) {
        bool loading = false;
        int unresponsiveMs = 0;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "loading") == 0)
                loading = true;
            else if (std::strcmp(argv[i], "unresponsive") == 0 && i + 1 < argc)
                unresponsiveMs = std::atoi(argv[++i]);
        }
        return first(argv[2], loading, unresponsiveMs);
    }
    if (mode == "second")
        return second();
    if (mode == "close")
        return close();
    return 64;
}
