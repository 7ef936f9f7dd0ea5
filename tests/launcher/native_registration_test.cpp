// The registration phase against a recording JNI environment: the order of the
// classes, the natives each receives, refused registrations and missing classes.
#include "launcher/native_registration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fake_jni.h"

namespace {

using corvane::testing::FakeJni;

// The four classes whose natives are registered, named as FindClass receives them.
constexpr const char* nativeDb = "com/ostrand/dbwire/NativeDb";
constexpr const char* nativeStmt = "com/ostrand/dbwire/NativeStmt";
constexpr const char* nativeCrypto = "com/qovra/commons/crypt/NativeCrypto";
constexpr const char* transportManager = "com/qovra/commons/crypt/SecureTransportManager";

// The four classes in their fixed order, each with its one RegisterNatives call.
const std::vector<std::string> fullOrder = {
    std::string("RegisterNatives ") + nativeDb + " 13",
    std::string("RegisterNatives ") + nativeStmt + " 20",
    std::string("RegisterNatives ") + nativeCrypto + " 11",
    std::string("RegisterNatives ") + transportManager + " 4",
};

// Keeps only the RegisterNatives records, so FindClass and exception calls do not disturb the
// comparison of order.
std::vector<std::string> registrationCalls(const FakeJni& jni) {
    std::vector<std::string> registrations;
    for (const std::string& call : jni.calls)
        if (call.rfind("RegisterNatives ", 0) == 0)
            registrations.push_back(call);
    return registrations;
}

// 13 + 20 + 11 + 4 gives 48 entries; the set catches two entries with the same class, name and
// signature, and the "(no function)" check catches null function pointers.
TEST(NativeRegistrationTest, AllFourClassesReceiveTheir48NativesInTheFixedOrder) {
    FakeJni jni;
    jni.classes = {nativeDb, nativeStmt, nativeCrypto, transportManager};
    corvane::registerAllNatives(jni.env());

    EXPECT_EQ(registrationCalls(jni), fullOrder);
    // 48 entries, each a distinct method with a function behind it.
    ASSERT_EQ(jni.registeredEntries.size(), 48u);
    const std::set<std::string> distinct(jni.registeredEntries.begin(), jni.registeredEntries.end());
    EXPECT_EQ(distinct.size(), 48u);
    for (const std::string& entry : jni.registeredEntries)
        EXPECT_EQ(entry.find("(no function)"), std::string::npos) << entry;
    EXPECT_EQ(jni.exceptionsDescribed, 0);
    EXPECT_FALSE(jni.exceptionPending);
    EXPECT_FALSE(jni.calledWithPendingException);
}

// A case name and the classes whose RegisterNatives the fake refuses.
struct RefusedRegistration {
    const char* name;
    std::set<std::string> refusing;
};

// Every registration call still happens in full order, so a refusal does not stop the phase. Each
// refusal is described once, and the FindClass made afterwards would set
// calledWithPendingException if an error were left pending. ApplicationMain is present only so
// that this later call succeeds.
TEST(NativeRegistrationTest, ARefusedCryptoOrTransportRegistrationIsDescribedClearedAndStartUpGoesOn) {
    const RefusedRegistration cases[] = {
        {"NativeCrypto refused", {nativeCrypto}},
        {"SecureTransportManager refused", {transportManager}},
        {"both refused", {nativeCrypto, transportManager}},
    };
    for (const RefusedRegistration& c : cases) {
        FakeJni jni;
        jni.classes = {nativeDb, nativeStmt, nativeCrypto, transportManager, "com/qovra/app/ApplicationMain"};
        jni.refusingRegistration = c.refusing;
        corvane::registerAllNatives(jni.env());
        // The start-up sequence's next JNI call.
        jni.env()->FindClass("com/qovra/app/ApplicationMain");

        EXPECT_EQ(registrationCalls(jni), fullOrder) << c.name;
        EXPECT_EQ(jni.exceptionsDescribed, static_cast<int>(c.refusing.size())) << c.name;
        EXPECT_FALSE(jni.exceptionPending) << c.name;
        EXPECT_FALSE(jni.calledWithPendingException) << c.name;
    }
}

struct MissingClass {
    const char* missing;
    const char* message;
};

// EXPECT_DEATH runs registration in a child process and matches its error stream against the
// message, which contains nothing special as a pattern. A missing class is fatal for all four
// classes, including the two whose refused registration is tolerated.
TEST(NativeRegistrationDeathTest, AMissingClassIsNamedOnTheErrorStreamAndTheProcessAborts) {
    const MissingClass cases[] = {
        {nativeDb, "Unable to find class com/ostrand/dbwire/NativeDb\n"},
        {nativeStmt, "Unable to find class com/ostrand/dbwire/NativeStmt\n"},
        {nativeCrypto, "Unable to find class com/qovra/commons/crypt/NativeCrypto\n"},
        {transportManager, "Unable to find class com/qovra/commons/crypt/SecureTransportManager\n"},
    };
    for (const MissingClass& c : cases) {
        FakeJni jni;
        jni.classes = {nativeDb, nativeStmt, nativeCrypto, transportManager};
        // Only the one class is removed; the other three stay findable.
        jni.classes.erase(c.missing);
        EXPECT_DEATH(corvane::registerAllNatives(jni.env()), c.message) << c.missing;
    }
}

// Unlike the crypto classes, a refused NativeStmt registration ends the process, and the text
// carries the -1 that the fake returns.
TEST(NativeRegistrationDeathTest, ARefusedDatabaseRegistrationAborts) {
    FakeJni jni;
    jni.classes = {nativeDb, nativeStmt, nativeCrypto, transportManager};
    jni.refusingRegistration = {nativeStmt};
    EXPECT_DEATH(corvane::registerAllNatives(jni.env()),
                 "RegisterNatives returned -1 for com/ostrand/dbwire/NativeStmt\n");
}

}  // namespace
