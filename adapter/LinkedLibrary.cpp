// SPDX-License-Identifier: MIT
// The library's operations as linked into the program, as the property-sheet demo uses them.
#include "LinkedLibrary.h"

ApiLoadResult linkedCorvaneLibrary() {
    static const CorvaneApi table = [] {
        CorvaneApi api;
#define LINK_OPERATION(name) api.name = &::name;
        CORVANE_OPERATIONS(LINK_OPERATION)
#undef LINK_OPERATION
        return api;
    }();
    return {&table, {}};
}
