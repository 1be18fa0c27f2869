// SPDX-License-Identifier: MIT
// The bus scan.
#include "Scan.h"

#include "BusDiagnostics.h"
#include "Detect.h"
#include "EepromError.h"
#include "Failures.h"
#include "Numbers.h"

namespace parvex::eeprom {

namespace {

// The adapter's probe, or the bus's own; true when the address answered.
bool probeOne(Adapter& adapter, BusDiagnostics* bus, uint32_t device, uint8_t address,
              ScanResult& result) {
    // Without a bus, a single attempt of the adapter's write probe. Its throw on a claimed address
    // needs a bus, so it cannot happen here.
    if (!bus)
        return detail::answers(adapter, device, address, 1);
    // A claimed address is recorded but counted as not answering. Failed breaks out of the switch
    // into the throw below.
    switch (bus->probe(address)) {
    case ProbeAnswer::Acknowledged:
        return true;
    case ProbeAnswer::Silent:
        return false;
    case ProbeAnswer::Claimed:
        result.claimed.push_back(address);
        return false;
    case ProbeAnswer::Failed:
        break;
    }
    const BusFailure failure = bus->lastFailure();
    // The same split as diagnose: Gone and NoBus mean Unplugged, anything else LibraryError. The
    // probed address is stored as the error's address.
    throw EepromError(
        failure.fault == BusFault::Gone || failure.fault == BusFault::NoBus ? Cause::Unplugged
                                                                            : Cause::LibraryError,
        Phase::Scan, "probing " + toolbox::hexAddress(address) + " failed: " + failure.message,
        address);
}

} // namespace

ScanResult scanBus(Adapter& adapter, uint32_t device, uint8_t first, uint8_t last,
                   const Progress& progress) {
    // Checked before the adapter is touched. The defaults 08H-77H pass, but first 78H with last
    // 10H throws.
    if (first > last || last > 0x7F)
        throw std::out_of_range("scan range " + toolbox::hexAddress(first) + "-" +
                                toolbox::hexAddress(last) + " is not within 00H-7FH");
    if (progress.phase)
        progress.phase(Phase::Scan);
    auto* bus = dynamic_cast<BusDiagnostics*>(&adapter);
    // An inclusive count: 08H-77H gives 112 addresses.
    const uint64_t total = uint64_t(last) - first + 1;
    ScanResult result;
    for (unsigned address = first; address <= last; ++address) {
        // Asked before each probe, so done is the number of addresses already probed.
        if (progress.cancelled && progress.cancelled())
            throw EepromError(Cause::Cancelled, Phase::Scan,
                              "the scan was stopped at " + toolbox::hexAddress(address), address,
                              address - first, total);
        if (probeOne(adapter, bus, device, static_cast<uint8_t>(address), result))
            result.answered.push_back(static_cast<uint8_t>(address));
        if (progress.report)
            progress.report(address - first + 1, total);
    }
    // Silence all along may be an adapter that is gone rather than an empty bus.
    if (result.answered.empty() && result.claimed.empty() &&
        adapter.Corvane_OpenDevice(device) == CORVANE_INVALID_HANDLE)
        throw EepromError(Cause::Unplugged, Phase::Scan,
                          detail::adapterText(adapter, device) +
                              (bus ? " cannot be opened: " + bus->lastFailure().message
                                   : " is unplugged or cannot be opened"));
    return result;
}

std::vector<uint8_t> scan(Adapter& adapter, uint32_t device, uint8_t first, uint8_t last,
                          const Progress& progress) {
    // Keeps only the answering addresses; the claimed ones are dropped.
    return scanBus(adapter, device, first, last, progress).answered;
}

} // namespace parvex::eeprom
