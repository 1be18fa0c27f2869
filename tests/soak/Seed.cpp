// SPDX-License-Identifier: MIT
// The seed of a soak run.
#include "Seed.h"

#include <cstdlib>
#include <random>

namespace Soak {

uint32_t seed() {
    static const uint32_t value = [] {
        if (const char* text = std::getenv("SOAK_SEED"); text && *text)
            return static_cast<uint32_t>(std::strtoul(text, nullptr, 0));
        return static_cast<uint32_t>(std::random_device{}());
    }();
    return value;
}

} // namespace Soak
