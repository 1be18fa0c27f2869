// SPDX-License-Identifier: MIT
// Replays a fuzz target's inputs as unit tests: its seed corpus and the inputs of past
// failures kept in regressions/<target>/. Compiled once and linked into one program per
// target together with the target's harness and its two folders (ReplayPaths.h), so
// every build runs them (under ASan and UBSan, scripts/fuzz.sh runs the same inputs).
#include "FuzzSupport.h"
#include "ReplayPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

struct CheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<fs::path> inputsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.starts_with('.') && name != "README.md")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> contents(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {});
}

void replay(const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
        // Named before the run, so that a sanitizer report that ends the process is
        // followed back to its input.
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        std::ifstream stream(file, std::ios::binary);
        ASSERT_TRUE(stream) << file;
        const std::vector<uint8_t> data(std::istreambuf_iterator<char>(stream), {});
        try {
            LLVMFuzzerTestOneInput(data.data(), data.size());
        } catch (const CheckFailure& failure) {
            ADD_FAILURE() << file << ": " << failure.what();
        }
    }
}

} // namespace

void fuzzCheckFailed(const char* file, int line, const char* condition, const std::string& detail) {
    throw CheckFailure(std::string(file) + ":" + std::to_string(line) +
                       ": check failed: " + condition + "\n  " + detail);
}

TEST(Replay, SeedCorpus) {
    const auto files = inputsIn(replayCorpus);
    ASSERT_FALSE(files.empty()) << "no seed inputs in " << replayCorpus;
    replay(files);
}

// Inputs near the seeds, the same in every run: each seed with a few bytes changed,
// inserted, removed or repeated. The harness's own checks judge them, so every build
// runs its rules over more than the seeds.
TEST(Replay, SeedVariants) {
    const auto files = inputsIn(replayCorpus);
    ASSERT_FALSE(files.empty()) << "no seed inputs in " << replayCorpus;
    std::mt19937 rng(20261217);
    const auto below = [&rng](size_t n) { return n == 0 ? 0 : size_t(rng() % n); };
    for (int round = 0; round < 500; ++round) {
        std::vector<uint8_t> data = contents(files[below(files.size())]);
        for (int edits = 1 + int(below(4)); edits > 0; --edits) {
            const size_t at = below(data.size() + 1);
            switch (rng() % 4) {
            case 0:
                if (at < data.size())
                    data[at] = static_cast<uint8_t>(rng());
                break;
            case 1:
                data.insert(data.begin() + at, static_cast<uint8_t>(rng()));
                break;
            case 2:
                if (at < data.size())
                    data.erase(data.begin() + at);
                break;
            default: { // the start repeated, for long inputs
                const std::vector<uint8_t> start(data.begin(), data.begin() + at);
                data.insert(data.begin() + at, start.begin(), start.end());
            }
            }
        }
        try {
            LLVMFuzzerTestOneInput(data.data(), data.size());
        } catch (const CheckFailure& failure) {
            FAIL() << "round " << round << ", input " << hexDump(data) << ": " << failure.what();
        }
    }
}

// Kept inputs of failures once found; a target that never failed has none, and then
// there is nothing to check.
TEST(Replay, PastFailures) {
    const auto files = inputsIn(replayRegressions);
    if (files.empty())
        GTEST_SKIP() << "no past failures kept in " << replayRegressions;
    replay(files);
}
