// SPDX-License-Identifier: MIT
// scan, get, set, transfer, the parallel cycles, leds and switches: one call or a few each.
#pragma once

#include "CommandSupport.h"

namespace parvex::cli {

nlohmann::json runBusCommand(const Request& request, Adapter& adapter, Console& console);

} // namespace parvex::cli
