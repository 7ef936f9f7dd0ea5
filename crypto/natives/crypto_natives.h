// The eleven native methods of the Java class NativeCrypto: master keys, random
// bytes, keyed digests, key and IV derivations, encrypted containers and an
// in-place keystream. The second argument (the Java class) is never used.
//
// Arguments: a key handle must name a live key (master_key_handle.h; 0 raises
// java/lang/NullPointerException, except in keyDestroy, which ignores it);
// arrays marked optional may be null, and null and empty act alike (absent);
// every other array must not be null (java/lang/NullPointerException naming it).
// Failures of the program raise java/lang/RuntimeException with their message,
// except in keyDecrypt, which answers them with null alone.
#pragma once

#include <jni.h>

namespace corvane {

// A new master key from secret and the optional salt (absent: the pepper). -1
// when the VM cannot hand over the arrays' bytes (its error pending); 0 when the
// key cannot be allocated.
jlong JNICALL keyCreate(JNIEnv* env, jclass, jbyteArray secret, jbyteArray salt);
// Deletes the key, overwriting its fields; handle 0 is ignored.
void JNICALL keyDestroy(JNIEnv* env, jclass, jlong key);
// Seeds the random pool with the optional seed (absent: the clocks) and fills
// all of out. The key is not consulted.
void JNICALL randomBytes(JNIEnv* env, jclass, jlong key, jbyteArray seed, jbyteArray out);
// Fills all of out with the keyed digest of data under the optional salt.
void JNICALL keyDigest(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt, jbyteArray out);
// Whether expected equals the keyed digest of its own length.
jboolean JNICALL keyVerifyDigest(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt,
                                 jbyteArray expected);
// Key and IV pairs, from the optional data: 16 + 16, 32 + 16 and 24 + 8 bytes at
// the start of keyOut and ivOut; keyDeriveTripleDes first reads ivOut's first 4
// bytes. Shorter arrays raise java/lang/ArrayIndexOutOfBoundsException and
// nothing is written.
void JNICALL keyDeriveAes128(JNIEnv* env, jclass, jlong key, jbyteArray keyOut, jbyteArray data,
                             jbyteArray ivOut);
void JNICALL keyDeriveAes256(JNIEnv* env, jclass, jlong key, jbyteArray keyOut, jbyteArray data,
                             jbyteArray ivOut);
void JNICALL keyDeriveTripleDes(JNIEnv* env, jclass, jlong key, jbyteArray keyOut, jbyteArray data,
                                jbyteArray ivOut);
// A new array holding the encrypted container of data; the optional salt is the
// IV source (absent: the key's nonce). Null after a failure.
jbyteArray JNICALL keyEncrypt(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt);
// A new array holding the plaintext of the container in data; null, with no
// exception, when data is no container or cannot be decrypted.
jbyteArray JNICALL keyDecrypt(JNIEnv* env, jclass, jlong key, jbyteArray data, jbyteArray salt);
// Adds (encrypt true) or subtracts the keystream of counter to or from data in place.
void JNICALL keyApplyKeystream(JNIEnv* env, jclass, jlong key, jbyteArray data, jlong counter,
                               jboolean encrypt);

// Registers the eleven natives with NativeCrypto in one call and returns
// RegisterNatives' result; a failure's VM error is described on the standard
// error stream and cleared. The class missing: "Unable to find class ..." on the
// standard error stream, and the process aborts.
// Main thread only, once.
jint registerCryptoNatives(JNIEnv* env);

}  // namespace corvane
