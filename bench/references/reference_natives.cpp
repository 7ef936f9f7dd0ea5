// The natives of corvane.bench.References: plain-C references that the Java
// harness times side by side with the natives under test, each timed here so
// that no call into Java counts against it.
#include <jni.h>

#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "bench/evp_reference.h"
#include "bench/references/sqlite_reference.h"

namespace {

using corvane::bench::EvpCipherPass;

// Copies the Java string's modified UTF-8 bytes into a std::string and releases the JNI buffer;
// when the JVM cannot supply the characters it returns an empty string, with the JVM's own
// exception left pending.
std::string javaText(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr)
        return std::string();
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

// Raises IllegalStateException in the calling thread; the native still has to return, and Java
// sees the exception instead of the return value. If the class cannot be found, FindClass's own
// error stays pending instead.
void throwIllegalState(JNIEnv* env, const char* message) {
    jclass type = env->FindClass("java/lang/IllegalStateException");
    if (type != nullptr)
        env->ThrowNew(type, message);
}

// Truncates toward zero: 0.25 s gives 250000000, 1.9e-9 s gives 1.
jlong nanos(double seconds) {
    return static_cast<jlong>(seconds * 1e9);
}

}  // namespace

// Nanoseconds for passes raw cipher passes over size bytes.
extern "C" JNIEXPORT jlong JNICALL Java_corvane_bench_References_cipherNanos(JNIEnv* env, jclass,
                                                                             jstring cipherName,
                                                                             jboolean encrypt, jint size,
                                                                             jint passes) {
    try {
        EvpCipherPass pass(javaText(env, cipherName).c_str(), encrypt == JNI_TRUE);
        // The cipher and both buffers are set up before the clock starts, so only the passes are
        // timed; passes of zero or less leave the loop empty and return about zero.
        std::vector<unsigned char> in(static_cast<std::size_t>(size), 0x5A);
        std::vector<unsigned char> out(in.size());
        const auto start = std::chrono::steady_clock::now();
        for (jint i = 0; i < passes; ++i)
            pass.run(in.data(), out.data(), in.size());
        return nanos(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } catch (const std::exception& failure) {
        throwIllegalState(env, failure.what());
        return 0;
    }
}

// {insert nanoseconds, select nanoseconds} of the plain-C workload.
extern "C" JNIEXPORT jlongArray JNICALL Java_corvane_bench_References_sqliteWorkloadNanos(JNIEnv* env, jclass,
                                                                                          jstring path,
                                                                                          jint rows) {
    try {
        const corvane::bench::WorkloadTimes times =
            corvane::bench::runSqliteWorkload(javaText(env, path), rows);
        // Element 0 holds the insert time and element 1 the select time.
        const jlong result[2] = {nanos(times.insertSeconds), nanos(times.selectSeconds)};
        jlongArray array = env->NewLongArray(2);
        // On null, NewLongArray has left an OutOfMemoryError pending and null goes back to Java.
        if (array != nullptr)
            env->SetLongArrayRegion(array, 0, 2, result);
        return array;
    } catch (const std::exception& failure) {
        throwIllegalState(env, failure.what());
        return nullptr;
    }
}

// Nanoseconds for passes plain-C blob reads or writes of size bytes.
extern "C" JNIEXPORT jlong JNICALL Java_corvane_bench_References_blobNanos(JNIEnv* env, jclass, jstring path,
                                                                           jboolean write, jint size,
                                                                           jint passes) {
    try {
        return nanos(corvane::bench::timeBlobTransfers(javaText(env, path), write == JNI_TRUE, size, passes));
    } catch (const std::exception& failure) {
        throwIllegalState(env, failure.what());
        return 0;
    }
}
