// SPDX-License-Identifier: MIT
// corvanex-sim: the control command of the simulated adapter.
#include "ControlCommand.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    int status = corvanex::sim::runControlCommand({argv + 1, argv + argc}, std::cout, std::cerr);
    // What was printed and could not be written (a full disk, a closed pipe) is a failure,
    // also when it sat in the buffer until now or the close finds it.
    std::cout.flush();
    const bool written = static_cast<bool>(std::cout);
    const int error = errno;
    if (!written || (::close(STDOUT_FILENO) != 0 && errno != EBADF)) {
        std::cerr << "corvanex-sim: cannot write to stdout: "
                  << std::strerror(written ? errno : error) << ".\n";
        if (status == 0)
            status = 1;
    }
    return status;
}
