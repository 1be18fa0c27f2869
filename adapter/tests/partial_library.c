// SPDX-License-Identifier: MIT
/* A library that offers only one of the operations, to show how the loader
 * reports a library that lacks one. */
#include <stdint.h>

__attribute__((visibility("default"))) intptr_t Corvane_OpenDevice(uint32_t devIndex) {
    (void)devIndex;
    return 7;
}
