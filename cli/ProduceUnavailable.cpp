// SPDX-License-Identifier: MIT
// produce in a build without production/ (PARVEX_CLI_ONLY for another machine, where
// toml++ is not at hand): the command is known, and says why it cannot run.
#include "CommandSupport.h"
#include "ProduceCommand.h"

namespace parvex::cli {

nlohmann::json runProduce(const Request&, Adapter&, const std::function<std::string()>&,
                          Console&) {
    throw Failure{exitFailed, "this parvex-cli was built without production programming "
                              "(a build of the command alone); produce needs the full build"};
}

} // namespace parvex::cli
