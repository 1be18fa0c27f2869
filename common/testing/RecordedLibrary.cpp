// SPDX-License-Identifier: MIT
// The recorded library's views of its calls.
#include "RecordedLibrary.h"

namespace Testing {

// Converts the recorder's names to QString in the order recorded.
QStringList RecordedLibrary::operations() const {
    QStringList names;
    for (const auto& name : recorder.operations())
        names << QString::fromStdString(name);
    return names;
}

std::vector<AdapterCall> RecordedLibrary::callsOf(const std::string& operation) const {
    std::vector<AdapterCall> found;
    // Exact-name scan over every recorded call; an operation never called gives an empty vector.
    for (const AdapterCall& call : recorder.calls()) {
        if (call.operation == operation)
            found.push_back(call);
    }
    return found;
}

QStringList RecordedLibrary::plugCalls() const {
    QStringList calls;
    // Keeps only opens and closes, in their original interleaving: Open, Read, Close, Open gives
    // Open, Close, Open.
    for (const QString& op : operations())
        if (op == u"Corvane_OpenDevice" || op == u"Corvane_CloseDevice")
            calls << op;
    return calls;
}

} // namespace Testing
