// SPDX-License-Identifier: MIT
// Under libFuzzer a failed check is a crash: libFuzzer saves the input that caused it.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

void fuzzCheckFailed(const char* file, int line, const char* condition, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, condition, detail.c_str());
    std::abort();
}
