// SPDX-License-Identifier: MIT
// The yardstick of i2c.transfer's cost (parvex_bench.py): the library's stream call that
// i2c.transfer(0x50, write=b"\x00", read=4) makes, COUNT times from C++ without Python,
// through the same loader; prints the seconds one call takes.
//   parvex_stream_calls COUNT
#include "ApiAdapter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const long count = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: parvex_stream_calls COUNT (a positive decimal count)\n");
        return 2;
    }
    ApiAdapter adapter(loadCorvaneLibraryByName);
    if (const std::string error = adapter.loadError(); !error.empty()) {
        std::fprintf(stderr, "parvex_stream_calls: %s\n", error.c_str());
        return 1;
    }
    if (adapter.Corvane_OpenDevice(0) == CORVANE_INVALID_HANDLE) {
        std::fprintf(stderr, "parvex_stream_calls: adapter 0 cannot be opened\n");
        return 1;
    }
    const uint8_t out[] = {0x50 << 1, 0x00};
    uint8_t in[4];
    // The chip image read once and the caches warm, as in the Python loop before it.
    for (int i = 0; i < 500; ++i)
        adapter.Corvane_StreamI2C(0, sizeof out, out, sizeof in, in);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i)
        if (!adapter.Corvane_StreamI2C(0, sizeof out, out, sizeof in, in)) {
            std::fprintf(stderr, "parvex_stream_calls: call %ld failed\n", i);
            return 1;
        }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    adapter.Corvane_CloseDevice(0);
    return std::printf("%.9g\n", took.count() / count) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
