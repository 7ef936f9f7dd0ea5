// What every fuzz target of the project provides, and helpers they share.
//
// Each target is one source file with the libFuzzer entry point and the seeds
// for its corpus: valid inputs made by the project itself. The same file is
// built twice: with libFuzzer's driver for fuzzing, and with replay_main.cpp as a
// CTest test that runs the seeds and every kept regression input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace corvane::fuzz {

using Bytes = std::vector<uint8_t>;

// Valid inputs for this target, made with the project's own writers.
std::vector<Bytes> seeds();

// Reports a broken expectation of the target and aborts, so that the fuzzer
// keeps the input as a crash.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Aborts unless an exception of the family that a target caught is the calling
// thread's current exception and its code is one of the expected ones.
void expectFailure(const void* caught, std::initializer_list<int> codes);

// Takes an input apart from the front: control bytes first, the rest as data.
class InputCursor {
  public:
    InputCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next byte, or 0 once the input is used up.
    uint8_t takeByte() { return size_ > 0 ? (--size_, *data_++) : 0; }
    // Up to n bytes; the pointer is valid while the input is.
    const uint8_t* take(size_t n, size_t* taken) {
        *taken = n < size_ ? n : size_;
        const uint8_t* start = data_;
        data_ += *taken;
        size_ -= *taken;
        return start;
    }
    const uint8_t* rest() const { return data_; }
    size_t restSize() const { return size_; }

  private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace corvane::fuzz
