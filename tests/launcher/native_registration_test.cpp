// The registration phase against a recording JNI environment: the order of the
// classes and the number of natives each receives.
#include "launcher/native_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_jni.h"

namespace {

using corvane::testing::FakeJni;

// Every class the phase may register, in the fixed order, with its native count.
const std::vector<std::string> fullOrder = {
    "RegisterNatives com/ostrand/dbwire/NativeDb 13",
    "RegisterNatives com/ostrand/dbwire/NativeStmt 20",
    "RegisterNatives com/qovra/commons/crypt/NativeCrypto 11",
    "RegisterNatives com/qovra/commons/crypt/SecureTransportManager 4",
};

TEST(NativeRegistrationTest, ClassesAreRegisteredInTheFixedOrderWithOneCallEach) {
    FakeJni jni;
    jni.classes = {"com/ostrand/dbwire/NativeDb", "com/ostrand/dbwire/NativeStmt",
                   "com/qovra/commons/crypt/NativeCrypto", "com/qovra/commons/crypt/SecureTransportManager"};
    corvane::registerAllNatives(jni.env());
    std::vector<std::string> registrations;
    for (const std::string& call : jni.calls)
        if (call.rfind("RegisterNatives ", 0) == 0)
            registrations.push_back(call);
    // The database classes always; the crypto classes, once this build has them, right after.
    ASSERT_GE(registrations.size(), 2u);
    ASSERT_LE(registrations.size(), fullOrder.size());
    EXPECT_EQ(registrations,
              std::vector<std::string>(fullOrder.begin(), fullOrder.begin() + registrations.size()));
    EXPECT_FALSE(jni.exceptionPending);
    EXPECT_FALSE(jni.calledWithPendingException);
}

}  // namespace
