// SPDX-License-Identifier: MIT
// The program's Adapter.
#include "DeviceAdapter.h"

#include "ApiAdapter.h"
#include "LinkedLibrary.h"

namespace {
Adapter* g_pOverride = nullptr;
}

Adapter& DemoAdapter() {
    static ApiAdapter linked(linkedCorvaneLibrary);
    return g_pOverride ? *g_pOverride : linked;
}

void SetDemoAdapter(Adapter* adapter) {
    g_pOverride = adapter;
}
