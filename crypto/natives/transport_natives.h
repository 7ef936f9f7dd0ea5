// The four native methods of the Java class SecureTransportManager: transport
// messages under the process's key certificate, the process id, and shredding a
// file with progress reports (shred_native.h). The second argument (the Java
// class) is never used.
#pragma once

#include <jni.h>

namespace corvane {

// The common body of transportEncrypt and transportDecrypt: a new array holding
// the transport message of data, or the plaintext of the message in data. data
// must not be null (java/lang/NullPointerException); extra may be null, and null
// and empty act alike. A failure of the program raises java/lang/RuntimeException
// with its message and returns null.
jbyteArray transportCrypt(JNIEnv* env, jclass, jbyteArray data, jbyteArray extra, bool encrypt);

jbyteArray JNICALL transportEncrypt(JNIEnv* env, jclass, jbyteArray data, jbyteArray extra);
jbyteArray JNICALL transportDecrypt(JNIEnv* env, jclass, jbyteArray message, jbyteArray extra);
jint JNICALL transportProcessId(JNIEnv* env, jclass);

// Registers the four natives with SecureTransportManager in one call and returns
// RegisterNatives' result; a failure's VM error is described on the standard
// error stream and cleared. The class missing: "Unable to find class ..." on the
// standard error stream, and the process aborts.
// Main thread only, once.
jint registerTransportNatives(JNIEnv* env);

}  // namespace corvane
