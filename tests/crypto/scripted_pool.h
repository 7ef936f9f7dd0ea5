// A stand-in for OpenSSL's random pool (through the deprecated but honoured
// RAND_METHOD hook): records what is seeded, serves scripted bytes, and can be
// told to refuse every draw. Include this header before any other OpenSSL header.
#pragma once

#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace corvane::testing {

struct ScriptedPool {
    static inline std::vector<std::string> seeds;
    static inline std::deque<unsigned char> script;
    static inline bool refuse = false;
    static inline int draws = 0;

    static int seed(const void* buf, int num) {
        seeds.emplace_back(static_cast<const char*>(buf), static_cast<size_t>(num));
        return 1;
    }
    static int add(const void* buf, int num, double) { return seed(buf, num); }
    static int bytes(unsigned char* out, int num) {
        ++draws;
        if (refuse) {
            // A refused draw leaves something behind that is not random.
            std::memset(out, 0x5A, static_cast<size_t>(num));
            return 0;
        }
        for (int i = 0; i < num; ++i) {
            out[i] = script.empty() ? 0 : script.front();
            if (!script.empty())
                script.pop_front();
        }
        return 1;
    }
    static int status() { return refuse ? 0 : 1; }

    // Scripts a 32-bit value in host order, as a 4-byte draw reads it.
    static void scriptValue(uint32_t value) {
        unsigned char raw[4];
        std::memcpy(raw, &value, sizeof raw);
        script.insert(script.end(), raw, raw + 4);
    }
};

class ScriptedPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ScriptedPool::seeds.clear();
        ScriptedPool::script.clear();
        ScriptedPool::refuse = false;
        ScriptedPool::draws = 0;
        ASSERT_EQ(1, RAND_set_rand_method(&method_));
    }
    void TearDown() override { RAND_set_rand_method(nullptr); }

  private:
    RAND_METHOD method_{ScriptedPool::seed, ScriptedPool::bytes, nullptr,
                        ScriptedPool::add,  ScriptedPool::bytes, ScriptedPool::status};
};

}  // namespace corvane::testing
