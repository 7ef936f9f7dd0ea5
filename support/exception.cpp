#include "support/exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/system_error.h"

namespace OSTKIT {

namespace {

constexpr std::size_t kFormatBufferSize = kMaxMessageLength + 1;
constexpr std::size_t kCallerPartSize = 4096;

thread_local Exception* g_currentException = nullptr;

// The block most recently handed out by Exception::operator new on this thread;
// the constructor that runs in it next knows its object lives on the heap.
thread_local const void* t_pendingHeapBlock = nullptr;

// Set when this thread's retention ring has been destroyed (thread exit);
// exceptions made after that are left to the process's end.
thread_local bool t_retainedGone = false;

// Keeps the most recent heap-made exceptions of a thread alive and frees the
// oldest once more than kRetained exist. Handlers read an exception while it is
// being handled and rethrow the same object, which never spans more than a few
// newer exceptions on the same thread; 64 leaves ample room for that.
class RetainedExceptions {
  public:
    static constexpr std::size_t kRetained = 64;

    ~RetainedExceptions() {
        t_retainedGone = true;
        for (Exception*& e : ring_) {
            delete e;
            e = nullptr;
        }
    }

    void retain(Exception* e) {
        Exception* oldest = ring_[next_];
        ring_[next_] = e;
        next_ = (next_ + 1) % kRetained;
        delete oldest;
    }

  private:
    Exception* ring_[kRetained] = {};
    std::size_t next_ = 0;
};

thread_local RetainedExceptions t_retained;

}  // namespace

char* copyString(const char* text) {
    std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(std::calloc(length + 1, 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

Exception* currentException() {
    return g_currentException;
}

void* Exception::operator new(std::size_t size) {
    void* block = ::operator new(size);
    t_pendingHeapBlock = block;
    return block;
}

void Exception::operator delete(void* block) noexcept {
    ::operator delete(block);
}

Exception::Exception() {
    recordAsCurrent();
}

Exception::Exception(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    setFormattedMessage(code, format, arguments);
    va_end(arguments);
    recordAsCurrent();
}

Exception::Exception(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    setFormattedMessage(0, format, arguments);
    va_end(arguments);
    recordAsCurrent();
}

Exception::~Exception() {
    // An object that ends while it is current (one made on the stack, say)
    // must not stay reachable through the slot.
    if (g_currentException == this)
        g_currentException = nullptr;
    std::free(message_);
}

void Exception::recordAsCurrent() {
    g_currentException = this;
    if (t_pendingHeapBlock == static_cast<const void*>(this)) {
        t_pendingHeapBlock = nullptr;
        if (!t_retainedGone)
            t_retained.retain(this);
    }
}

const char* Exception::what() const noexcept {
    return "Unknown exception";
}

const char* Exception::getMessage() const {
    return message();
}

void Exception::print() const {
    std::fprintf(stderr, "Exception(%d): %s\n", code_, message());
    std::fflush(stderr);
}

void Exception::setFormattedMessage(int code, const char* format, va_list arguments) {
    g_currentException = this;
    code_ = code;
    char buffer[kFormatBufferSize];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    std::free(message_);
    message_ = copyString(buffer);
}

void Exception::formatMessage(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    setFormattedMessage(code, format, arguments);
    va_end(arguments);
}

void Exception::setMessage(int code, const char* text) {
    code_ = code;
    std::free(message_);
    message_ = copyString(text);
}

IOException::IOException(int code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    setFormattedMessage(code, format, arguments);
    va_end(arguments);
}

IOException::IOException(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    setFormattedMessage(0, format, arguments);
    va_end(arguments);
}

EOFException::EOFException() {
    formatMessage(0, "EOF");
}

NullPointerException::NullPointerException() {
    formatMessage(-2002, "NullPointerException");
}

NullPointerException::NullPointerException(const char* format, ...) {
    char text[kFormatBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    formatMessage(-2002, "NullPointerException: %s", text);
}

ArrayIndexException::ArrayIndexException(int size, int index) {
    formatMessage(-2000, "Array Index Exception: size=%d, index=%d", size, index);
}

OutOfMemoryError::OutOfMemoryError(unsigned size) {
    formatMessage(-2001, "Out of memory, need %u bytes.", size);
}

InterruptedException::InterruptedException() {
    formatMessage(-2004, "Interrupted");
}

WindowsException::WindowsException(int error, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatSystemMessage(error, format, arguments);
    va_end(arguments);
}

WindowsException::WindowsException(int error, const char* format, va_list arguments) {
    formatSystemMessage(error, format, arguments);
}

void WindowsException::formatSystemMessage(int error, const char* format, va_list arguments) {
    char buffer[kFormatBufferSize + 1] = {};
    std::vsnprintf(buffer, kCallerPartSize, format, arguments);
    std::size_t used = std::strlen(buffer);
    std::memcpy(buffer + used, ": ", 3);
    used += 2;
    platform::systemErrorText(error, buffer + used, kFormatBufferSize - used);
    setMessage(error, buffer);
}

AccessDeniedException::AccessDeniedException(const char* format, va_list arguments) {
    formatSystemMessage(platform::accessDeniedError(), format, arguments);
}

InvalidKeySizeException::InvalidKeySizeException() {
    setMessage(-3, "Invalid key size");
}

InvalidCipherException::InvalidCipherException() {
    setMessage(-3, "Invalid cipher");
}

InvalidIVSizeException::InvalidIVSizeException(int need, int got) {
    formatMessage(-1001, "Invalid IV Size, need %d, got %d", need, got);
}

void throwLastWindowsError(const char* format, ...) {
    // Read once, first: allocating the exception touches thread-local state,
    // and that may reset the thread's last error (TlsGetValue clears it).
    const int error = platform::lastError();
    va_list arguments;
    va_start(arguments, format);
    WindowsException* failure;
    if (error == platform::accessDeniedError()) {
        failure = new AccessDeniedException(format, arguments);
    } else {
        failure = new WindowsException(error, format, arguments);
    }
    va_end(arguments);
    throw failure;
}

}  // namespace OSTKIT
