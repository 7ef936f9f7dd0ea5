// A JNI environment that records the calls the launcher makes, for tests that
// run without a Java VM. Classes are named by their pointers' text.
#pragma once

#include <jni.h>

#include <cstdarg>
#include <cstring>
#include <deque>

#include <set>
#include <string>
#include <vector>

namespace corvane::testing {

class FakeJni {
  public:
    FakeJni();
    FakeJni(const FakeJni&) = delete;
    FakeJni& operator=(const FakeJni&) = delete;
    JNIEnv* env() { return &bound_.env; }

    // Classes that FindClass finds (all others leave NoClassDefFoundError pending).
    std::set<std::string> classes;
    // "Class.method" pairs that GetStaticMethodID finds.
    std::set<std::string> staticMethods;
    // Static methods that leave an exception pending when called.
    std::set<std::string> throwingMethods;
    // Classes whose RegisterNatives fails (leaving an error pending).
    std::set<std::string> refusingRegistration;

    std::vector<std::string> calls;  // "FindClass X", "Call X.m", "RegisterNatives X n", ...
    // Every entry handed to RegisterNatives, refused or not: "Class.name signature",
    // with " (no function)" appended when its function pointer is null.
    std::vector<std::string> registeredEntries;
    bool exceptionPending = false;
    int exceptionsDescribed = 0;
    int exceptionsCleared = 0;
    // Set when a JNI call other than those allowed with a pending exception came while one was pending.
    bool calledWithPendingException = false;

    struct Bound {
        JNIEnv env;
        FakeJni* owner;
    };

  private:
    JNINativeInterface_ table_;
    Bound bound_;
};

namespace fake_jni_detail {

// Class references and method ids are pointers to stored names.
inline std::deque<std::string> g_names;

inline FakeJni* self(JNIEnv* env) {
    return reinterpret_cast<FakeJni::Bound*>(env)->owner;
}

inline const char* keep(const std::string& name) {
    g_names.push_back(name);
    return g_names.back().c_str();
}

inline void guard(FakeJni* fake) {
    if (fake->exceptionPending)
        fake->calledWithPendingException = true;
}

inline jclass JNICALL findClass(JNIEnv* env, const char* name) {
    FakeJni* fake = self(env);
    guard(fake);
    fake->calls.push_back(std::string("FindClass ") + name);
    if (fake->classes.count(name) == 0) {
        fake->exceptionPending = true;
        return nullptr;
    }
    return reinterpret_cast<jclass>(const_cast<char*>(keep(name)));
}

inline jmethodID JNICALL getStaticMethodId(JNIEnv* env, jclass javaClass, const char* name, const char*) {
    FakeJni* fake = self(env);
    guard(fake);
    const std::string method = std::string(reinterpret_cast<const char*>(javaClass)) + "." + name;
    fake->calls.push_back("GetStaticMethodID " + method);
    if (fake->staticMethods.count(method) == 0) {
        fake->exceptionPending = true;
        return nullptr;
    }
    return reinterpret_cast<jmethodID>(const_cast<char*>(keep(method)));
}

inline void JNICALL callStaticVoidMethodV(JNIEnv* env, jclass, jmethodID method, va_list) {
    FakeJni* fake = self(env);
    guard(fake);
    const std::string name = reinterpret_cast<const char*>(method);
    fake->calls.push_back("Call " + name);
    if (fake->throwingMethods.count(name) != 0)
        fake->exceptionPending = true;
}

inline void JNICALL deleteLocalRef(JNIEnv* env, jobject object) {
    // Allowed with an exception pending.
    self(env)->calls.push_back(std::string("DeleteLocalRef ") + reinterpret_cast<const char*>(object));
}

inline jint JNICALL registerNatives(JNIEnv* env, jclass javaClass, const JNINativeMethod* methods,
                                    jint count) {
    FakeJni* fake = self(env);
    guard(fake);
    const std::string name = reinterpret_cast<const char*>(javaClass);
    fake->calls.push_back("RegisterNatives " + name + " " + std::to_string(count));
    for (jint i = 0; i < count; ++i)
        fake->registeredEntries.push_back(name + "." + methods[i].name + " " + methods[i].signature +
                                          (methods[i].fnPtr == nullptr ? " (no function)" : ""));
    if (fake->refusingRegistration.count(name) != 0) {
        fake->exceptionPending = true;
        return -1;
    }
    return 0;
}

inline jboolean JNICALL exceptionCheck(JNIEnv* env) {
    return self(env)->exceptionPending ? JNI_TRUE : JNI_FALSE;
}

inline jthrowable JNICALL exceptionOccurred(JNIEnv* env) {
    return self(env)->exceptionPending ? reinterpret_cast<jthrowable>(&g_names) : nullptr;
}

inline void JNICALL exceptionDescribe(JNIEnv* env) {
    FakeJni* fake = self(env);
    ++fake->exceptionsDescribed;
    fake->exceptionPending = false;  // as the VM does: describing clears
}

inline void JNICALL exceptionClear(JNIEnv* env) {
    FakeJni* fake = self(env);
    if (fake->exceptionPending)
        ++fake->exceptionsCleared;
    fake->exceptionPending = false;
}

}  // namespace fake_jni_detail

inline FakeJni::FakeJni() {
    using namespace fake_jni_detail;
    std::memset(&table_, 0, sizeof table_);
    table_.FindClass = findClass;
    table_.GetStaticMethodID = getStaticMethodId;
    table_.CallStaticVoidMethodV = callStaticVoidMethodV;
    table_.DeleteLocalRef = deleteLocalRef;
    table_.RegisterNatives = registerNatives;
    table_.ExceptionCheck = exceptionCheck;
    table_.ExceptionOccurred = exceptionOccurred;
    table_.ExceptionDescribe = exceptionDescribe;
    table_.ExceptionClear = exceptionClear;
    bound_.env.functions = &table_;
    bound_.owner = this;
}

}  // namespace corvane::testing
