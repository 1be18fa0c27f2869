// SPDX-License-Identifier: MIT
// A scratch folder for a test's job, image, counter and log files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace parvex::production::testing {

// Gives each test a new temporary folder, which TearDown removes with everything in it.
class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string. If it
        // fails, the ASSERT ends SetUp.
        std::string pattern = (std::filesystem::temp_directory_path() / "production-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Overwrites any existing file and returns the full path.
    std::string put(const std::string& name, const std::string& text) const {
        const auto path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Returns the whole file, or an empty string if it cannot be opened.
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
};

} // namespace parvex::production::testing
