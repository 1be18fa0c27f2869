// SPDX-License-Identifier: MIT
// One line on stderr per new error of the library, and each thread's last reason.
#include "ErrorReport.h"

#include <cstdio>
#include <mutex>

namespace corvanex::sim {

void reportError(const std::string& message) {
    static auto* mutex = new std::mutex; // never destroyed: the notify thread may report at exit
    static auto* last = new std::string;
    std::lock_guard lock(*mutex);
    if (*last == message)
        return;
    *last = message;
    std::fprintf(stderr, "libCorvaneX: %s\n", message.c_str());
}

namespace {
thread_local std::string lastCallFailure;
}

void setCallFailure(const std::string& message) noexcept {
    try {
        lastCallFailure = message;
    } catch (...) {
        lastCallFailure.clear(); // no memory for the words: no reason rather than a wrong one
    }
}

void clearCallFailure() noexcept {
    lastCallFailure.clear();
}

const char* callFailure() noexcept {
    return lastCallFailure.c_str();
}

} // namespace corvanex::sim
