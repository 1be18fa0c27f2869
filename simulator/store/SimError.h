// SPDX-License-Identifier: MIT
// The error every layer of the simulator above the model throws: one sentence for the
// user.
#pragma once

#include <stdexcept>

namespace corvanex::sim {

// Any failure to read or write the state folder (missing, unreadable or corrupt
// state, bad argument). what() is a sentence for the user.
class SimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace corvanex::sim
