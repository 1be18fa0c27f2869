// SPDX-License-Identifier: MIT
// buses: the adapters plugged in and the Linux I2C buses, as `i2cdetect -l` lists them.
#pragma once

#include "CommandSupport.h"
#include "LinuxCalls.h"

namespace parvex::cli {

// `library` is the adapter's library (loaded by `loadLibrary` if it can be); `system` the
// system the buses are found in.
nlohmann::json runBuses(const Request& request, Adapter& library,
                        const std::function<std::string()>& loadLibrary, Console& console,
                        i2cdev::LinuxCalls& system = i2cdev::linuxCalls());

} // namespace parvex::cli
