// The shred native of SecureTransportManager, also exported under its JNI name:
//   int shred(String path, int passes, Class<?> listenerClass, Object listener)
// overwrites the file at path (shredFile), reporting progress to the listener's
// boolean notifyPercentDone(int), which answers false to stop.
//
// Results: 0 when the job ran to its end or there was nothing to overwrite; the
// positive errno when the file cannot be opened or a write falls short (2 for a
// missing file); 4 when the listener answered false or threw (its exception then
// reaches the caller); kShredNotStarted, with nothing overwritten, when the VM
// cannot hand over what the native needs: the path's characters, or the
// listener's notifyPercentDone "(I)Z" (the VM's NoSuchMethodError then reaches
// the caller, and the listener is never called). A null path, or a listener
// without listenerClass, raises java/lang/NullPointerException; a listener that
// is no instance of listenerClass raises java/lang/IllegalArgumentException.
#pragma once

#include <jni.h>

namespace corvane {

constexpr jint kShredNotStarted = 9;

// What the progress callback needs to reach the listener, on the calling thread.
struct ShredProgressContext {
    JNIEnv* env;
    jobject listener;
    jmethodID notifyPercentDone;
};

// The shredder's progress callback: calls the listener with the percentage and
// answers its boolean (1 go on, 0 stop), or 0 when it threw, leaving its
// exception pending. user is a ShredProgressContext.
int notifyShredProgress(void* user, int percent);

}  // namespace corvane

extern "C" JNIEXPORT jint JNICALL Java_com_qovra_commons_crypt_SecureTransportManager_shred(
    JNIEnv* env, jclass javaClass, jstring path, jint passes, jclass listenerClass, jobject listener);
