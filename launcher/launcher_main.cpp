#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/instance_title.h"
#include "launcher/java_exception_report.h"
#include "launcher/launcher.h"
#include "launcher/native_registration.h"
#include "launcher/splash_window.h"
#include "launcher_names.h"
#include "resources/resource_ids.h"

namespace corvane {

JNIEnv* g_env = nullptr;
platform::AllowForegroundFunction g_allowSetForegroundWindow = nullptr;
GetDefaultJavaVmInitArgsFunction g_getDefaultJavaVmInitArgs = nullptr;
CreateJavaVmFunction g_createJavaVm = nullptr;

namespace {

constexpr const char* applicationLibraryName = "Corvane.dll";

// The application library's full path: the program's own folder followed by
// its name. Aborts when the program's path has no folder part or the result
// does not fit (loading a cut path could load a different file).
void buildApplicationLibraryPath(char* path, std::size_t capacity) {
    platform::programFilePath(path, capacity);
    char* lastSeparator = std::strrchr(path, platform::directorySeparator());
    if (lastSeparator == nullptr)
        std::abort();
    lastSeparator[1] = '\0';
    const std::size_t folderLength = std::strlen(path);
    if (folderLength + std::strlen(applicationLibraryName) + 1 > capacity)
        std::abort();
    std::strcpy(path + folderLength, applicationLibraryName);
}

// Tells the user, in one line, that this instance runs without a window that
// later starts can find, so each of them runs on its own.
void reportUnfindableInstance(const char* reason) {
    std::fprintf(stderr,
                 "Corvane: later starts will not find this instance and will each run on their own (%s)\n",
                 reason);
    std::fflush(stderr);
}

// Finding a running instance and creating this instance's window are one step
// per user: the window system refuses a second live window with the same class
// and title, so of several starts at the same moment exactly one creates its
// window, and each of the others finds that window and hands over (the process
// ends there). A window that disappears between a refusal and the next search
// makes another round; when the window system cannot make windows findable or
// refuses for another reason, the start goes on without a findable window, and
// says why when the window system can tell.
void findRunningInstanceOrCreateWindow(const char* title) {
    char reason[1024];
    if (!platform::windowsFindable(reason, sizeof reason)) {
        reportUnfindableInstance(reason);
        return;
    }
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        if (platform::WindowHandle running = platform::findWindow(launcherWindowClass, title))
            handOverToRunningInstance(running);
        if (platform::createHiddenWindow(launcherWindowClass, title) != nullptr)
            return;
    }
    if (!platform::windowCreationProblem(reason, sizeof reason))
        std::snprintf(reason, sizeof reason, "its window could not be created");
    reportUnfindableInstance(reason);
}

}  // namespace

int launcherMain(int, char**) {
    registerLauncherWindowClass();

    char title[512];
    buildInstanceTitle(title, sizeof title);
    findRunningInstanceOrCreateWindow(title);

    char libraryPath[512];
    buildApplicationLibraryPath(libraryPath, sizeof libraryPath);

    auto* splash = new SplashWindow(nullptr, platform::programModule(), CORVANE_SPLASH_BITMAP);
    splash->showCentered();

    platform::ModuleHandle library = platform::loadLibrary(libraryPath);
    if (library == nullptr)
        std::abort();

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    startJavaVm(library, &vm, &env);

    registerAllNatives(env);

    const char* mainClassName = plainName(stored::APPLICATION_MAIN_CLASS);
    jclass mainClass = env->FindClass(mainClassName);
    if (mainClass == nullptr) {
        std::fprintf(stderr, "Unable to find class %s\n", mainClassName);
        std::abort();
    }
    const char* signature = plainName(stored::NO_ARGUMENTS_VOID_SIGNATURE);
    const char* startName = plainName(stored::START_APPLICATION_METHOD);
    jmethodID start = env->GetStaticMethodID(mainClass, startName, signature);
    if (start == nullptr) {
        std::fprintf(stderr, "Unable to find method %s\n", startName);
        std::abort();
    }

    g_env = env;
    env->CallStaticVoidMethod(mainClass, start);
    describeAndClearJavaException(env);

    splash->close();
    delete splash;

    platform::Message message;
    while (platform::getMessage(&message)) {
        platform::translateMessage(message);
        platform::dispatchMessage(message);
    }
    return 0;
}

}  // namespace corvane
