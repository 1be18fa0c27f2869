// SPDX-License-Identifier: MIT
// The loader finds the library, reports one it cannot use, and never crashes on it.
#include "ApiAdapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Follows the /proc/self/exe link to the running test binary, so a helper library built beside it
// is found from any working directory; Linux only.
std::string besideTest(const char* file) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / file).string();
}

// Each operation listed by CORVANE_OPERATIONS must be non-null in the loaded table, and the error
// text must be empty when loading succeeds.
TEST(Loader, ResolvesEveryOperationOfTheSimulatedLibrary) {
    const auto result = loadCorvaneLibraryByName();
    ASSERT_NE(result.api, nullptr) << result.error;
    EXPECT_TRUE(result.error.empty());
// Expands once per operation; #name puts the operation's name in the failure message.
#define EXPECT_RESOLVED(name) EXPECT_NE(result.api->name, nullptr) << #name;
    CORVANE_OPERATIONS(EXPECT_RESOLVED)
#undef EXPECT_RESOLVED
}

TEST(Loader, MissingFileIsAnErrorValue) {
    // A path that does not exist gives no table, and the error must quote the path.
    const auto result = loadCorvaneLibraryFrom("/nonexistent/libCorvaneX.so");
    EXPECT_EQ(result.api, nullptr);
    EXPECT_NE(result.error.find("/nonexistent/libCorvaneX.so"), std::string::npos) << result.error;
}

TEST(Loader, LibraryLackingAnOperationNamesIt) {
    // That library exports only Corvane_OpenDevice (partial_library.c), so the loader must refuse
    // the whole table and name Corvane_CloseDevice as lacking.
    const auto result = loadCorvaneLibraryFrom(besideTest("libpartial_corvane.so"));
    EXPECT_EQ(result.api, nullptr);
    EXPECT_NE(result.error.find("lacks the operation Corvane_CloseDevice"), std::string::npos)
        << result.error;
}

// The simulated library tells why an open failed, until the thread's next call succeeds.
TEST(ApiAdapter, SimulatedLibraryTellsWhyTheOpenFailed) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs in separate folders; remove_all clears what an earlier
    // run with the same id left.
    const fs::path dir = fs::temp_directory_path() / ("loader-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ASSERT_TRUE(fs::create_directory(dir));
    // With 0755 others can read the folder, so the simulated library refuses the open, and its
    // reason must quote the chmod 700 command for this folder.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::setenv("CORVANEX_SIM_STATE_DIR", dir.c_str(), 1), 0);
    ApiAdapter adapter(loadCorvaneLibraryByName);
    EXPECT_EQ(adapter.Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    const std::string reason = adapter.lastCallFailure();
    EXPECT_NE(reason.find("open to other users"), std::string::npos) << reason;
    EXPECT_NE(reason.find("chmod 700 " + dir.string()), std::string::npos) << reason;

    // Once the folder is 0700 the open succeeds, and that success clears the reason left by the
    // failed open.
    ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
    EXPECT_NE(adapter.Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    EXPECT_EQ(adapter.lastCallFailure(), "");
    adapter.Corvane_CloseDevice(0);
    ::unsetenv("CORVANEX_SIM_STATE_DIR");
    fs::remove_all(dir);
}

// A vendor's library has no such export: the reason is simply empty.
TEST(ApiAdapter, LibraryWithoutReasonsGivesNone) {
    ApiAdapter adapter([] {
        // Static so the pointer returned in ApiLoadResult stays valid after the lambda returns;
        // only Corvane_OpenDevice is filled.
        static CorvaneApi table;
        table.Corvane_OpenDevice = [](uint32_t) { return CORVANE_INVALID_HANDLE; };
        return ApiLoadResult{&table, {}};
    });
    EXPECT_EQ(adapter.Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    EXPECT_EQ(adapter.lastCallFailure(), "");
    // An adapter whose loader finds nothing also gives an empty reason, even before any call.
    ApiAdapter none([] { return ApiLoadResult{nullptr, "no library"}; });
    EXPECT_EQ(none.lastCallFailure(), "");
}

TEST(ApiAdapter, WithoutALibraryEveryCallFailsQuietly) {
    int loads = 0;
    ApiAdapter adapter([&] {
        // Counts loader runs, to prove the library is looked for only once.
        ++loads;
        return ApiLoadResult{nullptr, "no library"};
    });
    uint8_t buffer[4] = {};
    uint32_t length = 4;
    // Each call returns its failure value: an invalid handle, or 0; the block read leaves the
    // length at 4.
    EXPECT_EQ(adapter.Corvane_OpenDevice(0), CORVANE_INVALID_HANDLE);
    adapter.Corvane_CloseDevice(0);
    EXPECT_EQ(adapter.Corvane_SetDeviceNotify(0, "", nullptr), 0);
    EXPECT_EQ(adapter.Corvane_ReadI2C(0, 0x50, 0, buffer), 0);
    EXPECT_EQ(adapter.Corvane_StreamI2C(0, 1, buffer, 1, buffer), 0);
    EXPECT_EQ(adapter.Corvane_ReadEEPROM(0, 1, 0, 4, buffer), 0);
    EXPECT_EQ(adapter.Corvane_MemReadAddr0(0, buffer, &length), 0);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(adapter.loadError(), "no library");
    EXPECT_EQ(loads, 1) << "the library is looked for once, at the first call";
}

} // namespace
