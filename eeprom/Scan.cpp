// SPDX-License-Identifier: MIT
// The bus scan.
#include "Detect.h"

#include "EepromError.h"
#include "Failures.h"
#include "Numbers.h"

namespace parvex::eeprom {

std::vector<uint8_t> scan(Adapter& adapter, uint32_t device, uint8_t first, uint8_t last,
                          const Progress& progress) {
    if (first > last || last > 0x7F)
        throw std::out_of_range("scan range " + toolbox::hexAddress(first) + "-" +
                                toolbox::hexAddress(last) + " is not within 00H-7FH");
    if (progress.phase)
        progress.phase(Phase::Scan);
    const uint64_t total = uint64_t(last) - first + 1;
    std::vector<uint8_t> answered;
    for (unsigned address = first; address <= last; ++address) {
        if (progress.cancelled && progress.cancelled())
            throw EepromError(Cause::Cancelled, Phase::Scan,
                              "the scan was stopped at " + toolbox::hexAddress(address), address,
                              address - first, total);
        if (detail::answers(adapter, device, static_cast<uint8_t>(address), 1))
            answered.push_back(static_cast<uint8_t>(address));
        if (progress.report)
            progress.report(address - first + 1, total);
    }
    // Silence all along may be an adapter that is gone rather than an empty bus.
    if (answered.empty() && adapter.Corvane_OpenDevice(device) == CORVANE_INVALID_HANDLE)
        throw EepromError(Cause::Unplugged, Phase::Scan,
                          "the adapter (device " + std::to_string(device) +
                              ") is unplugged or cannot be opened");
    return answered;
}

} // namespace parvex::eeprom
