// SPDX-License-Identifier: MIT
// libCorvaneX.so exports the operations of CorvaneX.h, the optional CorvaneSim_LastError
// and nothing else.
#include "CorvaneApi.h"
#include "CorvaneLastError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

// Checks that the built library exposes exactly the operations listed by the CORVANE_OPERATIONS
// macro plus the last-error symbol, both in its dynamic symbol table and through dlsym.
// libraryPath finds the library next to the running test executable by way of /proc/self/exe,
// operations expands the macro into name strings, and exported adds the last-error name.
std::filesystem::path libraryPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / CORVANEX_LIBRARY_NAME;
}

const std::set<std::string> operations{
#define NAME(op) #op,
    CORVANE_OPERATIONS(NAME)
#undef NAME
};

std::set<std::string> exported() {
    auto names = operations;
    names.insert(CORVANEX_LAST_ERROR_NAME);
    return names;
}

TEST(Exports, DynamicSymbolTableHoldsExactlyTheOperationsAndTheReason) {
    // Pinning the count guards the macro itself: an operation dropped from it would otherwise
    // shrink both sides of the comparison unnoticed.
    ASSERT_EQ(operations.size(), 16u);
    const std::string command = "nm -D --defined-only '" + libraryPath().string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // nm prints an address, a type and a name; a shorter line leaves name empty and is
        // skipped.
        fields >> address >> type >> name;
        if (!name.empty())
            defined.insert(name);
    }
    ASSERT_EQ(::pclose(pipe), 0) << command;
    EXPECT_EQ(defined, exported());
}

TEST(Exports, EveryOperationResolvesAndTheInsidesDoNot) {
    void* library = ::dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const auto& name : exported())
        EXPECT_NE(::dlsym(library, name.c_str()), nullptr) << name;
    // corvanex::sim::erasedChip(int)
    EXPECT_EQ(::dlsym(library, "_ZN8corvanex3sim10erasedChipEi"), nullptr);
    ::dlclose(library);
}

} // namespace
