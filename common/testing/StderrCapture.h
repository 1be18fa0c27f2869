// SPDX-License-Identifier: MIT
// Test support: what the process writes on stderr while a capture lives, for the lines the
// library prints there (a state folder it refuses, with the command that mends it).
#pragma once

#include <cstdio>
#include <string>

namespace Testing {

class StderrCapture {
public:
    StderrCapture();  // file descriptor 2 goes to a temporary file
    ~StderrCapture(); // ... and back to where it went before
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far.
    std::string text() const;

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace Testing
