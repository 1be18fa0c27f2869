// SPDX-License-Identifier: MIT
// The buses command.
#include "BusesCommand.h"

#include "BusList.h"
#include "Numbers.h"

#include <cstdio>
#include <ostream>

namespace parvex::cli {

namespace {

using nlohmann::json;

// Adapter indexes tried: more adapters than this on one machine are not met on a bench.
constexpr uint32_t adapterIndexes = 16;

// Tries each index from 0 up to adapterIndexes - 1, keeps those whose open does not return
// CORVANE_INVALID_HANDLE and closes each one straight away, so no adapter stays open after the
// listing. Gaps are skipped: adapters answering at 0 and 2 give {0, 2}.
std::vector<uint32_t> pluggedAdapters(Adapter& library) {
    std::vector<uint32_t> found;
    for (uint32_t index = 0; index < adapterIndexes; ++index) {
        if (library.Corvane_OpenDevice(index) == CORVANE_INVALID_HANDLE)
            continue;
        library.Corvane_CloseDevice(index);
        found.push_back(index);
    }
    return found;
}

// One line as i2cdetect -l prints it: the name, the kind, the controller, then how to
// choose it here.
std::string line(const std::string& name, const std::string& kind, const std::string& what,
                 const std::string& option) {
    // The kind and the controller are padded to 10 and 32 columns and the fields are separated by
    // tabs; snprintf cuts any longer line to fit the 256-byte buffer.
    char text[256];
    std::snprintf(text, sizeof text, "%s\t%-10s\t%-32s\t%s\n", name.c_str(), kind.c_str(),
                  what.c_str(), option.c_str());
    return text;
}

} // namespace

json runBuses(const Request& r, Adapter& library, const std::function<std::string()>& loadLibrary,
              Console& c, i2cdev::LinuxCalls& system) {
    json result{{"command", "buses"}};
    // loadLibrary returns an empty string once the library is loaded and the reason otherwise; a
    // failure only empties the adapter list, and the Linux buses are still listed.
    const std::string libraryError = loadLibrary();
    const std::vector<uint32_t> adapters =
        libraryError.empty() ? pluggedAdapters(library) : std::vector<uint32_t>{};
    const std::vector<i2cdev::LinuxBus> buses = i2cdev::listBuses(system);

    // Both arrays are set even when they are empty, so a script always finds the "adapters" and
    // "buses" keys.
    result["adapters"] = json::array();
    for (uint32_t index : adapters)
        result["adapters"].push_back({{"device", index}});
    if (!libraryError.empty())
        result["libraryError"] = libraryError;
    result["buses"] = json::array();
    for (const auto& bus : buses)
        result["buses"].push_back({{"bus", bus.number},
                                   {"name", bus.name},
                                   {"kind", bus.kind},
                                   {"deviceFile", bus.deviceFile}});
    // With --json the object is the whole output: none of the lines or hints below are printed.
    if (r.json)
        return result;

    for (uint32_t index : adapters)
        c.out << line("adapter-" + toolbox::hexIndex(index), "corvane", "Corvane USB adapter",
                      "--device " + toolbox::hexIndex(index)); // hexadecimal, as --device reads it
    // Set once any bus lacks its /dev/i2c-N file, so the modprobe hint below is printed only once.
    bool missingFiles = false;
    for (const auto& bus : buses) {
        missingFiles = missingFiles || !bus.deviceFile;
        c.out << line("i2c-" + std::to_string(bus.number), bus.kind, bus.name,
                      bus.deviceFile ? "--bus " + std::to_string(bus.number)
                                     : "no /dev/i2c-" + std::to_string(bus.number));
    }
    // --quiet keeps the listing on stdout and drops only the hints on stderr below.
    if (r.quiet)
        return result;
    if (!libraryError.empty())
        c.err << "parvex-cli: buses: no adapters: cannot load " CORVANEX_LIBRARY_NAME ": "
              << libraryError << ".\n";
    if (missingFiles)
        c.err << "parvex-cli: buses: a bus without its /dev/i2c-N file needs the kernel's i2c-dev "
                 "module: sudo modprobe i2c-dev.\n";
    // Printed only when nothing at all was found, whether the library failed to load or no adapter
    // answered.
    if (adapters.empty() && buses.empty())
        c.err << "parvex-cli: buses: no adapter is plugged in, and Linux knows no I2C bus here.\n";
    return result;
}

} // namespace parvex::cli
