// SPDX-License-Identifier: MIT
// The wire trace's file "trace": the ring in its file form (WireTrace.h).
#include "StateStore.h"

#include <utility>

namespace corvanex::sim {

WireTrace StateFolder::readTrace() const {
    const auto bytes = readFile("trace", WireTrace::maxFileSize);
    if (!bytes)
        return {};
    auto trace = WireTrace::parse(*bytes); // refuses one that is too large
    if (!trace)
        throw SimError("The simulated adapter's wire trace " + tracePath().string() +
                       " is damaged. Run \"corvanex-sim trace on\" to start a new one.");
    return std::move(*trace);
}

void StateFolder::writeTrace(const WireTrace& trace) const {
    replaceFile("trace", trace.serialise());
}
} // namespace corvanex::sim
