// SPDX-License-Identifier: MIT
// Test support: the simulated library with every call recorded, for the checks of the
// calls a program made. Each program's tests put it in place of the program's adapter.
#pragma once

#include "ApiAdapter.h"
#include "testing/RecordingAdapter.h"

#include <QStringList>

#include <string>
#include <vector>

namespace Testing {

class RecordedLibrary {
public:
    // loader: how the program reaches the library (by name, or linked).
    explicit RecordedLibrary(ApiAdapter::Loader loader) : library(std::move(loader)) {}
    RecordedLibrary(const RecordedLibrary&) = delete;
    RecordedLibrary& operator=(const RecordedLibrary&) = delete;

    // The names of the calls made so far, in order.
    QStringList operations() const;
    // The calls of one operation, in order.
    std::vector<AdapterCall> callsOf(const std::string& operation) const;
    // The opens and closes, in order: one for each plug event handled.
    QStringList plugCalls() const;

    ApiAdapter library;
    RecordingAdapter recorder{library};
};

} // namespace Testing
