// SPDX-License-Identifier: MIT
// The wire trace's file parser on any bytes: it either refuses them or gives a ring that
// is within its bounds and whose file form is the same bytes again (the form has one
// spelling for each ring). The first input byte chooses whether the rest is taken as it
// is, or gets a true checksum added, so that the fuzzer reaches what lies behind it.
#include "FuzzSupport.h"
#include "WireTrace.h"

#include <vector>
#include <zlib.h>

using namespace corvanex::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool addChecksum = in.byte() & 1;
    const auto rest = in.rest();
    std::vector<uint8_t> bytes(rest.begin(), rest.end());
    if (addChecksum) {
        const auto crc = static_cast<uint32_t>(::crc32_z(0, bytes.data(), bytes.size()));
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    const auto trace = WireTrace::parse(bytes);
    if (!trace)
        return 0;
    FUZZ_CHECK(trace->transactions.size() <= WireTrace::maxTransactions, "too many transactions");
    for (const auto& t : trace->transactions)
        FUZZ_CHECK(t.events.size() <= WireTrace::maxEventsPerTransaction &&
                       t.bytes.size() <= WireTrace::maxEventsPerTransaction,
                   "a transaction over its bound");
    FUZZ_CHECK(trace->serialise() == bytes, "the trace's file form differs from the bytes read");
    return 0;
}
