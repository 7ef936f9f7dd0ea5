// The exception family of the support library and the cryptography.
//
// Exceptions are created with new and thrown by pointer; handlers catch
// everything and learn the failure from currentException(), which holds the
// exception most recently constructed on the calling thread. No handler deletes
// an exception: each thread keeps its most recent heap-made exceptions alive and
// frees older ones, so a long-running process that meets many failures does not
// grow without bound while every exception being handled stays readable.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <exception>

#define OSTKIT_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace OSTKIT {

// Longest message kept; longer texts are cut here.
constexpr std::size_t kMaxMessageLength = 8191;

class Exception : public std::exception {
  public:
    Exception(int code, const char* format, ...) OSTKIT_PRINTF(3, 4);
    explicit Exception(const char* format, ...) OSTKIT_PRINTF(2, 3);
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;
    ~Exception() override;

    // The same fixed text for every object of the family.
    const char* what() const noexcept override;

    virtual const char* getMessage() const;
    // Non-virtual access to the same message.
    const char* message() const { return message_ != nullptr ? message_ : kNoMemoryText; }
    int getCode() const { return code_; }
    // Writes "Exception(code): message" to the standard error stream.
    void print() const;

    // Heap placement is tracked so that only heap-made exceptions are retained.
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

  protected:
    // For subclasses: records the object as current; the subclass sets message and code.
    Exception();

    void setFormattedMessage(int code, const char* format, va_list arguments);
    void formatMessage(int code, const char* format, ...) OSTKIT_PRINTF(3, 4);
    void setMessage(int code, const char* text);

  private:
    static constexpr const char* kNoMemoryText = "Out of memory while building an exception message";
    void recordAsCurrent();

    char* message_ = nullptr;
    int code_ = 0;
};

class IOException : public Exception {
  public:
    IOException(int code, const char* format, ...) OSTKIT_PRINTF(3, 4);
    explicit IOException(const char* format, ...) OSTKIT_PRINTF(2, 3);

  protected:
    IOException() = default;
};

class EOFException : public IOException {
  public:
    EOFException();
};

class NullPointerException : public Exception {
  public:
    NullPointerException();
    explicit NullPointerException(const char* format, ...) OSTKIT_PRINTF(2, 3);
};

class ArrayIndexException : public Exception {
  public:
    ArrayIndexException(int size, int index);
};

class OutOfMemoryError : public Exception {
  public:
    explicit OutOfMemoryError(unsigned size);
};

class InterruptedException : public Exception {
  public:
    InterruptedException();
};

class WindowsException : public Exception {
  public:
    WindowsException(int error, const char* format, ...) OSTKIT_PRINTF(3, 4);
    WindowsException(int error, const char* format, va_list arguments);

  protected:
    WindowsException() = default;
    // Builds "caller text: system text for error" and stores it with code error.
    void formatSystemMessage(int error, const char* format, va_list arguments);
};

class AccessDeniedException : public WindowsException {
  public:
    AccessDeniedException(const char* format, va_list arguments);
};

class CryptoException : public Exception {
  protected:
    CryptoException() = default;
};

class InvalidKeySizeException : public CryptoException {
  public:
    InvalidKeySizeException();
};

class InvalidCipherException : public CryptoException {
  public:
    InvalidCipherException();
};

class InvalidIVSizeException : public CryptoException {
  public:
    InvalidIVSizeException(int need, int got);
};

// The exception most recently constructed on the calling thread, or null; null
// again once that exception has been destroyed.
Exception* currentException();

// A zero-filled heap copy of text (length + 1 bytes), released with free();
// null when the heap refuses.
char* copyString(const char* text);

// Throws WindowsException (AccessDeniedException for a refused access) for the
// calling thread's last system error, thrown as a WindowsException pointer.
[[noreturn]] void throwLastWindowsError(const char* format, ...) OSTKIT_PRINTF(1, 2);

}  // namespace OSTKIT
