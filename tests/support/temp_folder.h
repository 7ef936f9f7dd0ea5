// Test helper: a fresh folder of the test's own under the system's temporary
// folder, removed with everything in it at the end of the scope. The working
// directory is put back too, in case the test changed it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

class TempFolder {
  public:
    TempFolder() : previousWorkingDirectory_(std::filesystem::current_path()) {
        std::random_device seed;
        const std::string name = "corvane-test-" + std::to_string(seed()) + "-" + std::to_string(seed());
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directory(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previousWorkingDirectory_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The path of name inside the folder, as a host path string.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Creates (or replaces) a file holding content.
    std::string writeFile(const std::string& name, const std::string& content) const {
        const std::string file = *this / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    static std::string contentOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path previousWorkingDirectory_;
    std::filesystem::path path_;
};
