// Test helper: for the whole run of a test program, XDG_RUNTIME_DIR names a
// private folder of the program's own (mode 0700), removed with everything in
// it at the end. The hidden windows that tests create keep their channel
// sockets and lock files there, never in the user's real instance folder.
// Include it in the suites that create windows; the one environment is shared.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "tests/support/scoped_environment.h"

class PrivateRuntimeFolder : public ::testing::Environment {
  public:
    void SetUp() override {
        namespace fs = std::filesystem;
        std::random_device seed;
        path_ = fs::temp_directory_path() /
                ("corvane-runtime-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        ASSERT_TRUE(fs::create_directory(path_));
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::replace);
        variable_ = std::make_unique<ScopedEnvironment>("XDG_RUNTIME_DIR", path_.string().c_str());
    }
    void TearDown() override {
        variable_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::filesystem::path path_;
    std::unique_ptr<ScopedEnvironment> variable_;
};

inline ::testing::Environment* const g_privateRuntimeFolder =
    ::testing::AddGlobalTestEnvironment(new PrivateRuntimeFolder);
