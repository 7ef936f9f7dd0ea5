// Fixed tables in which a registering function collects a Java class's native
// methods, so that the class receives them all with one RegisterNatives call.
#pragma once

#include <jni.h>

#include <array>
#include <cstddef>

namespace corvane {

// The entries point at the caller's name and signature texts; the table copies no text.
class NativeMethodTable {
  public:
    NativeMethodTable(const NativeMethodTable&) = delete;
    NativeMethodTable& operator=(const NativeMethodTable&) = delete;

    // The entries filled so far, from the first entry up to the cursor.
    const JNINativeMethod* entries() const { return entries_; }
    int count() const { return static_cast<int>(cursor_ - entries_); }
    std::size_t capacity() const { return capacity_; }

    // Sets the cursor back to the first entry, so that the next class's entries overwrite these.
    void rewind() { cursor_ = entries_; }

  protected:
    NativeMethodTable(JNINativeMethod* entries, std::size_t capacity)
        : entries_(entries), capacity_(capacity), cursor_(entries) {}
    ~NativeMethodTable() = default;

  private:
    friend void addNativeMethod(JNIEnv* env, jclass javaClass, NativeMethodTable& table, const char* name,
                                const char* signature, void* function);

    JNINativeMethod* entries_;
    std::size_t capacity_;
    JNINativeMethod* cursor_;
};

namespace detail {
template <std::size_t Capacity>
struct NativeMethodStorage {
    std::array<JNINativeMethod, Capacity> storage{};
};
}  // namespace detail

// A table with room for Capacity entries. The storage is a base listed first, so
// that it exists before the table's cursor is pointed at it.
template <std::size_t Capacity>
class FixedNativeMethodTable : private detail::NativeMethodStorage<Capacity>, public NativeMethodTable {
  public:
    FixedNativeMethodTable() : NativeMethodTable(this->storage.data(), Capacity) {}
};

// Stores {name, signature, function} at the cursor and moves the cursor on.
// Appending to a full table is a programming error: it writes a line to the
// standard error stream and aborts rather than write past the table.
void appendNativeMethod(NativeMethodTable& table, const char* name, const char* signature, void* function);

// Stores the entry at the cursor. Without an environment the cursor moves on (as
// appendNativeMethod). With one, that single method is registered with javaClass at
// once and the cursor stays; a failed registration writes "Failed to add <name><signature>"
// to the standard error stream and aborts.
void addNativeMethod(JNIEnv* env, jclass javaClass, NativeMethodTable& table, const char* name,
                     const char* signature, void* function);

// RegisterNatives of javaClass with every entry between the first and the cursor;
// returns RegisterNatives' result (negative on failure, with a Java error left pending).
jint registerNativeMethods(JNIEnv* env, jclass javaClass, const NativeMethodTable& table);

}  // namespace corvane
