// SPDX-License-Identifier: MIT
// The one library of the process and the connections to its adapters.
#include "Library.h"

#include "ApiAdapter.h"
#include "CorvaneApi.h"
#include "Errors.h"

#include <dlfcn.h>

#include <map>

namespace parvex::py {

namespace {

ApiAdapter& apiAdapter() {
    // Never destroyed: the notify thread may still call through it at exit.
    static auto* adapter = new ApiAdapter(loadCorvaneLibraryByName);
    return *adapter;
}

// Adapter index -> Adapter objects holding it open; the GIL guards it. Opening and
// closing keep the GIL: they are short, and releasing it here would let a second thread
// open the same adapter twice.
std::map<uint32_t, int> users;

} // namespace

Adapter& library() {
    auto& adapter = apiAdapter();
    if (const std::string error = adapter.loadError(); !error.empty())
        raiseLibraryNotFound("cannot load the adapter library " CORVANEX_LIBRARY_NAME ": " + error);
    return adapter;
}

std::string lastLibraryFailure() {
    return apiAdapter().lastCallFailure();
}

std::string libraryPath() {
    // The same handle the adapter holds: the library is loaded once per process.
    const ApiLoadResult loaded = loadCorvaneLibraryByName();
    Dl_info info{};
    if (!loaded.api || !dladdr(reinterpret_cast<void*>(loaded.api->Corvane_OpenDevice), &info) ||
        !info.dli_fname)
        return {};
    return info.dli_fname;
}

bool deviceInUse(uint32_t index) {
    const auto it = users.find(index);
    return it != users.end() && it->second > 0;
}

bool acquireDevice(uint32_t index) {
    Adapter& adapter = library();
    if (adapter.Corvane_OpenDevice(index) == CORVANE_INVALID_HANDLE)
        return false;
    ++users[index];
    return true;
}

bool releaseDevice(uint32_t index) {
    Adapter& adapter = library();
    auto it = users.find(index);
    if (it == users.end() || it->second == 0 || --it->second > 0)
        return false;
    adapter.Corvane_CloseDevice(index);
    return true;
}

std::vector<uint32_t> openableAdapters() {
    Adapter& adapter = library();
    std::vector<uint32_t> found;
    for (uint32_t index = 0; index < 16; ++index) {
        const bool inUse = deviceInUse(index);
        if (adapter.Corvane_OpenDevice(index) == CORVANE_INVALID_HANDLE)
            continue;
        found.push_back(index);
        // An adapter another Adapter holds stays open (the open renewed its connection).
        if (!inUse)
            adapter.Corvane_CloseDevice(index);
    }
    return found;
}

bool reopenDevice(uint32_t index) {
    Adapter& adapter = library();
    return adapter.Corvane_OpenDevice(index) != CORVANE_INVALID_HANDLE;
}

} // namespace parvex::py
