// SPDX-License-Identifier: MIT
// Loading libCorvaneX.so by name at run time, as the tabbed demo does.
#include "ApiAdapter.h"
#include "CorvaneLastError.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace {

std::string lastDlError() {
    const char* e = dlerror();
    return e ? e : "unknown error";
}

// The library is never unloaded: its notify thread may still be running at exit.
ApiLoadResult resolve(void* handle, const std::string& from) {
    static CorvaneApi table; // the one library of the process
    CorvaneApi api;
#define RESOLVE_OPERATION(name)                                                                    \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name));                         \
    if (!api.name)                                                                                 \
        return {nullptr, from + " lacks the operation " #name};
    CORVANE_OPERATIONS(RESOLVE_OPERATION)
#undef RESOLVE_OPERATION
    // A vendor's library lacks it; the programs then say less.
    api.lastError =
        reinterpret_cast<decltype(api.lastError)>(dlsym(handle, CORVANEX_LAST_ERROR_NAME));
    table = api;
    return {&table, {}};
}

std::filesystem::path programDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

ApiLoadResult loadCorvaneLibraryFrom(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {nullptr, lastDlError()};
    return resolve(handle, path);
}

ApiLoadResult loadCorvaneLibraryByName() {
    const auto besideProgram = programDirectory() / CORVANEX_LIBRARY_NAME;
    std::error_code ec;
    if (!besideProgram.empty() && std::filesystem::exists(besideProgram, ec))
        return loadCorvaneLibraryFrom(besideProgram.string());
    return loadCorvaneLibraryFrom(CORVANEX_LIBRARY_NAME);
}
