// SPDX-License-Identifier: MIT
// The seed of a soak run: $SOAK_SEED when set, else a fresh one. The tests print it so
// that a failing run can be repeated.
#pragma once

#include <cstdint>

namespace Soak {

uint32_t seed();

} // namespace Soak
