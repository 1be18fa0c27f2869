// SPDX-License-Identifier: MIT
// Capturing stderr through its file descriptor, so that C stdio writes are caught too.
#include "StderrCapture.h"

#include <unistd.h>

#include <stdexcept>

namespace Testing {

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = ::dup(STDERR_FILENO);
    if (!file_ || saved_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0)
        throw std::runtime_error("cannot capture stderr");
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::fclose(file_);
}

std::string StderrCapture::text() const {
    std::fflush(stderr);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(::fileno(file_), buffer, sizeof buffer, at);
        if (got <= 0)
            return text;
        text.append(buffer, size_t(got));
        at += got;
    }
}

} // namespace Testing
