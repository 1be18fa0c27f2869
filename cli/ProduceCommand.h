// SPDX-License-Identifier: MIT
// parvex-cli produce: a batch of boards on one or several stations (adapters and Linux
// I2C buses), over production/.
#pragma once

#include "Adapter.h"
#include "CommandLine.h"
#include "Commands.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace parvex::cli {

// Runs until the batch is complete or a stop signal comes (units under way are
// finished). Returns the summary; throws Failure: status 2 for a job file that is
// refused (nothing written), 1 when the batch cannot start or a station halted.
nlohmann::json runProduce(const Request& r, Adapter& library,
                          const std::function<std::string()>& loadLibrary, Console& c);

} // namespace parvex::cli
