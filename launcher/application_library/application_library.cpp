// Stand-in for the application library "Corvane.dll": exports the two JNI
// invocation entry points that the launcher resolves by name and forwards them
// to the JDK's libjvm, adding the stand-in Java application (corvane-app.jar,
// beside this library) to the class path. Extra VM options for tests may be
// given in the environment variable CORVANE_APP_VM_OPTIONS (separated by
// spaces); the program itself reads no environment.
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/module_loader.h"

namespace {

using GetDefaultArgsFunction = jint(JNICALL*)(void* args);
using CreateVmFunction = jint(JNICALL*)(JavaVM** vm, void** env, void* args);

platform::ModuleHandle javaVmLibrary() {
    static platform::ModuleHandle library = platform::loadLibrary(CORVANE_JVM_LIBRARY);
    if (library == nullptr)
        std::fprintf(stderr, "Corvane.dll: cannot load the Java VM %s\n", CORVANE_JVM_LIBRARY);
    return library;
}

template <typename Function>
Function javaVmFunction(const char* name) {
    return reinterpret_cast<Function>(platform::findFunction(javaVmLibrary(), name));
}

#ifndef CORVANE_WITHOUT_CREATE_ENTRY
// "-Djava.class.path=" and the application jar in this library's folder.
std::string applicationClassPathOption() {
    char path[4096];
    if (platform::moduleFilePathContaining(reinterpret_cast<const void*>(&applicationClassPathOption), path,
                                           sizeof path) == 0)
        return std::string();
    std::string folder(path);
    folder.erase(folder.rfind(platform::directorySeparator()) + 1);
    return "-Djava.class.path=" + folder + "corvane-app.jar";
}

std::vector<std::string> testVmOptions() {
    std::vector<std::string> options;
    const char* text = std::getenv("CORVANE_APP_VM_OPTIONS");
    std::string word;
    for (const char* c = text != nullptr ? text : "";; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty())
                options.push_back(word);
            word.clear();
            if (*c == '\0')
                break;
        } else {
            word += *c;
        }
    }
    return options;
}
#endif

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    auto forward = javaVmFunction<GetDefaultArgsFunction>("JNI_GetDefaultJavaVMInitArgs");
    return forward != nullptr ? forward(args) : JNI_ERR;
}

#ifndef CORVANE_WITHOUT_CREATE_ENTRY
extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    auto forward = javaVmFunction<CreateVmFunction>("JNI_CreateJavaVM");
    if (forward == nullptr)
        return JNI_ERR;
    const auto* given = static_cast<const JavaVMInitArgs*>(args);
    const std::string classPath = applicationClassPathOption();
    const std::vector<std::string> extra = testVmOptions();

    std::vector<JavaVMOption> options(given->options, given->options + given->nOptions);
    if (!classPath.empty())
        options.push_back(JavaVMOption{const_cast<char*>(classPath.c_str()), nullptr});
    for (const std::string& option : extra)
        options.push_back(JavaVMOption{const_cast<char*>(option.c_str()), nullptr});

    JavaVMInitArgs forwarded = *given;
    forwarded.nOptions = static_cast<jint>(options.size());
    forwarded.options = options.data();
    return forward(vm, env, &forwarded);
}
#endif
